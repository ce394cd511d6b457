"""Ufunc behaviour: broadcasting, out=, where=, strides, dtypes, scalars,
the floating-point flags and mode, and the help texts, for the kernel's
ufuncs, the correctly rounded ones and the location-scale ufuncs behind
vrqwuerf.norm (those this build has)."""

import ctypes
import ctypes.util
import platform

import numpy as np
import pytest

import vrqwuerf
from vrqwuerf import kernel
from conftest import ROUNDED_NAMES, bits

ONE_INPUT = [kernel.erf, kernel.erfc, kernel.cdf, kernel.quantile, kernel.quantile_log,
             kernel.pdf, kernel.log_pdf, kernel.log1p, kernel.mills, kernel.log_tails]
ALL = ONE_INPUT + [kernel.cdf_diff, kernel.logsumexp, kernel.ig_cdf]
ROUNDED = [getattr(vrqwuerf, name) for name in ROUNDED_NAMES if hasattr(vrqwuerf, name)]
NORM = [vrqwuerf._ufuncs.norm[m] for m in sorted(vrqwuerf._ufuncs.norm)]
EVERY = ALL + ROUNDED + NORM

# Special and ordinary doubles: zeros, subnormals, extremes, infinities, a
# quiet and a signalling NaN, probabilities and tail arguments.
SPECIAL = np.array([0x0000000000000000, 0x8000000000000000, 0x0000000000000001,
                    0x800fffffffffffff, 0x7fefffffffffffff, 0xffefffffffffffff,
                    0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000,
                    0x7ff0000000000001, 0xfff8000000000bad],
                   dtype=np.uint64).view(np.float64)
VALUES = np.concatenate([SPECIAL, [0.5, 1e-300, 1 - 2**-53, 1.0, -1.0, 0.975, 5.0, -37.6,
                                   -38.5, 26.6, 40.0, -1e5, 1e6, 3.0, -0.25]])
# The same for float32: a quiet and a signalling NaN among them.
SPECIAL32 = np.array([0x00000000, 0x80000000, 0x00000001, 0x807fffff, 0x7f7fffff, 0xff7fffff,
                      0x7f800000, 0xff800000, 0x7fc00000, 0x7f800001, 0xffc00bad],
                     dtype=np.uint32).view(np.float32)
VALUES32 = np.concatenate([SPECIAL32, np.array([0.5, 1e-30, 1 - 2**-24, 1.0, -1.0, 0.975, 5.0,
                                                -37.6, 26.6, 40.0, -1e5, 3.0, -0.25],
                                               dtype=np.float32)])


def reference(ufunc, *args):
    """Element by element through 0-d calls: the scalar route, no broadcasting."""
    args = np.broadcast_arrays(*[np.asarray(a, dtype=np.float64) for a in args])
    out = [np.empty(args[0].shape) for _ in range(ufunc.nout)]
    for index in np.ndindex(args[0].shape):
        r = ufunc(*[a[index] for a in args])
        for k, v in enumerate(r if ufunc.nout > 1 else (r,)):
            out[k][index] = v
    return out


def same_bits(a, b):
    return np.array_equal(bits(a), bits(b))


@pytest.mark.parametrize("values", [VALUES, VALUES32], ids=["float64", "float32"])
@pytest.mark.parametrize("ufunc", EVERY, ids=lambda u: u.__name__)
def test_no_floating_point_warning_and_flags_unchanged(ufunc, values):
    """Every input combination of special values under errstate(all='raise'),
    signalling NaNs included, in both loops."""
    grids = np.meshgrid(*([values] * ufunc.nin), indexing="ij")
    with np.errstate(all="raise"):
        got = ufunc(*grids)
        ufunc(*[g[:, ::-3] if g.ndim > 1 else g[::-3] for g in grids])  # scalar path
        for v in values[:12]:
            ufunc(*([v] * ufunc.nin))  # 0-d operands
    for g in (got if isinstance(got, tuple) else (got,)):
        assert g.dtype == values.dtype


