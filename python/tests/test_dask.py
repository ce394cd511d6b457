"""The ufuncs on dask arrays: lazy, chunk by chunk, with the numpy bits."""

import numpy as np
import pytest

import vrqwuerf
from vrqwuerf import kernel
from conftest import bits

da = pytest.importorskip("dask.array")


def test_single_output_ufuncs_stay_lazy_and_keep_the_chunks():
    x = np.linspace(-38, 9, 10_000)
    dx = da.from_array(x, chunks=1_500)
    for ufunc in [kernel.erf, kernel.erfc, kernel.cdf, kernel.mills, kernel.log1p, vrqwuerf.erf,
                  vrqwuerf.ndtr]:
        lazy = ufunc(dx)
        assert isinstance(lazy, da.Array)
        assert lazy.chunks == dx.chunks
        assert np.array_equal(bits(lazy.compute()), bits(ufunc(x)))
    p = da.from_array(np.linspace(0, 1, 7_001), chunks=1_000)
    assert np.array_equal(bits(kernel.quantile(p).compute()), bits(kernel.quantile(p.compute())))


def test_several_inputs_broadcast_lazily():
    a = da.from_array(np.linspace(-6, 6, 4_000).reshape(40, 100), chunks=(10, 50))
    b = np.linspace(-7, 5, 100)
    lazy = kernel.cdf_diff(a, b, a - b)
    assert isinstance(lazy, da.Array) and lazy.shape == (40, 100)
    an = a.compute()
    assert np.array_equal(bits(lazy.compute()), bits(kernel.cdf_diff(an, b, an - b)))
    lazy = kernel.logsumexp(a, 1.0)
    assert np.array_equal(bits(lazy.compute()), bits(kernel.logsumexp(an, 1.0)))


def test_log_tails_through_apply_gufunc():
    """The documented route for the three-output ufunc."""
    x = np.linspace(-40, 40, 9_999)
    dx = da.from_array(x, chunks=2_000)
    parts = da.apply_gufunc(kernel.log_tails, "()->(),(),()", dx,
                            output_dtypes=(float, float, float))
    assert len(parts) == 3 and all(isinstance(p, da.Array) for p in parts)
    for lazy, want in zip(parts, kernel.log_tails(x)):
        assert np.array_equal(bits(lazy.compute()), bits(want))
