"""Speed of the vrqwuerf ufuncs against scipy.special, in one run.

Each contender fills the same preallocated output (out=) from the same
10**6 contiguous float64 arguments.  The calls of all contenders of a row
are interleaved, repeated, and each contender's median time is taken;
numpy's exp on the same arguments is timed alongside as a yardstick.  The
ratio is scipy.special's time over ours (above 1: ours is faster).  Rows:
the correctly rounded ufuncs of the top level (those this build has), the
kernel's (vrqwuerf.kernel), and vrqwuerf.norm's methods with scalar loc
and scale against the bare ufunc of the same function (where built).

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE \\
        build/python/venv/bin/python bench/python/bench_ufuncs.py \\
        [--repeat N] [--markdown docs/performance.md]

With --markdown the section "Python ufuncs against scipy.special" of that
file is replaced (or appended); the table is always printed.
"""

import argparse
import os
import platform
import re
import statistics
import time

import numpy as np
import scipy
import scipy.special as sc

import vrqwuerf

N = 10**6
SECTION = "## Python ufuncs against scipy.special"


def uniform(lo, hi, seed):
    return np.random.default_rng(seed).uniform(lo, hi, N)


def log_uniform_log_p(lo, hi, seed):
    """ln p with |ln p| log-uniform in [lo, hi] (0 < lo < hi)."""
    u = np.random.default_rng(seed).uniform(np.log(lo), np.log(hi), N)
    return -np.exp(u)


def rows():
    """(ours, name, peer, peer name, arguments, description, target ratio)."""
    k = vrqwuerf.kernel
    r = []
    rounded = [
        ("erf", sc.erf, "erf", uniform(-2, 2, 1), "[−2, 2]", 3.0),
        ("erfc", sc.erfc, "erfc", uniform(-2, 2, 2), "[−2, 2]", 3.0),
        ("ndtr", sc.ndtr, "ndtr", uniform(-2, 2, 3), "[−2, 2]", 3.0),
        ("ndtr", sc.ndtr, "ndtr", uniform(-37, -8, 4), "[−37, −8]", 3.0),
        ("log_ndtr", sc.log_ndtr, "log_ndtr", uniform(-2, 2, 3), "[−2, 2]", 1.5),
        ("log_ndtr", sc.log_ndtr, "log_ndtr", uniform(-37, -8, 4), "[−37, −8]", 1.5),
        ("ndtri", sc.ndtri, "ndtri", uniform(0.02, 0.98, 5), "[0.02, 0.98]", 1.5),
        ("ndtri_exp", sc.ndtri_exp, "ndtri_exp", np.log(uniform(0.02, 0.98, 6)),
         "ln p, p in [0.02, 0.98]", 1.0),
        ("ndtri", sc.ndtri, "ndtri", np.exp(uniform(-700, -37, 10)), "ln p in [−700, −37]", 1.5),
        ("ndtri_exp", sc.ndtri_exp, "ndtri_exp", log_uniform_log_p(37, 1e5, 7),
         "−ln p in [37, 1e5]", 1.0),
        ("ndtri_exp", sc.ndtri_exp, "ndtri_exp", log_uniform_log_p(1e-300, 1e-10, 8),
         "−ln p in [1e-300, 1e-10]", 1.0),
        ("erfinv", sc.erfinv, "erfinv", uniform(-0.9, 0.9, 9), "[−0.9, 0.9]", 1.0),
        ("erfcinv", sc.erfcinv, "erfcinv", uniform(0.1, 1.9, 11), "[0.1, 1.9]", 1.0),
    ]
    for name, peer, peer_name, x, where, target in rounded:
        if hasattr(vrqwuerf, name):
            r.append((getattr(vrqwuerf, name), name, peer, peer_name, x, where, target))
    r += [
        (k.erf, "kernel.erf", sc.erf, "erf", uniform(-2, 2, 1), "[−2, 2]", 3.0),
        (k.erfc, "kernel.erfc", sc.erfc, "erfc", uniform(-2, 2, 2), "[−2, 2]", 3.0),
        (k.cdf, "kernel.cdf", sc.ndtr, "ndtr", uniform(-2, 2, 3), "[−2, 2]", 3.0),
        (k.cdf, "kernel.cdf", sc.ndtr, "ndtr", uniform(-37, -8, 4), "[−37, −8]", 2.0),
        (k.quantile, "kernel.quantile", sc.ndtri, "ndtri", uniform(0.02, 0.98, 5),
         "[0.02, 0.98]", 2.0),
        (k.quantile_log, "kernel.quantile_log", sc.ndtri_exp, "ndtri_exp",
         np.log(uniform(0.02, 0.98, 6)), "ln p, p in [0.02, 0.98]", 1.0),
        (k.quantile_log, "kernel.quantile_log", sc.ndtri_exp, "ndtri_exp",
         log_uniform_log_p(37, 1e5, 7), "−ln p in [37, 1e5]", 1.0),
        (k.quantile_log, "kernel.quantile_log", sc.ndtri_exp, "ndtri_exp",
         log_uniform_log_p(1e-300, 1e-10, 8), "−ln p in [1e-300, 1e-10]", 1.0),
    ]
    # norm's methods with scalar loc and scale, (0.3, 1.7) and the defaults
    # (0, 1), against the bare ufunc on the standardised arguments
    # z = (x - loc) / scale (the density against the kernel's, the top level
    # having none): the target is at most 1.5 times its time.
    for loc, scale in [(0.3, 1.7), (0.0, 1.0)]:
        x_cdf = uniform(-2, 2, 3) * scale + loc
        x_tail = uniform(-37, -8, 4) * scale + loc
        q, log_q = uniform(0.02, 0.98, 5), np.log(uniform(0.02, 0.98, 6))
        bare = [("cdf", x_cdf, "ndtr", 1, "x: z in [−2, 2]"),
                ("sf", x_cdf, "ndtr", -1, "x: z in [−2, 2]"),
                ("logcdf", x_tail, "log_ndtr", 1, "x: z in [−37, −8]"),
                ("logsf", x_cdf, "log_ndtr", -1, "x: z in [−2, 2]"),
                ("ppf", q, "ndtri", 0, "q in [0.02, 0.98]"),
                ("isf", q, "ndtri", 0, "q in [0.02, 0.98]"),
                ("ilogcdf", log_q, "ndtri_exp", 0, "ln q, q in [0.02, 0.98]"),
                ("ilogsf", log_q, "ndtri_exp", 0, "ln q, q in [0.02, 0.98]"),
                ("pdf", x_cdf, "kernel.pdf", 1, "x: z in [−2, 2]"),
                ("logpdf", x_cdf, "kernel.log_pdf", 1, "x: z in [−2, 2]")]
        for method, x, name, sign, where in bare:
            if method not in vrqwuerf._ufuncs.norm:
                continue
            ufunc = k.pdf if name == "kernel.pdf" else k.log_pdf if name == "kernel.log_pdf" \
                else getattr(vrqwuerf, name)
            z = sign * (x - loc) / scale if sign else x
            f = getattr(vrqwuerf.norm, method)
            r.append(((lambda f, loc, scale: lambda x, out: f(x, loc, scale, out=out))(f, loc, scale),
                      "norm.%s(x, %g, %g)" % (method, loc, scale),
                      (lambda u, z: lambda x, out: u(z, out=out))(ufunc, z),
                      "%s%s (bare)" % ("" if "." in name else "vrqwuerf.", name) +
                      (" at −z" if sign < 0 else ""), x, where, 1 / 1.5))
    return r


