"""The normal distribution for numpy: scipy.special's and scipy.stats.norm's
names, correctly rounded, and the host's kernel with its exact bits.

Two families:

- The correctly rounded family (this namespace and ``norm``): each float64
  result is the double nearest the exact value, so it is one number fixed
  by mathematics, the same on every platform.  Ufuncs with the names and
  edge values of scipy.special:

      erf, erfc          error function and its complement
      erfinv, erfcinv    their inverses
      ndtr, log_ndtr     standard normal distribution function and its log
      ndtri, ndtri_exp   its inverse, from p and from ln p

  and ``norm``, scipy.stats.norm's methods with loc and scale (cdf, sf,
  logcdf, logsf, ppf, isf, pdf, logpdf, and ilogcdf, ilogsf: the quantiles
  from log probabilities); the distribution functions and densities are
  correctly rounded for the exact standardisation (x - loc) / scale.  Only
  these: no rvs, fit or moments.

- ``vrqwuerf.kernel``: the host's arithmetic, bit for bit the C kernel
  (erf, erfc, cdf, quantile, quantile_log, pdf, log_pdf, log_tails, mills,
  log1p, cdf_diff, logsumexp, ig_cdf, mixture_cdf, mixture_quantile).
  Those with no correctly rounded counterpart are here too: cdf_diff,
  logsumexp, ig_cdf, mixture_cdf, mixture_quantile.

A function whose C routine this build lacks is absent (``hasattr`` is
false; the AttributeError names the routine); ``missing`` lists them.

Every ufunc has float32 and float64 loops (a float32 result is the float64
result rounded to float32; integers are evaluated at their float64 value),
broadcasting, ``out=``, ``where=`` and any strides.  No input raises a
RuntimeWarning: the routines leave the caller's floating-point flags as
they found them.
"""

from importlib.metadata import version as _version

from . import _ufuncs, kernel
from ._mixture import ConvergenceWarning, mixture_cdf, mixture_quantile
from ._norm import norm
from .kernel import cdf_diff, ig_cdf, logsumexp

#: The version of the installed distribution (setup.cfg).
__version__ = _version("vrqwuerf")

# The correctly rounded family under scipy.special's names: the routines of
# the table (batch/routines.h) that src/ufuncs.c pairs with a SciPy name.
globals().update(_ufuncs.rounded)

#: SciPy name -> the C routine it waits for, for each top-level function
#: this build lacks.
missing = dict(_ufuncs.rounded_missing)

#: The instruction-set target the contiguous loops run on ("none" when the
#: package was built without the array library: every loop is scalar).
array_target = _ufuncs.array_target

__all__ = sorted(_ufuncs.rounded) + [
    "norm", "kernel", "cdf_diff", "logsumexp", "ig_cdf", "mixture_cdf", "mixture_quantile",
    "ConvergenceWarning", "array_target", "missing", "__version__",
]


def __getattr__(name):
    if name in missing:
        raise AttributeError(
            "vrqwuerf.%s needs the C routine %s, which this build of vrqwuerf does not have"
            % (name, missing[name]))
    raise AttributeError("module 'vrqwuerf' has no attribute %r" % name)
