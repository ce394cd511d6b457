"""The normal mixture over arrays: vrqwuerf.kernel.mixture_cdf and mixture_quantile."""

import warnings

import numpy as np

from . import _ufuncs

__all__ = ["mixture_cdf", "mixture_quantile", "ConvergenceWarning"]

# The mixture's result code for a solve that did not converge (or whose
# evaluation failed); the other codes and bounds come from the kernel's header.
_NOT_CONVERGED = 1


class ConvergenceWarning(UserWarning):
    """A mixture quantile solve stopped without converging (its x is NaN)."""


def _components(weights, locations, scales):
    arrays = []
    for name, value in (("weights", weights), ("locations", locations), ("scales", scales)):
        a = np.array(value, dtype=np.float64, copy=True, order="C", ndmin=1)
        if a.ndim != 1:
            raise ValueError("%s must be one-dimensional, got shape %s" % (name, a.shape))
        arrays.append(a)
    w, mu, sigma = arrays
    if not len(w) == len(mu) == len(sigma):
        raise ValueError("weights, locations and scales differ in length (%d, %d, %d)"
                         % (len(w), len(mu), len(sigma)))
    return w, mu, sigma


def _validation_error(code, w, sigma):
    """The ValueError for a non-zero validation code of n components."""
    n = len(w)
    if code == _ufuncs.MIX_ERR_EMPTY:
        return ValueError("the mixture has no components")
    if n <= code < 2 * n:
        i = code - n
        return ValueError("component %d: weight %r is not in (0, 1]" % (i, float(w[i])))
    if 2 * n <= code < 3 * n:
        i = code - 2 * n
        return ValueError("component %d: scale %r is negative or NaN" % (i, float(sigma[i])))
    if code == 10 * n:
        running = 0.0
        for i, wi in enumerate(w):
            running += float(wi)
            if running > _ufuncs.MIX_WEIGHT_SUM_MAX:
                return ValueError(
                    "the weights sum to more than 1: %r after component %d (at most %r); "
                    "normalise the weights (divide each by their sum, or give the last "
                    "one as 1 minus the others)" % (running, i, _ufuncs.MIX_WEIGHT_SUM_MAX))
        return ValueError("the weights sum to %r, less than 1 (at least %r); normalise the "
                          "weights (divide each by their sum, or give the last one as 1 "
                          "minus the others)" % (running, _ufuncs.MIX_WEIGHT_SUM_MIN))
    return ValueError("invalid mixture (code %d)" % code)


def _run(w, mu, sigma, values, outputs, quantile):
    code = _ufuncs._mixture(w, mu, sigma, values, *outputs, quantile)
    if code != 0:
        raise _validation_error(code, w, sigma)


def _shaped(a, shape):
    a = a.reshape(shape)
    return a[()] if a.ndim == 0 else a


def mixture_cdf(weights, locations, scales, x):
    """Logarithms of a normal mixture's distribution function, survival function and density.

    For F(x) = sum_i w_i Phi((x - mu_i) / sigma_i):

        log_cdf = ln F(x),  log_sf = ln(1 - F(x)),  log_pdf = ln F'(x)

    Per component the log tails at z = (x - mu_i) / sigma_i plus ln w_i,
    gathered by log-sum-exp, so far-tail values never underflow.  ln 0 is
    written as -2**53 (every result starts there and never falls below);
    log_cdf and log_sf are at most 0.  A scale below 1.053671212772351e-8,
    zero included, is taken as that floor.

    Parameters
    ----------
    weights, locations, scales : array_like, one-dimensional, same length
        The components: weights in (0, 1] summing to 1 within 5 * 2**-52,
        scales (standard deviations) >= 0.
    x : array_like
        Evaluation points, any shape.

    Returns
    -------
    log_cdf, log_sf, log_pdf : ndarray or float
        float64, shaped like x.  A NaN x (or a component whose standardised
        point is NaN, such as x = inf at location inf) gives NaN in all three.

    Raises
    ------
    ValueError
        The components break a rule: no components, a weight outside
        (0, 1] or NaN, a negative or NaN scale (each naming the first
        offending component), or weights whose sum is not 1.
    """
    w, mu, sigma = _components(weights, locations, scales)
    x = np.asarray(x, dtype=np.float64)
    flat = np.ascontiguousarray(x).reshape(-1)
    outputs = [np.empty(flat.shape, dtype=np.float64) for _ in range(3)]
    _run(w, mu, sigma, flat, outputs, False)
    return tuple(_shaped(o, x.shape) for o in outputs)


def mixture_quantile(weights, locations, scales, p, return_state=False):
    """Quantile of a normal mixture: x with F(x) = p.

    A scan of F at the ordered locations picks the solver state: left tail
    and right tail (Newton steps on ln F or ln(1 - F) from the outermost
    component's own quantile) or interior (a bracket between two locations
    and a cubic Hermite model of ln F).  The solve stops once two trial
    points lie within 1e-5 of each other or the log residual is below 1e-5;
    40 trial points at most.  Measured relative error at most 3e-11 for p in
    [1e-300, 0.5] and 2.4e-11 for 1 - p in [2**-53, 0.5].

    Parameters
    ----------
    weights, locations, scales : array_like, one-dimensional, same length
        The components, as for mixture_cdf.
    p : array_like
        Probabilities, any shape.
    return_state : bool, optional
        Also return the solver's state and result code for every p.

    Returns
    -------
    x : ndarray or float
        float64, shaped like p.  NaN where p is not in (0, 1) or NaN, and
        where the solve did not converge.
    state : ndarray of int32, only with return_state
        1 left tail, 2 interior, 3 right tail; 0 where p was refused.
    result : ndarray of int32, only with return_state
        0 converged, 1 not converged (or an evaluation failed, as for a NaN
        location), -2 p not in (0, 1).

    Raises
    ------
    ValueError
        The components break a rule (see mixture_cdf).

    Warns
    -----
    ConvergenceWarning
        Once per call, saying how many solves did not converge.
    """
    w, mu, sigma = _components(weights, locations, scales)
    p = np.asarray(p, dtype=np.float64)
    flat = np.ascontiguousarray(p).reshape(-1)
    outputs = [np.empty(flat.shape, dtype=np.float64),
               np.empty(flat.shape, dtype=np.int32), np.empty(flat.shape, dtype=np.int32)]
    _run(w, mu, sigma, flat, outputs, True)
    failed = int(np.count_nonzero(outputs[2] == _NOT_CONVERGED))
    if failed:
        warnings.warn("%d of %d mixture quantile solves did not converge; their x is NaN"
                      % (failed, flat.size), ConvergenceWarning, stacklevel=2)
    x = _shaped(outputs[0], p.shape)
    if not return_state:
        return x
    return x, _shaped(outputs[1], p.shape), _shaped(outputs[2], p.shape)
