"""The correctly rounded ufuncs at the top level: MPFR's bits from the
project's reference files, scipy.special's names and edge values, and the
names that wait for their C routine."""

import numpy as np
import pytest
import scipy.special as sc

import vrqwuerf
from conftest import ROUNDED_DATA, ROUNDED_NAMES, bits, rounded_ufunc

INF, NAN = np.inf, np.nan

# SciPy name -> the reference files of its C routine in tests/data/rounded:
# "x result" lines of hex bit patterns (.txt) and hard cases "x result
# log2-distance" in C99 hex floats (.hc), both from MPFR.
REFERENCE_FILES = {
    "erf": ["erf.txt", "erf.hc"],
    "erfc": ["erfc.txt", "erfc.hc"],
    "ndtr": ["norm_cdf.txt", "norm_cdf.hc"],
    "log_ndtr": ["norm_log_cdf.txt", "norm_log_cdf.hc"],
    "ndtri": ["norm_quantile.txt", "norm_quantile.hc"],
    "ndtri_exp": ["norm_quantile_log.txt", "norm_quantile_log.hc"],
    "erfinv": ["erfinv.txt", "erfinv.hc"],
    "erfcinv": ["erfcinv.txt", "erfcinv.hc"],
}


def reference(name):
    """(x, MPFR's correctly rounded f(x)) from every reference file of name."""
    xs, ys = [], []
    for file in REFERENCE_FILES[name]:
        path = ROUNDED_DATA / file
        if not path.is_file():
            continue
        for line in path.read_text().splitlines():
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            if file.endswith(".txt"):
                xs.append(int(fields[0], 16))
                ys.append(int(fields[1], 16))
            else:
                xs.append(int(bits(float.fromhex(fields[0]))))
                ys.append(int(bits(float.fromhex(fields[1]))))
    if not xs:
        pytest.skip("no reference file of %s in %s" % (name, ROUNDED_DATA))
    return (np.array(xs, dtype=np.uint64).view(np.float64),
            np.array(ys, dtype=np.uint64).view(np.float64))


def strided(a, stride=3):
    big = np.full(a.size * stride, 1234.5)
    view = big[::stride]
    view[...] = a
    return view


@pytest.mark.parametrize("name", sorted(ROUNDED_NAMES))
def test_mpfr_bits_from_the_reference_files(name):
    """Every argument of the files, contiguous (the array route) and strided
    (the scalar route): MPFR's bits, NaN for NaN."""
    ufunc = rounded_ufunc(name)
    x, want = reference(name)
    with np.errstate(all="raise"):
        for got in (ufunc(x), ufunc(strided(x), out=strided(np.zeros(x.size)))):
            nan = np.isnan(want)
            bad = np.flatnonzero((bits(got) != bits(want)) & ~(nan & np.isnan(got)))
            assert bad.size == 0, "%s: %d of %d differ, first at x = %r: %r, MPFR %r" % (
                name, bad.size, x.size, x[bad[0]], got[bad[0]], want[bad[0]])


def test_the_rounded_family_is_more_accurate_than_the_kernel_where_they_differ():
    """On the reference arguments the top-level erf, erfc and ndtr are MPFR's
    bits and the kernel's differ somewhere: the two families are distinct."""
    for name, kernel_ufunc in [("erf", vrqwuerf.kernel.erf), ("erfc", vrqwuerf.kernel.erfc),
                               ("ndtr", vrqwuerf.kernel.cdf)]:
        ufunc = rounded_ufunc(name)
        x, want = reference(name)
        assert np.array_equal(bits(ufunc(x)), bits(want))
        assert not np.array_equal(bits(kernel_ufunc(x)), bits(want))