@pytest.mark.parametrize("ufunc", EVERY, ids=lambda u: u.__name__)
def test_float32_is_the_float64_result_rounded(ufunc):
    """The float32 loop, strided and contiguous, against the float64 loop's
    results rounded to float32 (NaN for NaN)."""
    rng = np.random.default_rng(7)
    x = np.concatenate([VALUES32, rng.uniform(-40, 40, 600).astype(np.float32),
                        rng.uniform(0, 1, 300).astype(np.float32),
                        -np.geomspace(1e-30, 1e30, 300).astype(np.float32)])
    args = [x] + [np.roll(x, 17 * k)[::-1].copy() for k in range(1, ufunc.nin)]
    with np.errstate(all="ignore"):  # numpy's own cast of the signalling NaN
        want = ufunc(*[a.astype(np.float64) for a in args])
    for got in (ufunc(*args), ufunc(*[a[::2] for a in args])):
        got = got if isinstance(got, tuple) else (got,)
        for g, w in zip(got, want if isinstance(want, tuple) else (want,)):
            w = w[: g.size] if g.size == w.size else w[::2]
            assert g.dtype == np.float32
            with np.errstate(all="ignore"):
                w32 = w.astype(np.float32)
            assert np.array_equal(g.view(np.uint32) * ~np.isnan(g), w32.view(np.uint32) * ~np.isnan(w32))
            assert np.array_equal(np.isnan(g), np.isnan(w32))


def test_broadcasting_matches_elementwise_calls():
    a = np.linspace(-40, 5, 6).reshape(3, 2, 1)
    b = np.array([-1.0, 0.0, 2.5, np.inf])
    h = np.array([[1e-5], [0.5]])
    for ufunc, args in [(kernel.logsumexp, (a, b)), (kernel.ig_cdf, (np.abs(a), np.abs(b))),
                        (kernel.cdf_diff, (a, b, h))]:
        got = ufunc(*args)
        assert got.shape == (3, 2, 4)
        assert same_bits(got, reference(ufunc, *args)[0])


@pytest.mark.parametrize("dtype", [np.float64, np.float32])
def test_reduce_accumulate_and_outer_follow_the_elements(dtype):
    """A reduction and an accumulation feed each result into the next call,
    in both loops."""
    x = np.array([1.0, 2.0, 3.0, -40.0, 700.0, 0.5, 2.5, -1.0, 3.0], dtype=dtype)
    step = lambda a, b: kernel.logsumexp(dtype(a), dtype(b))
    acc = [x[0]]
    for v in x[1:]:
        acc.append(step(acc[-1], v))
    acc = np.array(acc, dtype=dtype)
    got = kernel.logsumexp.accumulate(x)
    assert got.dtype == dtype and np.array_equal(got.view(np.uint8), acc.view(np.uint8))
    assert bits(kernel.logsumexp.reduce(x)) == bits(acc[-1])
    grid = np.tile(x, (300, 1))
    assert np.array_equal(bits(kernel.logsumexp.reduce(grid, axis=1)), bits(np.full(300, acc[-1])))
    assert np.array_equal(bits(kernel.logsumexp.reduce(grid.T, axis=0)), bits(np.full(300, acc[-1])))
    outer = kernel.logsumexp.outer(x, x[::-1])
    assert np.array_equal(bits(outer), bits(kernel.logsumexp(x[:, None], x[None, ::-1])))


def test_out_and_where():
    x = np.linspace(-9, 9, 101)
    out = np.full(101, 7.0)
    mask = x > 0
    r = kernel.cdf(x, out=out, where=mask)
    assert r is out
    assert same_bits(out[mask], kernel.cdf(x[mask]))
    assert (out[~mask] == 7.0).all()
    outs = tuple(np.full(101, 7.0) for _ in range(3))
    r = kernel.log_tails(x, out=outs, where=mask)
    assert all(a is b for a, b in zip(r, outs))
    for got, want in zip(outs, kernel.log_tails(x[mask])):
        assert same_bits(got[mask], want)
        assert (got[~mask] == 7.0).all()


def test_in_place_on_the_input():
    x = np.linspace(-30, 30, 1001)
    want = kernel.log_tails(x)
    y = x.copy()
    kernel.log_tails(y, out=(y, np.empty_like(y), np.empty_like(y)))
    assert same_bits(y, want[0])
    y = x.copy()
    kernel.erfc(y, out=y)
    assert same_bits(y, kernel.erfc(x))


