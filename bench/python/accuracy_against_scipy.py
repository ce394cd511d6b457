"""Distance of scipy.special, the kernel and the correctly rounded ufuncs
from MPFR's correctly rounded results, in ulps, on the project's reference
files (tests/data/rounded: the .txt lines and the .hc hard cases).

The distance is counted in representable doubles between a result and the
correctly rounded one (0: the correctly rounded value; subnormal and normal
results alike); a NaN or infinity where MPFR's value is finite counts as
"wrong class".  Prints one markdown table.

    build/python/venv/bin/python bench/python/accuracy_against_scipy.py
"""

import os
from pathlib import Path

import numpy as np
import scipy
import scipy.special as sc
import scipy.stats

import vrqwuerf

DATA = Path(os.environ.get(
    "VRQWUERF_ROUNDED_DATA", Path(__file__).resolve().parents[2] / "tests" / "data" / "rounded"))

# reference file stem, argument sign, then contenders: (label, function)
ROWS = [
    ("erf", 1, [("vrqwuerf.erf", "erf"), ("kernel.erf", vrqwuerf.kernel.erf),
                ("scipy.special.erf", sc.erf)]),
    ("erfc", 1, [("vrqwuerf.erfc", "erfc"), ("kernel.erfc", vrqwuerf.kernel.erfc),
                 ("scipy.special.erfc", sc.erfc)]),
    ("norm_cdf", 1, [("vrqwuerf.ndtr", "ndtr"), ("kernel.cdf", vrqwuerf.kernel.cdf),
                     ("scipy.special.ndtr", sc.ndtr)]),
    ("norm_log_cdf", 1, [("vrqwuerf.log_ndtr", "log_ndtr"),
                         ("kernel.log_tails[0]", lambda x: vrqwuerf.kernel.log_tails(x)[0]),
                         ("scipy.special.log_ndtr", sc.log_ndtr)]),
    ("norm_pdf", 1, [("kernel.pdf", vrqwuerf.kernel.pdf),
                     ("scipy.stats.norm.pdf", lambda x: scipy.stats.norm.pdf(x))]),
    ("norm_log_pdf", 1, [("kernel.log_pdf", vrqwuerf.kernel.log_pdf),
                         ("scipy.stats.norm.logpdf", lambda x: scipy.stats.norm.logpdf(x))]),
]


def load(stem):
    xs, ys = [], []
    for suffix in (".txt", ".hc"):
        path = DATA / (stem + suffix)
        if not path.is_file():
            continue
        for line in path.read_text().splitlines():
            if not line or line.startswith("#"):
                continue
            f = line.split()
            if suffix == ".txt":
                xs.append(np.uint64(int(f[0], 16)).view(np.float64))
                ys.append(np.uint64(int(f[1], 16)).view(np.float64))
            else:
                xs.append(float.fromhex(f[0]))
                ys.append(float.fromhex(f[1]))
    return np.array(xs, dtype=np.float64), np.array(ys, dtype=np.float64)


def ordered(a):
    """Doubles as integers in their numeric order (-0 and +0 both 0)."""
    b = a.view(np.int64).astype(object)
    return np.array([v if v >= 0 else -(v & 0x7fffffffffffffff) for v in b], dtype=object)


def distance(got, want):
    finite = np.isfinite(want)
    same_class = np.isfinite(got) == finite
    same_class &= np.where(finite, True, (np.isnan(got) == np.isnan(want)) &
                           ((got == want) | np.isnan(want)))
    d = np.zeros(got.shape, dtype=object)
    both = finite & np.isfinite(got)
    d[both] = np.abs(ordered(got[both]) - ordered(want[both]))
    return d, int(np.count_nonzero(~same_class))


def main():
    print("| reference file (arguments) | function | max distance (ulps) | at x | "
          "max where the result is normal | at x | not correctly rounded | wrong class |")
    print("|---|---|---|---|---|---|---|---|")
    for stem, sign, contenders in ROWS:
        x, want = load(stem)
        if x.size == 0:
            continue
        for label, f in contenders:
            if isinstance(f, str):
                if not hasattr(vrqwuerf, f):
                    continue
                f = getattr(vrqwuerf, f)
            with np.errstate(all="ignore"):
                got = np.asarray(f(sign * x), dtype=np.float64)
            d, wrong = distance(got, want)
            k = int(np.argmax(d))
            dn = np.where(np.abs(want) >= 2.0**-1022, d, 0)
            kn = int(np.argmax(dn))
            print("| %s (%d) | %s | %s | %r | %s | %r | %d | %d |" % (
                stem, x.size, label, d[k], float(x[k]), dn[kn], float(x[kn]),
                int(np.count_nonzero(d)), wrong))
    print()
    print("numpy %s, SciPy %s" % (np.__version__, scipy.__version__))


if __name__ == "__main__":
    import scipy.stats  # noqa: F401
    main()