def median_times(calls, repeat):
    """Median CPU seconds per call of each callable, calls interleaved per round
    (CPU time: the machine may be shared)."""
    times = [[] for _ in calls]
    for f in calls:  # warm up: page in the output, load code
        f()
    for _ in range(repeat):
        for k, f in enumerate(calls):
            t0 = time.process_time()
            f()
            times[k].append(time.process_time() - t0)
    return [statistics.median(t) for t in times]


def measure(repeat):
    out = np.empty(N)
    lines = []
    for ours, name, peer, peer_name, x, where, target in rows():
        t_ours, t_peer, t_exp = median_times(
            [lambda: ours(x, out=out), lambda: peer(x, out=out), lambda: np.exp(x, out=out)],
            repeat)
        ratio = t_peer / t_ours
        lines.append("| %s | %s | %s | %.2f | %.2f | %.2f | **%.2f×** | ≥ %.3g× | %s |" % (
            name, peer_name, where, t_ours * 1e9 / N, t_peer * 1e9 / N, t_exp * 1e9 / N,
            ratio, target, "met" if ratio >= target else "**missed**"))
    return lines


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or platform.machine()


def section(lines, repeat):
    head = [
        SECTION,
        "",
        "Generated by `bench/python/bench_ufuncs.py` (run by `scripts/report`). "
        "%d contiguous float64 arguments, the output preallocated (`out=`); "
        "each figure is the median CPU time of %d interleaved calls, in ns per element; "
        "numpy's exp on the same arguments is the yardstick. Ratio: "
        "scipy.special's time over vrqwuerf's (above 1: vrqwuerf is faster). "
        "Machine: %s, shared with other work while measuring; vrqwuerf's "
        "array target: `%s`; numpy %s, SciPy %s."
        % (N, repeat, cpu_name(), vrqwuerf.array_target, np.__version__, scipy.__version__),
        "",
        "| vrqwuerf | scipy.special | arguments | vrqwuerf ns | scipy ns | numpy exp ns "
        "| ratio | target | |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    return "\n".join(head + lines) + "\n"


def write_section(path, text):
    old = open(path).read() if os.path.exists(path) else ""
    pattern = re.compile(r"^" + re.escape(SECTION) + r"\n.*?(?=^## |\Z)", re.S | re.M)
    if pattern.search(old):
        new = pattern.sub(lambda m: text + "\n", old, count=1)
    else:
        new = old.rstrip("\n") + ("\n\n" if old else "") + text
    with open(path, "w") as f:
        f.write(new.rstrip("\n") + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--markdown", metavar="FILE")
    args = parser.parse_args()
    text = section(measure(args.repeat), args.repeat)
    print(text)
    if args.markdown:
        write_section(args.markdown, text)


if __name__ == "__main__":
    main()
