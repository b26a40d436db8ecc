# Sourced by the benchmark scripts, from the repository's root, after their usage comment.

# bench_options <default repetitions> "$@": sets repetitions from -r or $OS_BENCH_REPETITIONS and
# bench_args to the arguments after the options; fewer than 5 repetitions are refused.
bench_options() {
  repetitions="${OS_BENCH_REPETITIONS:-$1}"
  shift
  local option OPTIND=1
  while getopts "r:" option; do
    case "$option" in
      r) repetitions="$OPTARG" ;;
      *) sed -n 's/^# Usage: //p' "$0" >&2; exit 2 ;;
    esac
  done
  shift $((OPTIND - 1))
  bench_args=("$@")
  if ! [[ "$repetitions" =~ ^[0-9]+$ ]] || [ "$repetitions" -lt 5 ]; then
    echo "${0##*/}: at least 5 repetitions are needed for a median and its range" >&2
    exit 2
  fi
}

# bench_run_dir <name>: sets run_dir to a directory of this run below $TMPDIR, removed at the
# end, also when the run is interrupted.
bench_run_dir() {
  run_dir="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
  trap 'rm -rf "$run_dir"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# bench_build [cmake --build options]: the peers' packages and the optimised bench preset.
bench_build() {
  scripts/install-deps.sh --bench
  bench_build_preset bench "$@"
}

# bench_build_preset <preset> [cmake --build options]: configures and builds a preset; the build's
# output is shown only when it fails.
bench_build_preset() {
  local preset="$1"
  shift
  cmake --preset "$preset" >/dev/null
  if ! cmake --build --preset "$preset" "$@" >"$run_dir/build.log" 2>&1; then
    cat "$run_dir/build.log"
    exit 1
  fi
}

# bench_binary <name> <program> [runner ...]: runs one benchmark binary as scripts/bench.sh
# describes and prints its ratios; returns 1 when the binary is missing, fails or a case failed.
# The runner's words (e.g. env settings or an emulator) come before the program. The program
# writes its results below $bench_out_dir, the run's directory as the program names it (default
# $run_dir).
bench_binary() {
  local name="$1" program="$2" i output
  shift 2
  local filters=() outputs=()
  echo "== $name ($repetitions repetitions, interleaved)"
  if [ ! -x "$program" ]; then
    echo "no such benchmark binary"
    return 1
  fi
  "$@" "$program" --benchmark_list_tests >"$run_dir/$name.names"
  grep -q '/process:one_thread' "$run_dir/$name.names" && filters+=('/process:one_thread')
  grep -qv '/process:one_thread' "$run_dir/$name.names" && filters+=('-/process:one_thread')
  local status=0
  for i in "${!filters[@]}"; do
    output="$run_dir/$name.$i.json"
    if ! "$@" "$program" --benchmark_filter="${filters[$i]}" \
      --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
      --benchmark_out="${bench_out_dir:-$run_dir}/$name.$i.json" --benchmark_out_format=json \
      >"$run_dir/$name.$i.log" 2>&1; then
      cat "$run_dir/$name.$i.log"
      status=1
      continue
    fi
    outputs+=("$output")
  done
  [ ${#outputs[@]} -gt 0 ] || return "$status"
  python3 - "$run_dir/$name.names" "${outputs[@]}" <<'EOF' || status=1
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
  return "$status"
}
