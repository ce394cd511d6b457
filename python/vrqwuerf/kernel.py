"""The kernel: the host's arithmetic, with its bits, as numpy ufuncs.

Every function computes its result by one fixed chain of IEEE 754 double
operations over correctly rounded exp and log, so a value is the same bit
pattern on every platform, compiler and vector instruction set, and the
same bits as the C kernel (nd_*, ig_*, mix_*) and the host module.  Use
these where results must agree with the host to the last bit; elsewhere the
correctly rounded functions at the top level of vrqwuerf are more accurate.

Ufuncs (broadcasting, ``out=``, ``where=``, any strides; float32 and
float64 loops):

    erf, erfc          error function and its complement
    cdf, quantile      standard normal distribution function and its inverse
    quantile_log       the quantile from ln p
    pdf, log_pdf       standard normal density and its logarithm
    log_tails          ln Phi(x), ln(1 - Phi(x)), ln phi(x)  (three outputs)
    mills              Mills ratio (1 - Phi(x)) / phi(x)
    log1p              ln(1 + x)
    cdf_diff(a, b, h)  Phi(a) - Phi(b) with the step h = a - b
    logsumexp(a, b)    ln(exp(a) + exp(b))
    ig_cdf(a, b)       inverse Gaussian distribution function

A finite normal mixture:

    mixture_cdf(weights, locations, scales, x)
    mixture_quantile(weights, locations, scales, p, return_state=False)

No input raises a RuntimeWarning: the routines leave the caller's
floating-point flags as they found them.  The single-output ufuncs work
lazily on dask arrays through numpy's ufunc protocol; see ``log_tails`` for
the multi-output route.
"""

from . import _ufuncs
from ._mixture import ConvergenceWarning, mixture_cdf, mixture_quantile

# The ufuncs of the table of routines (batch/routines.h) that the Python
# module offers, under their keys.
globals().update(_ufuncs.kernel)

__all__ = sorted(_ufuncs.kernel) + ["mixture_cdf", "mixture_quantile", "ConvergenceWarning"]
