"""vrqwuerf.norm: scipy.stats.norm's methods, argument order, broadcasting,
out=, freezing and edge values; the log quantiles, where this build's
vrq_qnorm does not answer log_p, raise NotImplementedError naming it (and
their tests skip)."""

import numpy as np
import pytest
import scipy.stats

import vrqwuerf
from conftest import ROUNDED_DATA, bits, norm_method

INF, NAN = np.inf, np.nan
METHODS = ["cdf", "sf", "logcdf", "logsf", "ppf", "isf", "ilogcdf", "ilogsf", "pdf", "logpdf"]
ROUTINE = {"cdf": "vrq_pnorm", "sf": "vrq_pnorm", "logcdf": "vrq_pnorm", "logsf": "vrq_pnorm",
           "ppf": "vrq_qnorm", "isf": "vrq_qnorm", "ilogcdf": "vrq_qnorm with log_p",
           "ilogsf": "vrq_qnorm with log_p",
           "pdf": "vrq_dnorm", "logpdf": "vrq_dnorm"}
QUANTILES = {"ppf", "isf", "ilogcdf", "ilogsf"}


def scipy_method(method):
    """scipy.stats.norm's value of the method; the log quantiles through ppf
    and isf of exp(y)."""
    if method == "ilogcdf":
        return lambda y, loc, scale: scipy.stats.norm.ppf(np.exp(y), loc, scale)
    if method == "ilogsf":
        return lambda y, loc, scale: scipy.stats.norm.isf(np.exp(y), loc, scale)
    return getattr(scipy.stats.norm, method)


@pytest.mark.parametrize("method", METHODS)
def test_every_method_exists_or_names_its_routine(method):
    frozen = vrqwuerf.norm(1.0, 2.0)
    assert callable(getattr(vrqwuerf.norm, method)) and callable(getattr(frozen, method))
    assert method in getattr(vrqwuerf.norm, method).__doc__
    if method in vrqwuerf._ufuncs.norm_missing:
        assert vrqwuerf._ufuncs.norm_missing[method] == ROUTINE[method]
        for call in (lambda: getattr(vrqwuerf.norm, method)(0.5),
                     lambda: getattr(frozen, method)(0.5)):
            with pytest.raises(NotImplementedError, match=ROUTINE[method]):
                call()
    else:
        assert vrqwuerf._ufuncs.norm[method].__name__ == "norm_" + method


def test_nothing_more_of_scipy_stats():
    for name in ["rvs", "fit", "mean", "var", "std", "moment", "stats", "entropy", "interval"]:
        assert not hasattr(vrqwuerf.norm, name)
        assert not hasattr(vrqwuerf.norm(0, 1), name)


def arguments(method, rng, n):
    if method in ("ppf", "isf"):
        return rng.uniform(0, 1, n)
    if method in ("ilogcdf", "ilogsf"):
        return -rng.exponential(3.0, n)
    return rng.uniform(-12, 12, n)


@pytest.mark.parametrize("method", METHODS)
def test_values_against_scipy_with_location_and_scale(method):
    """scipy.stats.norm rounds (x - loc) / scale first; away from the far
    tails the two agree closely."""
    f = norm_method(method)
    rng = np.random.default_rng(3)
    x = arguments(method, rng, 2000)
    loc = rng.uniform(-5, 5, 2000)
    scale = rng.uniform(0.1, 10, 2000)
    got = f(x, loc, scale)
    want = scipy_method(method)(x, loc, scale)
    assert np.allclose(got, want, rtol=1e-9, atol=1e-300)


@pytest.mark.parametrize("method", METHODS)
def test_keywords_freezing_broadcasting_and_out(method):
    f = norm_method(method)
    x = arguments(method, np.random.default_rng(5), 12).reshape(3, 4)
    loc = np.array([[-1.0], [0.0], [2.5]])
    scale = np.array([0.5, 1.0, 2.0, 4.0])
    want = f(x, loc, scale)
    assert want.shape == (3, 4)
    for i in np.ndindex(3, 4):
        assert bits(want[i]) == bits(f(x[i], loc[i[0], 0], scale[i[1]]))
    assert np.array_equal(bits(f(x, loc=loc, scale=scale)), bits(want))
    out = np.empty((3, 4))
    assert f(x, loc, scale, out=out) is out
    assert np.array_equal(bits(out), bits(want))
    frozen = vrqwuerf.norm(loc=loc, scale=scale)
    assert np.array_equal(bits(getattr(frozen, method)(x)), bits(want))
    assert np.array_equal(bits(getattr(vrqwuerf.norm(), method)(x)), bits(f(x, 0, 1)))
    assert np.array_equal(bits(f(x)), bits(f(x, 0.0, 1.0)))
    assert type(f(0.25)) is np.float64
    assert f(np.float32(0.25), np.float32(0), np.float32(1)).dtype == np.float32


# Edge arguments: every combination of these x (or q, y), loc and scale.
EDGE_X = [-INF, -1.0, -0.0, 0.0, 0.5, 1.0, 2.0, INF, NAN]
EDGE_LOC = [-INF, -1.0, 0.0, 3.0, INF, NAN]
EDGE_SCALE = [-1.0, -0.0, 0.0, 0.5, 1.0, INF, NAN]