# scipy.special's edge values: arguments where its answer is exact (limits,
# infinities, NaN, zeros, the domain's ends and beyond), per function.
EDGES = {
    "erf": [-INF, INF, NAN, 0.0, -0.0, 6.0, -6.0, 40.0, -40.0, 1e300, -1e300],
    "erfc": [-INF, INF, NAN, 0.0, -0.0, -6.0, 28.0, 40.0, -40.0, 1e300, -1e300],
    "ndtr": [-INF, INF, NAN, 0.0, -0.0, 9.0, 40.0, -40.0, 1e300, -1e300],
    "log_ndtr": [-INF, INF, NAN, 40.0, 1e300],
    "ndtri": [0.0, -0.0, 1.0, 0.5, NAN, -1.0, 2.0, INF, -INF, 1 + 2**-52, -5e-324],
    "ndtri_exp": [0.0, -0.0, -INF, NAN, 1.0, INF, 5e-324],
    "erfinv": [1.0, -1.0, 0.0, NAN, 2.0, -2.0, INF, -INF, 1 + 2**-52],
    "erfcinv": [0.0, 2.0, NAN, -1.0, 3.0, INF, -INF, -5e-324, 2 + 2**-51],
}

# Zeros whose sign SciPy gives otherwise: erfinv(-0) is -0 (erfinv is odd;
# SciPy 1.10 answers +0); ln Phi(+inf) = ln 1 is an exact zero (SciPy
# answers -0, the sign of ln Phi(x) below 0 for finite x).
SIGN_OF_ZERO_DIFFERS = {("erfinv", -0.0), ("log_ndtr", INF)}

# Values SciPy gives otherwise, and ours: ndtri_exp of a positive ln p is
# outside the domain (SciPy answers NaN there too, but inf at the smallest
# subnormal).
VALUE_DIFFERS = {("ndtri_exp", 5e-324): NAN}


@pytest.mark.parametrize("name", sorted(ROUNDED_NAMES))
def test_edge_values_are_scipys(name):
    ufunc = rounded_ufunc(name)
    x = np.array(EDGES[name])
    with np.errstate(all="raise"):
        got = ufunc(x)
    with np.errstate(all="ignore"):
        want = getattr(sc, name)(x)
    for xi, g, w in zip(x, got, want):
        w = VALUE_DIFFERS.get((name, xi), w)
        assert (np.isnan(g) and np.isnan(w)) or g == w, "%s(%r) = %r, SciPy %r" % (name, xi, g, w)
        if g == 0 and (name, xi) not in SIGN_OF_ZERO_DIFFERS:
            assert np.signbit(g) == np.signbit(w), "%s(%r): sign of zero" % (name, xi)


def test_zeros_keep_their_sign_where_the_function_is_odd():
    for name in ["erf", "erfinv"]:
        if hasattr(vrqwuerf, name):
            ufunc = getattr(vrqwuerf, name)
            assert np.signbit(ufunc(-0.0)) and not np.signbit(ufunc(0.0))


def test_values_close_to_scipy_on_ordinary_arguments():
    """An outside check on the whole range: relative to scipy.special within
    what SciPy's own accuracy leaves (its ndtr loses accuracy in the lower
    tail, so the comparison stops at -20)."""
    x = np.linspace(-20, 8, 20001)
    p = np.linspace(1e-6, 1 - 1e-6, 20001)
    y = np.linspace(-0.999, 0.999, 20001)
    # ndtri_exp forms exp(y) first, so its error is absolute near z = 0.
    cases = [("erf", x / 3, 0), ("erfc", x / 3, 0), ("ndtr", x, 0), ("log_ndtr", x, 0),
             ("ndtri", p, 0), ("ndtri_exp", np.log(p), 1e-15), ("erfinv", y, 0),
             ("erfcinv", y + 1, 0)]
    for name, args, atol in cases:
        if hasattr(vrqwuerf, name):
            got = getattr(vrqwuerf, name)(args)
            want = getattr(sc, name)(args)
            assert np.allclose(got, want, rtol=1e-12, atol=max(atol, 1e-300)), name


