"""Distance of scipy.special, R, Boost.Math, the kernel and the correctly
rounded ufuncs from MPFR's correctly rounded results, in ulps, on the
project's reference files (tests/data/rounded: the .txt lines and the .hc
hard cases).  R's pnorm, dnorm and qnorm run through Rscript, Boost's erf,
erfc and erf_inv through a small C++ program compiled here (g++), where
they are installed; results travel as C99 hex floats, exactly.

The distance is counted in representable doubles between a result and the
correctly rounded one (0: the correctly rounded value; subnormal and normal
results alike); a NaN or infinity where MPFR's value is finite counts as
"wrong class".  Prints one markdown table.

    build/python/venv/bin/python bench/python/accuracy_against_scipy.py
"""

import os
import shutil
import subprocess
import tempfile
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
    ("norm_quantile", 1, [("vrqwuerf.ndtri", "ndtri"), ("kernel.quantile", vrqwuerf.kernel.quantile),
                          ("scipy.special.ndtri", sc.ndtri)]),
    ("norm_quantile_log", 1, [("vrqwuerf.ndtri_exp", "ndtri_exp"),
                              ("kernel.quantile_log", vrqwuerf.kernel.quantile_log),
                              ("scipy.special.ndtri_exp", sc.ndtri_exp)]),
    ("erfinv", 1, [("vrqwuerf.erfinv", "erfinv"), ("scipy.special.erfinv", sc.erfinv)]),
    ("erfcinv", 1, [("vrqwuerf.erfcinv", "erfcinv"), ("scipy.special.erfcinv", sc.erfcinv)]),
    ("norm_pdf", 1, [("kernel.pdf", vrqwuerf.kernel.pdf),
                     ("scipy.stats.norm.pdf", lambda x: scipy.stats.norm.pdf(x))]),
    ("norm_log_pdf", 1, [("kernel.log_pdf", vrqwuerf.kernel.log_pdf),
                         ("scipy.stats.norm.logpdf", lambda x: scipy.stats.norm.logpdf(x))]),
]

# vrqwuerf.norm's methods at loc = 0, scale = 1 (the standardisation exact),
# on the files of the standard functions; sf and logsf at -x.
NORM_ROWS = [
    ("norm_cdf", 1, "cdf"), ("norm_cdf", -1, "sf"), ("norm_log_cdf", 1, "logcdf"),
    ("norm_log_cdf", -1, "logsf"), ("norm_quantile", 1, "ppf"),
    ("norm_quantile_log", 1, "ilogcdf"), ("norm_pdf", 1, "pdf"),
    ("norm_log_pdf", 1, "logpdf"),
]
for _stem, _sign, _method in NORM_ROWS:
    if _method in vrqwuerf._ufuncs.norm:
        peer = [("scipy.stats.norm.%s" % _method, getattr(scipy.stats.norm, _method))] \
            if hasattr(scipy.stats.norm, _method) else []
        ROWS.append((_stem, _sign, [("vrqwuerf.norm.%s" % _method, getattr(vrqwuerf.norm, _method))]
                     + peer))
# The upper quantile from ln q: -ilogsf(L) is the lower one, on the same file.
if "ilogsf" in vrqwuerf._ufuncs.norm:
    ROWS.append(("norm_quantile_log", 1, [("−vrqwuerf.norm.ilogsf",
                                           lambda x: -vrqwuerf.norm.ilogsf(x))]))


BOOST_PROGRAM = r"""
#include <boost/math/special_functions/erf.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
int main(int argc, char **argv)
{
    using namespace boost::math::policies;
    typedef policy<domain_error<ignore_error>, overflow_error<ignore_error>,
                   underflow_error<ignore_error>, denorm_error<ignore_error>,
                   evaluation_error<ignore_error>> quiet;
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const double x = std::strtod(line, nullptr);
        double y = 0;
        if (std::strcmp(argv[1], "erf") == 0) y = boost::math::erf(x, quiet());
        if (std::strcmp(argv[1], "erfc") == 0) y = boost::math::erfc(x, quiet());
        if (std::strcmp(argv[1], "erf_inv") == 0) y = boost::math::erf_inv(x, quiet());
        if (std::strcmp(argv[1], "erfc_inv") == 0) y = boost::math::erfc_inv(x, quiet());
        std::printf("%a\n", y);
    }
}
"""


def external(command, x):
    """command's results for x, given and read as hex floats, or None."""
    try:
        out = subprocess.run(command, input="\n".join(v.hex() for v in x.tolist()) + "\n",
                             capture_output=True, text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        return None
    return np.array([float.fromhex(v) for v in out])  # hex floats, Inf and NaN


def r_function(expression):
    if shutil.which("Rscript") is None:
        return None
    script = ('x <- as.numeric(readLines(file("stdin"))); '
              'cat(sprintf("%%a", %s), sep = "\\n")' % expression)
    return lambda x: external(["Rscript", "-e", script], x)


def boost_function(name, folder):
    program = os.path.join(folder, "boost_erf")
    if not os.path.exists(program):
        source = program + ".cpp"
        with open(source, "w") as f:
            f.write(BOOST_PROGRAM)
        try:
            subprocess.run(["g++", "-O2", "-o", program, source], check=True,
                           capture_output=True)
        except (OSError, subprocess.CalledProcessError):
            return None
    return lambda x: external([program, name], x)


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
    folder = tempfile.mkdtemp(prefix="vrq-accuracy-")
    outside = {
        "erf": [("boost::math::erf", boost_function("erf", folder))],
        "erfc": [("boost::math::erfc", boost_function("erfc", folder))],
        "norm_cdf": [("R pnorm", r_function("pnorm(x)"))],
        "norm_log_cdf": [("R pnorm(log.p=TRUE)", r_function("pnorm(x, log.p = TRUE)"))],
        "norm_quantile": [("R qnorm", r_function("qnorm(x)"))],
        "norm_quantile_log": [("R qnorm(log.p=TRUE)", r_function("qnorm(x, log.p = TRUE)"))],
        "erfinv": [("boost::math::erf_inv", boost_function("erf_inv", folder))],
        "erfcinv": [("boost::math::erfc_inv", boost_function("erfc_inv", folder))],
        "norm_pdf": [("R dnorm", r_function("dnorm(x)"))],
        "norm_log_pdf": [("R dnorm(log=TRUE)", r_function("dnorm(x, log = TRUE)"))],
    }
    seen = set()
    for stem, _, contenders in ROWS:  # the outside contenders on each file's first row
        if stem not in seen:
            contenders += [(label, f) for label, f in outside.get(stem, []) if f is not None]
        seen.add(stem)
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
                got = f(sign * x)
            if got is None:
                continue
            got = np.asarray(got, dtype=np.float64)
            d, wrong = distance(got, want)
            k = int(np.argmax(d))
            dn = np.where(np.abs(want) >= 2.0**-1022, d, 0)
            kn = int(np.argmax(dn))
            print("| %s (%d) | %s | %s | %r | %s | %r | %d | %d |" % (
                stem, x.size, label, d[k], float(x[k]), dn[kn], float(x[kn]),
                int(np.count_nonzero(d)), wrong))
    print()
    print("numpy %s, SciPy %s" % (np.__version__, scipy.__version__))
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    import scipy.stats  # noqa: F401
    main()
