#!/usr/bin/env python3
"""Checks that docs/performance.md is what its generators print: every
section is one a program of scripts/report writes (no section written by
hand; hand-written analysis lives in docs/performance-notes.md), every
program's part names the machine it ran on, the array interface's
sentence about its speed-up targets is the one bench/batch/batch_table.py
computes from the rows below it, and in the correctly rounded family's
section ("rounded") every ratio and verdict is the one its row's figures
give and the count of targets met is that of the rows.  Exits 1 with the
faults listed.

    bench/check_performance_doc.py docs/performance.md
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "batch"))
import batch_table  # noqa: E402

# Sections written by the programs other than vrq_perf, each naming its
# machine in its first paragraph.
OTHER_PROGRAMS = ("The floating-point mode switch", "The tool through a pipe",
                  "Python ufuncs against scipy.special", "The array interface")
# vrq_perf's sections: these two and one per routine key.
VRQ_PERF = ("Speed targets", "Yardsticks")


def sections(text):
    """(heading, body) of each "## " section, and the text before the first."""
    parts = re.split(r"^## (.+)$", text, flags=re.M)
    return parts[0], list(zip(parts[1::2], parts[2::2]))


def target_rows(body):
    """(target, [(case, met)]) per "### target" table of the array section."""
    results = []
    for m in re.finditer(r"^### (\w+).*?\n(.*?)(?=^### |\Z)", body, re.S | re.M):
        verdicts = []
        for row in m.group(2).splitlines():
            cells = [c.strip() for c in re.split(r"(?<!\\)\|", row)[1:-1]]
            if len(cells) == 8 and "met" in cells[7]:
                case = cells[0] + " " + cells[1].replace("\\|", "|")
                verdicts.append((case, "**not met**" not in cells[7]))
        results.append((m.group(1), verdicts))
    return results


# The rounded family's table: routine, compared with, mix, then per path
# (with FMA, without) its ns, the compared routine's ns, ratio, target and
# verdict.  A target is met within 5 %.
ROUNDED_SLACK = 1.05


def number(cell):
    return None if cell in ("–", "") else float(cell)


def rounded_faults(body):
    """Faults of the rounded section: ratios, verdicts and the count."""
    out = []
    met = total = 0
    for row in body.splitlines():
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", row)[1:-1]]
        if len(cells) != 13 or not cells[0].startswith("vrq_"):
            continue
        for ours, theirs, ratio, target, verdict in (cells[3:8], cells[8:13]):
            a, b, r = number(ours), number(theirs), number(ratio)
            # ns cells have one decimal, ratios two: the ratio of the
            # unrounded figures lies between these.
            if a is not None and b is not None and r is not None and not (
                    (a - 0.05) / (b + 0.05) - 0.005 <= r <= (a + 0.05) / (b - 0.05) + 0.005):
                out.append(f"rounded: {cells[0]} on {cells[2]}: ratio {ratio} is not {ours} / {theirs}")
            if not target.startswith("≤") or r is None:
                continue
            want = "met" if r <= float(target[1:]) * ROUNDED_SLACK else "**missed**"
            total += 1
            met += want == "met"
            if verdict != want:
                out.append(f"rounded: {cells[0]} on {cells[2]}: '{verdict}' where {ratio} gives '{want}'")
    if f"Targets met: {met} of {total}" not in body.replace("\n", " "):
        out.append(f"rounded: the sentence does not say 'Targets met: {met} of {total}'")
    return out


def faults(text):
    out = []
    intro, parts = sections(text)
    if not re.search(r"^Machine of the sections .*: \S", intro, re.M):
        out.append("the introduction does not name vrq_perf's machine")
    for heading, body in parts:
        if heading in OTHER_PROGRAMS:
            first = body.strip().split("\n\n")[0]
            if not re.search(r"Machine: \S| on \S", first):
                out.append(f"section '{heading}' does not name its machine")
        elif heading not in VRQ_PERF and not re.fullmatch(r"[a-z_]+", heading):
            out.append(f"section '{heading}' is not written by a program of scripts/report")
        if heading == "rounded":
            out += rounded_faults(body)
        if heading == "The array interface":
            want = batch_table.targets_sentence(target_rows(body))
            if want not in body.replace("\n", " "):
                out.append(f"the array interface's targets sentence is not the rows' own: '{want}'")
    return out


def main():
    found = faults(open(sys.argv[1]).read())
    for f in found:
        print(f"{sys.argv[1]}: {f}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
