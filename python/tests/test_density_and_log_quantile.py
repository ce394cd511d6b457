"""quantile_log, pdf and log_pdf: their edge values, and their values against
scipy.special and scipy.stats as outside references where those are accurate."""

import numpy as np
import pytest
import scipy.special as sc

import vrqwuerf
from vrqwuerf import kernel

INF, NAN = np.inf, np.nan


@pytest.mark.parametrize("ufunc,x,want", [
    (kernel.quantile_log, -INF, -INF),
    (kernel.quantile_log, 0.0, INF),
    (kernel.quantile_log, -0.0, INF),
    (kernel.quantile_log, 1e-300, NAN),
    (kernel.quantile_log, NAN, NAN),
    (kernel.pdf, INF, 0.0),
    (kernel.pdf, -INF, 0.0),
    (kernel.pdf, 38.6, 0.0),
    (kernel.pdf, NAN, NAN),
    (kernel.log_pdf, INF, -INF),
    (kernel.log_pdf, -INF, -INF),
    (kernel.log_pdf, 2e154, -INF),
    (kernel.log_pdf, NAN, NAN),
])
def test_edge_values(ufunc, x, want):
    with np.errstate(all="raise"):
        got = ufunc(x)
    assert (np.isnan(got) and np.isnan(want)) or got == want
    if want == 0.0:
        assert not np.signbit(got)


def ulps(got, want):
    return np.abs(got - want) / np.spacing(np.abs(want))


def test_values_against_scipy_where_scipy_is_accurate():
    # ndtri_exp is within a few ulp for ln p in [-36.8, -0.7] away from z = 0
    # and below -36.8 down to -744; norm.pdf and logpdf on moderate x.
    log_p = -np.geomspace(0.75, 700, 2001)
    assert ulps(kernel.quantile_log(log_p), sc.ndtri_exp(log_p)).max() < 64
    x = np.linspace(-30, 30, 2001)
    x = x[x != 0]
    pdf = np.exp(-x * x / 2) / np.sqrt(2 * np.pi)
    assert np.allclose(kernel.pdf(x), pdf, rtol=3e-13, atol=0)
    assert np.allclose(kernel.log_pdf(x), -x * x / 2 - 0.5 * np.log(2 * np.pi), rtol=1e-15, atol=1e-15)


def test_quantile_log_far_below_the_smallest_double_and_near_one():
    # p below 2**-1074: the quantile stays finite and ordered.
    z = kernel.quantile_log(np.array([-1e3, -1e5, -1e300, -np.finfo(float).max]))
    assert np.all(np.isfinite(z)) and np.all(np.diff(z) < 0)
    assert abs(z[-1] / -1.8961e154 - 1) < 1e-4
    # upper tail: z = -quantile_log(L) for ln(1 - Phi(z)) = L, and ln(1 - p) tiny
    assert kernel.quantile_log(-1e-300) > 36
    assert -kernel.quantile_log(np.log(0.025)) == pytest.approx(1.959963984540054, rel=1e-15)
