"""vrqwuerf.norm: the normal distribution with scipy.stats.norm's names.

Each method is a ufunc of (x, loc, scale) in the C extension, over the
correctly rounded location-scale routines vrq_pnorm, vrq_qnorm and
vrq_dnorm (their array forms where loc and scale are scalars); a method
whose routine this build lacks raises NotImplementedError naming it: the
log quantiles ilogcdf and ilogsf where this build's vrq_qnorm does not
answer log_p.
"""

from . import _ufuncs

__all__ = ["norm"]

# Method name -> its argument, title and what it computes, for the
# docstrings; the C extension pairs each with its routine and flags
# (norm_methods in src/ufuncs.c).
_METHODS = {
    "cdf": ("x", "Distribution function", "Phi((x - loc) / scale)"),
    "sf": ("x", "Survival function", "1 - Phi((x - loc) / scale)"),
    "logcdf": ("x", "Log of the distribution function", "ln Phi((x - loc) / scale)"),
    "logsf": ("x", "Log of the survival function", "ln(1 - Phi((x - loc) / scale))"),
    "ppf": ("q", "Quantile (inverse of cdf)", "x with cdf(x) = q"),
    "isf": ("q", "Inverse survival function (inverse of sf)", "x with sf(x) = q"),
    "ilogcdf": ("y", "Quantile from the log probability (inverse of logcdf)",
                "x with logcdf(x) = y"),
    "ilogsf": ("y", "Upper quantile from the log probability (inverse of logsf)",
               "x with logsf(x) = y"),
    "pdf": ("x", "Density", "phi((x - loc) / scale) / scale"),
    "logpdf": ("x", "Log of the density", "ln phi((x - loc) / scale) - ln scale"),
}


# The log quantiles, which scipy.stats.norm does not have.
_SCIPY = {
    "ilogcdf": "scipy.stats.norm has no such method: the argument order and\n"
               "edge values of its ppf at q = exp(y)",
    "ilogsf": "scipy.stats.norm has no such method: the argument order and\n"
              "edge values of its isf at q = exp(y)",
}


_QUANTILES = ("ppf", "isf", "ilogcdf", "ilogsf")
_ACCURACY = ("Correctly rounded for the\n"
             "exact standardisation (x - loc) / scale: the standardised argument is not\n"
             "rounded first.")
_ACCURACY_QUANTILE = ("loc + scale * z for the\n"
                      "exact standard quantile z, as vrq_qnorm forms it (its accuracy,\n"
                      "cancellation included: <vrqwuerf/rounded.h>).")


def _method(method):
    """The function of (argument, loc=0, scale=1) behind norm.<method>."""
    argument, title, value = _METHODS[method]
    ufunc = _ufuncs.norm.get(method)
    if ufunc is None:
        routine = _ufuncs.norm_missing[method]

        def body(*args, **kwargs):
            raise NotImplementedError(
                "vrqwuerf.norm.%s needs the C routine %s, which this build of vrqwuerf "
                "does not have" % (method, routine))
        detail = "Not in this build: it needs the C routine %s.\n" % routine
    else:
        def body(x, loc=0.0, scale=1.0, *, out=None, where=True):
            return ufunc(x, loc, scale, out=out, where=where)
        detail = "The ufunc behind it:\n\n" + ufunc.__doc__
    body.__name__ = method
    body.__qualname__ = "norm_gen." + method
    body.__doc__ = (
        "%s of the normal distribution: %s.\n\n"
        "    norm.%s(%s, loc=0, scale=1, *, out=None, where=True)\n"
        "    norm(loc, scale).%s(%s, *, out=None, where=True)\n\n"
        "%s (scale <= 0\n"
        "or nan gives nan).  loc and scale broadcast with %s; out= and where= as\n"
        "for a ufunc; float32 arguments give float32.  %s\n\n%s"
        % (title, value, method, argument, method, argument,
           _SCIPY.get(method, "The name, argument order and edge values of "
                      "scipy.stats.norm.%s" % method), argument,
           _ACCURACY_QUANTILE if method in _QUANTILES else _ACCURACY, detail))
    return body


_FUNCTIONS = {name: _method(name) for name in _METHODS}


class norm_gen:
    """The normal distribution, as scipy.stats.norm: methods cdf, sf, logcdf,
    logsf, ppf, isf, pdf, logpdf, and the quantiles from log probabilities
    ilogcdf (inverse of logcdf) and ilogsf (inverse of logsf), each
    ``method(x, loc=0, scale=1, *, out=None, where=True)``.

    ``norm(loc, scale)`` freezes the location and scale: the frozen object
    has the same methods of one argument.  Nothing else of scipy.stats is
    offered (no rvs, fit, moments, intervals or entropy).
    """

    def __call__(self, loc=0.0, scale=1.0):
        return frozen_norm(loc, scale)

    def __repr__(self):
        return "vrqwuerf.norm"


class frozen_norm:
    """The normal distribution with fixed loc and scale: ``vrqwuerf.norm(loc, scale)``."""

    def __init__(self, loc=0.0, scale=1.0):
        self.loc = loc
        self.scale = scale

    @property
    def args(self):
        return (self.loc, self.scale)

    def __repr__(self):
        return "vrqwuerf.norm(loc=%r, scale=%r)" % (self.loc, self.scale)


def _frozen(method):
    function = _FUNCTIONS[method]

    def body(self, x, *, out=None, where=True):
        return function(x, self.loc, self.scale, out=out, where=where)
    body.__name__ = method
    body.__qualname__ = "frozen_norm." + method
    body.__doc__ = function.__doc__
    return body


for _name, _function in _FUNCTIONS.items():
    setattr(norm_gen, _name, staticmethod(_function))
    setattr(frozen_norm, _name, _frozen(_name))
del _name, _function

#: The normal distribution (scipy.stats.norm's methods; see norm_gen).
norm = norm_gen()