@pytest.mark.parametrize("method", METHODS)
def test_edge_values_are_scipys(method):
    f = norm_method(method)
    x, loc, scale = np.meshgrid(EDGE_X, EDGE_LOC, EDGE_SCALE, indexing="ij")
    if method in ("ilogcdf", "ilogsf"):
        x = np.where(np.isnan(x), x, -np.abs(x))  # ln p <= 0, and ln p > 0 below
        x[1, 0, 0] = 1.0
    with np.errstate(all="raise"):
        got = f(x, loc, scale)
    with np.errstate(all="ignore"):
        want = scipy_method(method)(x, loc, scale)
    special = ~np.isfinite(want) | (want == 0) | (want == 1) | ~np.isfinite(x) | \
        ~np.isfinite(loc) | ~np.isfinite(scale) | (scale <= 0)
    same = (np.isnan(got) & np.isnan(want)) | (got == want) & (np.signbit(got) == np.signbit(want))
    close = np.isclose(got, want, rtol=1e-14, atol=0)
    bad = np.argwhere(special & ~same | ~special & ~close)
    assert bad.size == 0, "%s at (x, loc, scale) = %s: %r, SciPy %r" % (
        method, [(x[tuple(i)], loc[tuple(i)], scale[tuple(i)]) for i in bad[:8]],
        [got[tuple(i)] for i in bad[:8]], [want[tuple(i)] for i in bad[:8]])


def test_scale_zero_and_negative_give_nan():
    """SciPy's rule, not R's point mass at scale = 0."""
    for method in METHODS:
        if method in vrqwuerf._ufuncs.norm_missing:
            continue
        f = getattr(vrqwuerf.norm, method)
        arg = 0.25 if method in ("ppf", "isf") else -0.25 if method in QUANTILES else 1.0
        with np.errstate(all="raise"):
            assert np.isnan(f(arg, 1.0, 0.0)) and np.isnan(f(arg, 1.0, -2.0))


def reference(file):
    path = ROUNDED_DATA / file
    if not path.is_file():
        pytest.skip("no %s" % path)
    lines = [line.split() for line in path.read_text().splitlines()
             if line and not line.startswith("#")]
    return (np.array([int(f[0], 16) for f in lines], dtype=np.uint64).view(np.float64),
            np.array([int(f[1], 16) for f in lines], dtype=np.uint64).view(np.float64))


@pytest.mark.parametrize("method,file,sign", [
    ("cdf", "norm_cdf.txt", 1), ("sf", "norm_cdf.txt", -1), ("pdf", "norm_pdf.txt", 1),
    ("logpdf", "norm_log_pdf.txt", 1), ("logcdf", "norm_log_cdf.txt", 1),
    ("logsf", "norm_log_cdf.txt", -1)])
def test_standard_form_gives_mpfr_bits(method, file, sign):
    """With loc = 0 and scale = 1 the standardisation is exact: MPFR's bits of
    the standard function (sf and logsf at -x)."""
    f = norm_method(method)
    x, want = reference(file)
    got = f(sign * x)
    ok = (bits(got) == bits(want)) | (np.isnan(got) & np.isnan(want))
    assert ok.all(), "%d of %d differ, first at x = %r" % ((~ok).sum(), x.size, x[~ok][0])


def test_shifted_and_scaled_by_powers_of_two_gives_the_standard_bits():
    """(x - loc) / scale exact in binary: x = loc + 2**k z gives the standard
    value at z, bit for bit."""
    f = norm_method("cdf")
    z = np.arange(-37 * 64, 8 * 64 + 1) / 64.0  # loc + 2**k z exact for these
    for loc, k in [(0.0, 3), (1.0, -2), (-256.0, 5)]:
        got = f(loc + z * 2.0**k, loc, 2.0**k)
        assert np.array_equal(bits(got), bits(vrqwuerf.ndtr(z)))


@pytest.mark.parametrize("method", METHODS)
def test_scalar_location_and_scale_take_the_array_form_with_the_same_bits(method):
    """Scalar loc and scale with a contiguous x go to the C array form in one
    call (vrq_pnorm_batch, ...; at loc = 0, scale = 1 the standard routine's),
    in place too; strided x, and loc and scale as arrays, go element by
    element: the same bits, edge values and special loc and scale included,
    and no floating-point warning."""
    f = norm_method(method)
    rng = np.random.default_rng(11)
    x = np.concatenate([arguments(method, rng, 3000), EDGE_X])
    if method in ("ilogcdf", "ilogsf"):
        x = np.where(np.isnan(x), x, -np.abs(x))
    for loc in EDGE_LOC + [0.3]:
        for scale in EDGE_SCALE + [1.7, 2.0**-600, 2.0**600]:
            with np.errstate(all="raise"):
                whole = f(x, loc, scale)
                one_by_one = f(x, np.full(x.size, loc), np.full(x.size, scale))
                strided = f(np.repeat(x, 2)[::2], loc, scale)
                in_place = x.copy()
                f(in_place, loc, scale, out=in_place)
            for got in (one_by_one, strided, in_place):
                same = (bits(got) == bits(whole)) | (np.isnan(got) & np.isnan(whole))
                assert same.all(), "%s at loc = %r, scale = %r, x = %r" % (
                    method, loc, scale, x[~same][:4])
