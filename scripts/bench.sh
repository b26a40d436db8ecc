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
  binary="build/bench/bench/$b"
  echo "== $b ($repetitions repetitions, interleaved)"
  if [ ! -x "$binary" ]; then
    echo "no such benchmark binary"
    status=1
    continue
  fi
  "$binary" --benchmark_list_tests >"$run_dir/$b.names"
  filters=()
  grep -q '/process:one_thread' "$run_dir/$b.names" && filters+=('/process:one_thread')
  grep -qv '/process:one_thread' "$run_dir/$b.names" && filters+=('-/process:one_thread')
  outputs=()
  for i in "${!filters[@]}"; do
    output="$run_dir/$b.$i.json"
    if ! TMPDIR="$run_dir" "$binary" --benchmark_filter="${filters[$i]}" \
      --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
      --benchmark_out="$output" --benchmark_out_format=json >"$run_dir/$b.$i.log" 2>&1; then
      cat "$run_dir/$b.$i.log"
      status=1
      continue
    fi
    outputs+=("$output")
  done
  [ ${#outputs[@]} -gt 0 ] || continue
  python3 - "$run_dir/$b.names" "${outputs[@]}" <<'EOF' || status=1
import json, re, statistics, sys

UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
order = [l.strip() for l in open(sys.argv[1]) if l.strip()]
times, items, errors, goals = {}, {}, {}, {}
for path in sys.argv[2:]:
    report = json.load(open(path))
    for key, value in report["context"].items():
        if key.startswith("goal:"):
            goals[key[len("goal:"):]] = value
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name, k = run["run_name"], run.get("repetition_index", 0)
        if run.get("error_occurred"):
            errors.setdefault(name, run.get("error_message", ""))
            continue
        times.setdefault(name, {})[k] = run["real_time"] * UNIT[run["time_unit"]]
        if "items_per_second" in run:
            items.setdefault(name, {})[k] = run["items_per_second"]

def ratio(a, b):
    """Ratio of the medians and the range of the ratios of the repetitions paired by index."""
    pairs = [a[k] / b[k] for k in a if k in b and b[k] > 0]
    if not pairs or statistics.median(b.values()) <= 0:
        return None
    return statistics.median(a.values()) / statistics.median(b.values()), min(pairs), max(pairs)

SCALING = " scaling"

def goal(name, value, scaling=False):
    for case, text in goals.items():
        if case.endswith(SCALING) != scaling:
            continue
        if name.startswith(case[: -len(SCALING)] if scaling else case):
            m = re.match(r"\s*(<=|>=)\s*([0-9.]+)", text)
            if not m:
                return "  goal %s: unreadable" % text
            limit = float(m.group(2))
            met = value <= limit if m.group(1) == "<=" else value >= limit
            return "  goal %s%.2f: %s" % (m.group(1), limit, "met" if met else "NOT met")
    return ""

def line(label, name, result, scaling=False):
    value, low, high = result
    print("%-80s %6.2f  [%.2f-%.2f]%s" % (label, value, low, high, goal(name, value, scaling)))

def gain_ratio(name, one, other, other_one):
    """Gain of name over one divided by the gain of other over other_one, the repetitions paired
    by index; the median ratio is the ratio of the gains of the medians."""
    series = [items[n] for n in (name, one, other, other_one)]
    keys = [k for k in series[0] if all(k in s and s[k] > 0 for s in series[1:])]
    if not keys:
        return None
    pairs = [(series[0][k] / series[1][k]) / (series[2][k] / series[3][k]) for k in keys]
    m = [statistics.median(s.values()) for s in series]
    return (m[0] / m[1]) / (m[2] / m[3]), min(pairs), max(pairs)

failed = False
for name in order:
    if name in errors:
        print("%-80s FAILED: %s" % (name, errors[name]))
        failed = True
for name in order:
    base, _, args = name.partition("/")
    if not base.endswith("_ours") or name not in times:
        continue
    stem = base[: -len("ours")]
    for other in order:
        obase, _, oargs = other.partition("/")
        if obase.startswith(stem) and obase != base and oargs == args and other in times:
            result = ratio(times[name], times[other])
            if result:
                line("%s vs %s" % (name, obase[len(stem):]), name, result)
for name in order:
    m = re.search(r"threads:(\d+)", name)
    one = re.sub(r"threads:\d+", "threads:1", name)
    if m and m.group(1) != "1" and name in items and one in items:
        result = ratio(items[name], items[one])
        if result:
            line("%s items/s vs threads:1" % name, name, result)
for name in order:
    base, _, args = name.partition("/")
    m = re.search(r"threads:(\d+)", name)
    one = re.sub(r"threads:\d+", "threads:1", name)
    if not base.endswith("_ours") or not m or m.group(1) == "1" or name not in items:
        continue
    stem = base[: -len("ours")]
    for other in order:
        obase, _, oargs = other.partition("/")
        other_one = re.sub(r"threads:\d+", "threads:1", other)
        if obase.startswith(stem) and obase != base and oargs == args and \
                all(n in items for n in (one, other, other_one)):
            result = gain_ratio(name, one, other, other_one)
            if result:
                line("%s scaling vs %s's" % (name, obase[len(stem):]), name, result, True)
for name in order:
    m = re.search(r"live:(\d+)", name)
    one = re.sub(r"live:\d+", "live:1", name)
    if m and m.group(1) != "1" and name in times and one in times:
        result = ratio(times[name], times[one])
        if result:
            line("%s vs live:1" % name, name, result)
sys.exit(1 if failed else 0)
EOF
done
exit "$status"
