#!/usr/bin/env bash
# Builds the benchmarks and prints ratios measured in the same run:
# - for every BM_<name>_ours[/args], its time divided by that of each BM_<name>_<peer>[/args]
#   (below 1 is faster than the peer);
# - for every benchmark run with several thread counts, its items per second against the same
#   benchmark with one thread (aggregate throughput).
# Usage: scripts/bench.sh [benchmark binary name ...]   (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --bench
cmake --preset bench >/dev/null
cmake --build --preset bench
binaries=("$@")
if [ ${#binaries[@]} -eq 0 ]; then
  for b in build/bench/bench/bench_*; do [ -x "$b" ] && binaries+=("$(basename "$b")"); done
fi
for b in "${binaries[@]}"; do
  echo "== $b"
  build/bench/bench/"$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | python3 -c '
import csv, re, sys
times, items = {}, {}
lines = [l for l in sys.stdin if l.startswith("\"BM_") or l.startswith("BM_")]
for row in csv.reader(lines):
    if not row[0].endswith("_median"):
        continue
    name = row[0][: -len("_median")]
    times[name] = float(row[2])
    if len(row) > 6 and row[6]:
        items[name] = float(row[6])
for name, t in sorted(times.items()):
    base, _, args = name.partition("/")
    if not base.endswith("_ours"):
        continue
    stem = base[: -len("ours")]
    for other, u in sorted(times.items()):
        obase, _, oargs = other.partition("/")
        if obase.startswith(stem) and obase != base and oargs == args and u > 0:
            label = "%s vs %s" % (name, obase[len(stem):])
            print("%-64s ours %12.1f ns  peer %12.1f ns  ratio %5.2f" % (label, t, u, t / u))
for name, rate in sorted(items.items()):
    m = re.search(r"threads:(\d+)", name)
    if not m or m.group(1) == "1":
        continue
    one = re.sub(r"threads:\d+", "threads:1", name)
    if one in items and items[one] > 0:
        print("%-64s %14.0f items/s  vs 1 thread  ratio %5.2f" % (name, rate, rate / items[one]))
'
done
