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

# bench_build [cmake --build options]: the peers' packages and the optimised bench preset; the
# build's output is shown only when it fails.
bench_build() {
  scripts/install-deps.sh --bench
  cmake --preset bench >/dev/null
  if ! cmake --build --preset bench "$@" >"$run_dir/build.log" 2>&1; then
    cat "$run_dir/build.log"
    exit 1
  fi
}
