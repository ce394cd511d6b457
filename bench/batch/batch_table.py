#!/usr/bin/env python3
"""The array interface's speed table: runs bench_batch once per target
(VRQWUERF_ISA=NAME), takes the median CPU time per element of each contender
over the repetitions, and prints (or, with --markdown FILE, writes as the
section "The array interface" of FILE, replacing it if there) one table per
target: the array call, the scalar loop, glibc and R, and the speed-up of
the array call over the scalar loop of the same run, against its target.

    bench/batch/batch_table.py BENCH_BATCH [--targets a,b] [--repetitions N]
                               [--markdown FILE]
"""
import argparse
import json
import os
import platform
import re
import statistics
import subprocess
import sys

# (routine and range as bench_batch names them) -> required speed-up on
# avx2 and avx512.
TARGETS = {
    "erf |x| < 2": 3.0,
    "erfc |x| < 2": 3.0,
    "cdf |x| < 2": 3.0,
    "cdf (-37.5, -8)": 3.0,
    "quantile [0.02, 0.98]": 2.5,
    "quantile [1e-300, 1e-16]": 3.0,
}
CHECKED = ("avx2", "avx512")


def run(bench, target, repetitions):
    env = dict(os.environ, VRQWUERF_ISA=target)
    out = subprocess.run(
        [bench, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
         "--benchmark_min_time=0.05", "--benchmark_enable_random_interleaving=true"],
        env=env, check=True, capture_output=True, text=True).stdout
    data = json.loads(out)
    times = {}
    label = None
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        label = b.get("label", label)
        per_element = b["cpu_time"] / 4096.0  # ns (time_unit ns), 4096 elements
        times.setdefault(b["run_name"], []).append(per_element)
    return label, {k: statistics.median(v) for k, v in times.items()}, data["context"]


def table(target, label, med):
    """The target's markdown table, and (case, met) for each row that has a
    target on this target."""
    cases = []
    for name in med:
        case = name.rsplit("/", 1)[0]
        if case not in cases:
            cases.append(case)
    order = ["erf", "erfc", "cdf", "quantile", "quantile_log", "exp", "log", "mills", "log_tails", "log1p", "pdf",
             "log_pdf", "cdf_diff", "logsumexp", "ig_cdf", "vrq_norm_pdf", "vrq_norm_log_pdf", "vrq_erf"]
    cases.sort(key=lambda c: (order.index(c.split(" ")[0]) if c.split(" ")[0] in order else 99, c))
    verdicts = []
    lines = [f"### {target}" + ("" if label == target else f" (the CPU lacks it: {label} ran)"), "",
             "| routine | arguments | array | scalar loop | glibc | R | speed-up | target |",
             "|---|---|---|---|---|---|---|---|"]
    for case in cases:
        routine, rng = case.split(" ", 1)
        a = med[case + "/array"]
        s = med[case + "/scalar loop"]
        g = med.get(case + "/glibc")
        r = med.get(case + "/R")
        want = TARGETS.get(case)
        goal = ""
        if want is not None and target in CHECKED:
            met = s / a >= want
            verdicts.append((case, met))
            goal = f"≥ {want}× " + ("met" if met else "**not met**")
        fmt = lambda v: "" if v is None else f"{v:.2f}"
        rng = rng.replace("|", "\\|")
        lines.append(f"| {routine} | {rng} | {fmt(a)} | {fmt(s)} | {fmt(g)} | {fmt(r)} | "
                     f"{s / a:.2f}× | {goal} |")
    return "\n".join(lines), verdicts


def targets_sentence(results):
    """What the rows say about the targets: results holds (target, verdicts)
    per target in the order run."""
    checked = [t for t, _ in results if t in CHECKED]
    others = [t for t, _ in results if t not in CHECKED]
    if not checked:
        return "No target with speed-up goals was run."
    parts = []
    for target, verdicts in results:
        if target not in CHECKED or not verdicts:
            continue
        missed = [case for case, met in verdicts if not met]
        if not missed:
            parts.append(f"on {target} all {len(verdicts)} are met")
        else:
            parts.append(f"on {target} {len(verdicts) - len(missed)} of {len(verdicts)} are met, "
                         "not met: " + ", ".join(missed))
    return ("The speed-up targets apply on " + " and ".join(checked)
            + (" (" + " and ".join(others) + " reported only)" if others else "")
            + ": " + "; ".join(parts) + ".")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bench")
    ap.add_argument("--targets", default="scalar,sse4,avx2,avx512")
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--markdown")
    args = ap.parse_args()
    parts = []
    results = []
    cpu = platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(l.split(":", 1)[1].strip() for l in f if l.startswith("model name"))
    except (OSError, StopIteration):
        pass
    for target in args.targets.split(","):
        label, med, context = run(args.bench, target, args.repetitions)
        text, verdicts = table(target, label, med)
        parts.append(text)
        results.append((target, verdicts))
    section = ("## The array interface\n\n"
               "Written by `bench/batch/batch_table.py` from `bench/batch/bench_batch`, "
               f"once per target (forced with `VRQWUERF_ISA`), on {cpu}. ns per element, the median "
               f"CPU time of {args.repetitions} repetitions over arrays of 4096 doubles; every "
               "contender of a row ran on the same array in the same run: the array call, the "
               "scalar routine in a loop, glibc (erf, erfc; Φ as 0.5 erfc(−x/√2); exp, log) and "
               "R's math library (pnorm5, qnorm5). Speed-up: scalar loop over array call. "
               + targets_sentence(results) + " On a shared "
               "machine the scalar loop's time moves by up to 1.5× from one run to the next "
               "while the array call's stays put, so a speed-up near its target can fall "
               "either side of it; the array column is the steadier figure.\n\n"
               + "\n\n".join(parts) + "\n")
    if not args.markdown:
        print(section)
        return
    text = open(args.markdown).read() if os.path.exists(args.markdown) else ""
    pattern = re.compile(r"## The array interface\n.*?(?=\n## |\Z)", re.S)
    if pattern.search(text):
        text = pattern.sub(lambda m: section.rstrip("\n"), text)
    else:
        text = text.rstrip("\n") + "\n\n" + section
    open(args.markdown, "w").write(text)


if __name__ == "__main__":
    sys.exit(main())
