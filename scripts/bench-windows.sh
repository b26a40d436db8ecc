#!/usr/bin/env bash
# Builds the benchmarks of the string, log and text conversion paths for 64-bit Windows
# (mingw64-bench preset) and runs them under Wine, printing ratios as scripts/bench.sh does: each
# binary's repetitions interleaved, the process:one_thread cases in a process of their own, the
# median of ours against the median of each peer with the range of the paired repetitions.
# Wine is not Windows: the ratios, and the goals printed beside them, are for reading only.
#
# Peers on Windows: the C library's copies and snprintf (bench_cosstring), the file appends of
# the system's own calls and the file logger from Debian's headers, header-only (bench_coslog),
# and the system's MultiByteToWideChar and WideCharToMultiByte in place of iconv; ICU has no
# Windows build here and is left out (bench_coslocale).
#
# Google Benchmark is compiled from Debian's source package, fetched once with apt-get into
# build/deps (a private apt directory: the machine's own apt configuration is not touched), so
# later runs need no network. Wine keeps its own Windows installation in build/wine (WINEPREFIX
# overrides); the benchmarks write their files in its temporary directory and remove them.
# Run it alone, e.g. flock /tmp/hk-build.lock scripts/bench-windows.sh
#
# Usage: scripts/bench-windows.sh [-r repetitions] [bench_<module> ...]
#   -r  repetitions of every case, at least 5 (default 7, or $OS_BENCH_REPETITIONS)
#   default: bench_cosstring bench_coslog bench_coslocale
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=bench_common.sh
. scripts/bench_common.sh
bench_options 7 "$@"

# Fetches and unpacks the sources of Google Benchmark into build/deps/benchmark, where the
# mingw64-bench preset looks for them, unless they are there; a package fetched before is reused.
# One change to them: with GCC, DoNotOptimize of a small value lets it live in memory or in a
# register ("+m,r"), and mingw-w64's GCC, choosing memory, gives the asm its input and its output
# in two places, so the value read back is garbage. "+r" keeps it in a register on both sides.
fetch_benchmark_source() {
  local deps="$PWD/build/deps" apt="$PWD/build/deps/apt" tarball
  [ -f "$deps/benchmark/CMakeLists.txt" ] && return 0
  tarball="$(find "$deps/download" -name 'benchmark_*.orig.tar.gz' 2>/dev/null | head -n 1)"
  if [ -z "$tarball" ]; then
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$deps/download"
    cat >"$apt/debian-sources.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    local options=(-q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt"
      -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
    if ! { apt-get "${options[@]}" update &&
      (cd "$deps/download" && apt-get "${options[@]}" source --download-only benchmark); } \
      >"$run_dir/apt.log" 2>&1; then
      cat "$run_dir/apt.log"
      exit 1
    fi
    tarball="$(find "$deps/download" -name 'benchmark_*.orig.tar.gz' | head -n 1)"
  fi
  rm -rf "$deps/benchmark.new"
  mkdir -p "$deps/benchmark.new"
  tar -xzf "$tarball" -C "$deps/benchmark.new" --strip-components=1
  sed -i 's/"+m,r"(value)/"+r"(value)/' "$deps/benchmark.new/include/benchmark/benchmark.h"
  mv "$deps/benchmark.new" "$deps/benchmark"
}

bench_run_dir osbench-windows
scripts/install-deps.sh --bench --windows
fetch_benchmark_source
bench_build_preset mingw64-bench

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine}" WINEDEBUG="-all"
# No browser engine or .NET runtime is wanted in the prefix: refusing them keeps its set-up short
# and free of downloads.
export WINEDLLOVERRIDES="mscoree,mshtml="
# One server for the whole run instead of one per program, started before the prefix is set up
# (a second server refuses to start; one that still runs for this prefix serves as well).
mkdir -p "$WINEPREFIX"
wineserver -p 120 || true
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$run_dir"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
fi
# The programs write their results into the run's directory by its Windows name.
bench_out_dir="$(winepath -w "$run_dir")"

binaries=("${bench_args[@]}")
[ ${#binaries[@]} -gt 0 ] || binaries=(bench_cosstring bench_coslog bench_coslocale)
status=0
for b in "${binaries[@]}"; do
  bench_binary "$b" "build/mingw64-bench/bench/$b.exe" wine || status=1
done
exit "$status"
