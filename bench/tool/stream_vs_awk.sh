#!/usr/bin/env bash
# The tool's standard-input mode through pipes against awk: 10^6 lines of
# `vrqwuerf kernel nd_cdf` (one 17-digit number in, one shortest round-trip
# number out per line) against awk printing one 17-digit number per line
# into the same kind of pipe.  Each command runs RUNS times, the two
# interleaved; the figure is the median wall time.  With --markdown FILE the
# section "The tool through a pipe" of FILE is written (replaced if there).
#
#   bench/tool/stream_vs_awk.sh TOOL [--runs N] [--markdown FILE]
set -euo pipefail

tool=${1:?usage: stream_vs_awk.sh TOOL [--runs N] [--markdown FILE]}
shift
runs=7
markdown=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --markdown) markdown=$2; shift 2 ;;
    *) echo "stream_vs_awk.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

lines=1000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk_program='BEGIN { for (i = 1; i <= 1000000; i++) printf "%.17g\n", (i - 0.5) / 1000000 * 16 - 8 }'
awk "$awk_program" > "$work/input"

# Median wall time in seconds of `bash -c CMD` over the runs in $1.
median() { sort -g "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
seconds() {
  local start end
  start=$(date +%s.%N)
  bash -c "$1"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

tool_cmd="cat '$work/input' | '$tool' kernel nd_cdf | cat > /dev/null"
awk_cmd="awk '$awk_program' | cat > /dev/null"
for _ in $(seq "$runs"); do
  seconds "$tool_cmd" >> "$work/tool.times"
  seconds "$awk_cmd" >> "$work/awk.times"
done
tool_s=$(median "$work/tool.times")
awk_s=$(median "$work/awk.times")
awk_name=$(basename "$(readlink -f "$(command -v awk)")")
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)

text=$(awk -v t="$tool_s" -v a="$awk_s" -v n="$lines" -v r="$runs" -v w="$awk_name" \
           -v m="${cpu:-$(uname -m)}" 'BEGIN {
  printf "## The tool through a pipe\n\n"
  printf "Written by `bench/tool/stream_vs_awk.sh` (from `scripts/report`) on %s. ", m
  printf "%d lines of `vrqwuerf kernel nd_cdf` read from a pipe and written into one, ", n
  printf "against awk (%s) printing one 17-digit number per line into the same kind of pipe; ", w
  printf "median wall time of %d interleaved runs.\n\n", r
  printf "- `cat input | vrqwuerf kernel nd_cdf | cat`: %.3f s, %.3g lines per second, ", t, n / t
  printf "%.2f times the time of awk\n", t / a
  printf "- `awk \047BEGIN { ... printf \"%%.17g\\n\", ... }\047 | cat`: %.3f s, ", a
  printf "%.3g lines per second\n", n / a
}')
echo "$text"

if [ -n "$markdown" ]; then
  # Replace the section (up to the next "## " heading) or append it.
  python3 - "$markdown" "$text" <<'PY'
import os, re, sys
path, text = sys.argv[1], sys.argv[2]
old = open(path).read() if os.path.exists(path) else ""
pattern = re.compile(r"^## The tool through a pipe\n.*?(?=^## |\Z)", re.S | re.M)
if pattern.search(old):
    new = pattern.sub(lambda m: text + "\n\n", old, count=1)
else:
    new = old.rstrip("\n") + ("\n\n" if old else "") + text
open(path, "w").write(new.rstrip("\n") + "\n")
PY
fi