@pytest.mark.parametrize("name", sorted(ROUNDED_NAMES))
def test_present_or_absent_with_its_routine_named(name):
    """A name is either a ufunc of that name or absent, with the C routine it
    waits for in vrqwuerf.missing and in the AttributeError."""
    if name in vrqwuerf.missing:
        assert vrqwuerf.missing[name] == ROUNDED_NAMES[name]
        assert not hasattr(vrqwuerf, name) and name not in vrqwuerf.__all__
        with pytest.raises(AttributeError, match=ROUNDED_NAMES[name]):
            getattr(vrqwuerf, name)
    else:
        ufunc = getattr(vrqwuerf, name)
        assert isinstance(ufunc, np.ufunc) and ufunc.__name__ == name
        assert name in vrqwuerf.__all__
        assert "correctly rounded" in ufunc.__doc__ and ROUNDED_NAMES[name] in ufunc.__doc__


def test_every_name_is_built_with_the_array_library():
    """Their routines are lines of the table in every build with the array
    library: none is missing."""
    if vrqwuerf.array_target == "none":
        pytest.skip("built without the array library and the rounded family")
    assert vrqwuerf.missing == {}
    for name in ROUNDED_NAMES:
        assert isinstance(getattr(vrqwuerf, name), np.ufunc)


def test_the_kernel_namespace_and_the_shared_names():
    """The kernel's ufuncs live in vrqwuerf.kernel; those with no correctly
    rounded counterpart are the same objects at the top level."""
    for name in ["cdf_diff", "logsumexp", "ig_cdf", "mixture_cdf", "mixture_quantile",
                 "ConvergenceWarning"]:
        assert getattr(vrqwuerf, name) is getattr(vrqwuerf.kernel, name)
    for name in ["cdf", "quantile", "quantile_log", "pdf", "log_pdf", "log1p", "mills",
                 "log_tails"]:
        assert isinstance(getattr(vrqwuerf.kernel, name), np.ufunc)
        assert not hasattr(vrqwuerf, name)
    assert vrqwuerf.kernel.erf is not getattr(vrqwuerf, "erf", None)
    assert isinstance(vrqwuerf.__version__, str) and vrqwuerf.__version__.count(".") == 2


def test_type_stubs_are_installed():
    from pathlib import Path
    folder = Path(vrqwuerf.__file__).parent
    assert (folder / "py.typed").is_file()
    for stub in ["__init__.pyi", "kernel.pyi", "_norm.pyi", "_mixture.pyi", "_ufuncs.pyi"]:
        assert (folder / stub).is_file(), stub
    declared = (folder / "__init__.pyi").read_text()
    for name in list(ROUNDED_NAMES) + ["norm", "kernel", "__version__", "missing"]:
        assert "\n%s:" % name in declared or " as %s\n" % name in declared, name


def stub_names(path):
    """The names a stub file declares at its top level, and per class."""
    import ast
    tree = ast.parse(path.read_text())
    top, classes = set(), {}
    for node in tree.body:
        if isinstance(node, ast.AnnAssign):
            top.add(node.target.id)
        elif isinstance(node, ast.ImportFrom):
            top.update(a.asname or a.name for a in node.names)
        elif isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            top.add(node.name)
            if isinstance(node, ast.ClassDef):
                classes[node.name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
    return top, classes


def test_stubs_declare_every_public_name_and_norm_method():
    """Every name of vrqwuerf.__all__ and vrqwuerf.kernel.__all__ in its stub,
    with the type the module has; every norm method on both classes."""
    from pathlib import Path
    folder = Path(vrqwuerf.__file__).parent
    top, _ = stub_names(folder / "__init__.pyi")
    assert set(vrqwuerf.__all__) <= top, set(vrqwuerf.__all__) - top
    kernel_top, _ = stub_names(folder / "kernel.pyi")
    assert set(vrqwuerf.kernel.__all__) <= kernel_top, set(vrqwuerf.kernel.__all__) - kernel_top
    _, classes = stub_names(folder / "_norm.pyi")
    methods = set(vrqwuerf._norm._METHODS)
    assert methods <= classes["norm_gen"] and methods <= classes["frozen_norm"]
    for name in ROUNDED_NAMES:
        assert isinstance(getattr(vrqwuerf, name), np.ufunc)
