"""The shared reference vectors through the ufuncs and the mixture, bit for bit.

Each ufunc runs twice over a file: on contiguous arrays (the array path when
the package has it) and on strided views with strided out= arrays (the
scalar path), so both loops are held to the same bits.
"""

import warnings

import numpy as np
import pytest

import vrqwuerf
from vrqwuerf import kernel
from conftest import as_doubles, bits, is_nan_bits, mismatches, vector_lines

# file, ufunc, number of inputs, columns of the double outputs (after the inputs)
UFUNC_FILES = [
    ("nd_erf.txt", kernel.erf, 1, [0]),
    ("nd_erfc.txt", kernel.erfc, 1, [0]),
    ("nd_cdf.txt", kernel.cdf, 1, [0]),
    ("nd_quantile.txt", kernel.quantile, 1, [0]),
    ("nd_log1p.txt", kernel.log1p, 1, [0]),
    ("nd_mills.txt", kernel.mills, 1, [1]),          # status value
    ("nd_log_tails.txt", kernel.log_tails, 1, [1, 2, 3]),  # status lower upper density
    ("nd_cdf_diff.txt", kernel.cdf_diff, 3, [0]),
    ("nd_logsumexp.txt", kernel.logsumexp, 2, [0]),
    ("ig_cdf.txt", kernel.ig_cdf, 2, [0]),
]


def strided(a, stride=3):
    """A view of a copy of `a` whose elements lie `stride` doubles apart."""
    big = np.full(a.size * stride, 1234.5)
    view = big[::stride]
    view[...] = a
    return view


@pytest.mark.parametrize("layout", ["contiguous", "strided"])
@pytest.mark.parametrize("name,ufunc,nin,out_cols", UFUNC_FILES,
                         ids=[f[0] for f in UFUNC_FILES])
def test_ufunc_reproduces_reference_bits(name, ufunc, nin, out_cols, layout):
    lines = vector_lines(name)
    inputs = [as_doubles([f[i] for f in lines]) for i in range(nin)]
    if name in ("nd_mills.txt", "nd_log_tails.txt"):
        # No double makes these routines report failure.
        assert {f[nin] for f in lines} == {"0"}
    with np.errstate(all="raise"):
        if layout == "contiguous":
            got = ufunc(*inputs)
        else:
            outs = tuple(strided(np.zeros(len(lines))) for _ in range(ufunc.nout))
            got = ufunc(*[strided(a) for a in inputs], out=outs)
    got = got if isinstance(got, tuple) else (got,)
    assert len(got) == len(out_cols)
    for k, col in enumerate(out_cols):
        bad = mismatches([f[nin + col] for f in lines], got[k])
        assert bad.size == 0, "%s output %d: %d mismatches, first at input %s" % (
            name, k, bad.size, [f[:nin] for f in (lines[bad[0]],)])


def mixture_cases():
    """Lines of mixture.txt that the Python API can express: fresh, unvalidated
    records with at least one component (the API validates every call)."""
    cases = []
    for f in vector_lines("mixture.txt"):
        n = int(f[0])
        bar = f.index("|")
        head, tail = f[:bar], f[bar + 1:]
        if n < 1 or int(head[3 * n + 2]) & 1:  # preset as validated
            continue
        w, mu, sigma = (as_doubles(head[1 + k * n:1 + (k + 1) * n]) for k in range(3))
        quantile = int(head[3 * n + 1]) & 2 != 0
        x, p = as_doubles(head[3 * n + 3:3 * n + 5])
        cases.append((w, mu, sigma, quantile, x, p, tail))
    return cases


MIXTURE_CASES = mixture_cases()


def test_mixture_vectors_cover_every_outcome():
    kinds = {(c[3], int(c[6][0]), int(c[6][1]) & 1) for c in MIXTURE_CASES}
    # distribution function: valid and rejected; quantile: converged, not converged, rejected
    assert {(False, 0, 1), (True, 0, 1), (True, 1, 1)} <= kinds
    assert any(k[2] == 0 for k in kinds)


def mixture_case_failure(w, mu, sigma, quantile, x, p, tail):
    """What is wrong with the API's answer on one vector line, or None."""
    ret, status_out, state = int(tail[0]), int(tail[1]), int(tail[2])
    if status_out & 1 == 0:  # validation refused the record
        try:
            if quantile:
                vrqwuerf.mixture_quantile(w, mu, sigma, p)
            else:
                vrqwuerf.mixture_cdf(w, mu, sigma, x)
        except ValueError:
            return None
        return "accepted components the kernel refuses with code %d" % ret
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        if not quantile:
            got = vrqwuerf.mixture_cdf(w, mu, sigma, x)
            for k in range(3):
                expected = tail[5 + k]
                if mismatches([expected], got[k], exact_nan=expected == "ffffd10000000000").size:
                    return "result %d is %016x, expected %s" % (k, bits(got[k])[0], expected)
            return "warned" if caught else None
        qx, qstate, qresult = vrqwuerf.mixture_quantile(w, mu, sigma, p, return_state=True)
    if (int(qstate), int(qresult)) != (state, ret):
        return "state, result %d, %d; expected %d, %d" % (qstate, qresult, state, ret)
    warned = [c.category for c in caught]
    if ret == 0:
        if mismatches([tail[3]], qx).size or warned:
            return "x %016x, expected %s; warnings %s" % (bits(qx)[0], tail[3], warned)
    elif not is_nan_bits(bits(qx)).all() or warned != [vrqwuerf.ConvergenceWarning]:
        return "not converged: x %016x, warnings %s" % (bits(qx)[0], warned)
    return None


def test_mixture_reproduces_reference_bits():
    failures = []
    with np.errstate(all="raise"):
        for number, case in enumerate(MIXTURE_CASES):
            problem = mixture_case_failure(*case)
            if problem:
                failures.append("case %d: %s" % (number, problem))
    assert not failures, "%d of %d cases: %s" % (len(failures), len(MIXTURE_CASES), failures[:5])
