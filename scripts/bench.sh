#!/usr/bin/env bash
# Builds the benchmarks, runs them and prints ratios measured in the same run.
#
# Each binary runs with --benchmark_enable_random_interleaving=true: the repetitions of all its
# cases, ours and the peers', run shuffled into one sequence, so a slow spell of the shared
# machine falls on both sides alike. The cases named process:one_thread run in a process of their
# own, before any second thread exists there (see bench/os_bench.h); the others in a second one.
#
# Printed per binary, from each repetition's real time (items per second where a case counts
# items):
# - "<case> vs <peer>" for every BM_<name>_ours[/args] and each BM_<name>_<peer>[/args]: the median
#   of ours' times divided by the median of the peer's (below 1 is faster than the peer);
# - "<case> items/s vs threads:1" for every case run with several threads: the median of its
#   aggregate items per second divided by the median of the same case with one thread;
# - "<case> scaling vs <peer>'s" for every BM_<name>_ours[/args] run with several threads and each
#   BM_<name>_<peer> with the same arguments: ours' gain over one thread (the line above) divided
#   by the peer's, so what the system itself does not gain is not held against ours;
# - "<case> vs live:1" for every case with live:N blocks: its median time divided by the median
#   time of the same case with one live block;
# - in brackets, the smallest and the largest ratio of one repetition's pair: the k-th repetition
#   of one case (in the order it ran) against the k-th repetition of the other;
# - where a binary states a goal for the case (OS_BENCH_GOAL), the goal and whether the MEDIAN
#   ratio meets it; the range is shown, never judged. A goal named "<case> scaling" is one of the
#   scaling lines; every other goal is one of the other lines.
# A case that fails (SkipWithError, e.g. lines missing from the log) is printed with its message
# and makes the script exit with 1 after all binaries ran.
#
# Files the benchmarks write go below a directory of this run ($TMPDIR), which is removed at the
# end, also when the run is interrupted.
#
# Usage: scripts/bench.sh [-r repetitions] [bench_<module> ...]
#   -r  repetitions of every case, at least 5 (default 7, or $OS_BENCH_REPETITIONS)
#   default: every benchmark binary
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=bench_common.sh
. scripts/bench_common.sh
bench_options 7 "$@"

bench_run_dir osbench-run
bench_build

binaries=("${bench_args[@]}")
if [ ${#binaries[@]} -eq 0 ]; then
  for b in build/bench/bench/bench_*; do [ -x "$b" ] && binaries+=("$(basename "$b")"); done
fi

status=0
for b in "${binaries[@]}"; do
  bench_binary "$b" "build/bench/bench/$b" env TMPDIR="$run_dir" || status=1
done
exit "$status"
