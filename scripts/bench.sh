#!/usr/bin/env bash
# Builds the benchmarks and prints, for every pair BM_<name>_ours / BM_<name>_peer measured in
# the same run, the ratio of their times (ours divided by the peer's: below 1 is faster).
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
import csv, sys
rows = {}
for row in csv.reader(l for l in sys.stdin if l.startswith("\"BM_") or l.startswith("BM_")):
    name = row[0]
    if not name.endswith("_median"):
        continue
    rows[name[:-len("_median")]] = float(row[2])
for name, t in sorted(rows.items()):
    if "_ours" not in name:
        continue
    peer = name.replace("_ours", "_peer")
    if peer in rows and rows[peer] > 0:
        label = name.replace("_ours", "")
        print("%-60s ours %12.1f ns  peer %12.1f ns  ratio %5.2f" % (label, t, rows[peer], t / rows[peer]))
'
done
