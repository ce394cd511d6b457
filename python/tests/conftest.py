"""Shared helpers: the reference vectors of tests/data/vectors and the bit-matching rule."""

import os
from pathlib import Path

import numpy as np
import pytest

# The correctly rounded ufuncs under scipy.special's names, and the C
# routine of each: a build has those whose routine is a line of the table.
ROUNDED_NAMES = {"erf": "vrq_erf", "erfc": "vrq_erfc", "erfinv": "vrq_erfinv",
                 "erfcinv": "vrq_erfcinv", "ndtr": "vrq_norm_cdf",
                 "log_ndtr": "vrq_norm_log_cdf", "ndtri": "vrq_norm_quantile",
                 "ndtri_exp": "vrq_norm_quantile_log"}

VECTORS = Path(os.environ.get(
    "VRQWUERF_VECTORS", Path(__file__).resolve().parents[2] / "tests" / "data" / "vectors"))

# MPFR's correctly rounded results (tests/data/rounded), beside the vectors.
ROUNDED_DATA = Path(os.environ.get("VRQWUERF_ROUNDED_DATA", VECTORS.parent / "rounded"))


def vector_lines(name):
    """The data lines of a vector file as lists of fields (comments dropped)."""
    path = VECTORS / name
    if not path.is_file():
        pytest.fail("missing reference vectors %s" % path)
    lines = [text.split() for text in path.read_text().splitlines()
             if text and not text.startswith("#")]
    assert lines, "no data in %s" % path
    return lines


def as_doubles(hex_fields):
    """float64 array with exactly the given bit patterns."""
    return np.array([int(h, 16) for h in hex_fields], dtype=np.uint64).view(np.float64)


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.uint64)


def is_nan_bits(b):
    b = np.asarray(b, dtype=np.uint64)
    return ((b & np.uint64(0x7ff0000000000000)) == np.uint64(0x7ff0000000000000)) & \
        ((b & np.uint64(0x000fffffffffffff)) != 0)


def mismatches(expected_hex, got, exact_nan=False):
    """Indices where `got` breaks the matching rule against the expected bit patterns:
    equal bits, except that any NaN matches a NaN unless exact_nan."""
    expected = np.array([int(h, 16) for h in expected_hex], dtype=np.uint64)
    g = bits(got)
    ok = expected == g
    if not exact_nan:
        ok |= is_nan_bits(expected) & is_nan_bits(g)
    return np.flatnonzero(~ok)


# The norm methods that wait for vrq_qnorm's log_p where a build's vrq_qnorm
# does not answer it (vrqwuerf._ufuncs.norm_missing then names it).
LOG_P_QUANTILES = {"ilogcdf", "ilogsf"}


def rounded_ufunc(name):
    """The correctly rounded ufunc of that SciPy name.  A build with the
    array library has every one (the test fails if one is absent); a build
    without it has none, and the test skips."""
    import vrqwuerf
    if not hasattr(vrqwuerf, name) and vrqwuerf.array_target == "none":
        pytest.skip("built without the array library and the rounded family")
    return getattr(vrqwuerf, name)


def norm_method(method):
    """vrqwuerf.norm's method.  A build with the array library has every one
    but the log quantiles, which skip where its vrq_qnorm lacks log_p; a
    build without it has none, and the test skips."""
    import vrqwuerf
    missing = vrqwuerf._ufuncs.norm_missing
    if method in missing and (method in LOG_P_QUANTILES or vrqwuerf.array_target == "none"):
        pytest.skip("vrqwuerf.norm.%s waits for %s" % (method, missing[method]))
    assert method not in missing, "vrqwuerf.norm.%s: no %s" % (method, missing[method])
    return getattr(vrqwuerf.norm, method)