@pytest.mark.parametrize("ufunc", ONE_INPUT, ids=lambda u: u.__name__)
def test_strided_and_reordered_views_give_the_contiguous_bits(ufunc):
    base = np.linspace(-12, 12, 4096) ** 3 / 100
    if ufunc is kernel.quantile:
        base = np.linspace(0, 1, 4096)
    if ufunc is kernel.quantile_log:
        base = -np.geomspace(1e-300, 1e300, 4096)
    want = ufunc(base)
    want = want if isinstance(want, tuple) else (want,)
    grid = base.reshape(64, 64)
    views = [(base[::-1], lambda w: w[::-1]), (base[1::7], lambda w: w[1::7]),
             (np.asfortranarray(grid), lambda w: w.reshape(64, 64)),
             (grid.T, lambda w: w.reshape(64, 64).T)]
    for view, pick in views:
        got = ufunc(view)
        got = got if isinstance(got, tuple) else (got,)
        for g, w in zip(got, want):
            assert same_bits(g, pick(w))


@pytest.mark.parametrize("dtype", [np.float32, np.int8, np.int32, np.int64, np.uint16, bool])
def test_other_dtypes_are_evaluated_at_their_float64_value(dtype):
    x = np.array([0, 1, 3, 7, 100], dtype=dtype)
    if dtype is np.float32:
        x = np.array([0.1, -2.7, 0.975, 1e-30, 6.5], dtype=np.float32)
    single = dtype is np.float32
    for ufunc in [kernel.erf, kernel.cdf, kernel.mills] + ROUNDED:
        got = ufunc(x)
        want = ufunc(x.astype(np.float64))
        assert got.dtype == (np.float32 if single else np.float64)
        assert same_bits(got, want.astype(got.dtype))
    got = kernel.logsumexp(x, np.float32(0.5))
    want = kernel.logsumexp(x.astype(np.float64), 0.5)
    assert got.dtype == np.result_type(x, np.float32(0.5), np.float32)
    assert same_bits(got, want.astype(got.dtype))


def test_scalar_in_scalar_out():
    for value in [0.3, 2, np.float32(0.3), np.float64(-1.5)]:
        for ufunc in [kernel.erf] + ROUNDED:
            r = ufunc(value)
            assert type(r) is (np.float32 if type(value) is np.float32 else np.float64)
            assert bits(r) == bits(ufunc(np.array([float(value)])).astype(type(r)))
    lo, up, dens = kernel.log_tails(-40.0)
    assert all(type(v) is np.float64 for v in (lo, up, dens))
    assert (lo, up) == (-804.6084420137538, -0.0)
    assert type(kernel.cdf_diff(1.0, 0.0, 1.0)) is np.float64


def test_values_known_from_the_kernel():
    assert kernel.quantile(0.5) == 0.0 and np.signbit(kernel.quantile(0.5))
    assert kernel.quantile(0.0) == -37.64030867301701
    assert kernel.quantile(1.0) == 7.941345326170997
    assert kernel.cdf(0.0) == 0.5
    assert kernel.logsumexp(1000.0, 0.0) == 1000.0
    assert kernel.cdf_diff(np.inf, -np.inf, np.inf) == 1.0


# The rounding-mode constants of <fenv.h> on the two architectures the mode
# rule covers.
FE_MODES = {"x86_64": (0x000, 0x400, 0x800, 0xc00), "aarch64": (0x000, 0x800000, 0x400000, 0xc00000)}


@pytest.mark.skipif(platform.machine() not in FE_MODES, reason="mode constants unknown here")
def test_caller_rounding_mode_neither_changes_bits_nor_is_changed():
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    nearest, *others = FE_MODES[platform.machine()]
    x = np.linspace(-38, 38, 20001)
    p = np.linspace(0, 1, 20001)
    want = [kernel.cdf(x), kernel.quantile(p), *kernel.log_tails(x),
            kernel.ig_cdf(np.abs(x), 3.0)]
    for mode in others:
        assert libm.fesetround(mode) == 0
        try:
            got = [kernel.cdf(x), kernel.quantile(p), *kernel.log_tails(x),
                   kernel.ig_cdf(np.abs(x), 3.0)]
            assert libm.fegetround() == mode
        finally:
            libm.fesetround(nearest)
        assert all(same_bits(g, w) for g, w in zip(got, want))


@pytest.mark.parametrize("ufunc", EVERY, ids=lambda u: u.__name__)
def test_help_text(ufunc):
    doc = ufunc.__doc__
    assert doc.startswith(ufunc.__name__ + "(")
    for part in ("Parameters", "Returns", "Edge values", "Accuracy", "RuntimeWarning"):
        assert part in doc
