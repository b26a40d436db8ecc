#!/usr/bin/env bash
# Builds every libFuzzer target with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a while from its seed corpus in fuzz/corpus/<target>; a finding fails the run.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/install-deps.sh
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOS_BUILD_FUZZ=ON -DOS_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  # New inputs go to a scratch copy; the committed seeds stay as they are.
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  echo "fuzzing $name for ${seconds}s"
  rc=0
  (cd "$work" && "$OLDPWD/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1) || rc=$?
  tail -n 12 "$work/$name.log"
  if [ "$rc" -ne 0 ]; then
    mkdir -p build/fuzz/findings
    cp "$work/$name.log" build/fuzz/findings/
    cp "$work/$name"-* build/fuzz/findings/ 2>/dev/null || true
    echo "$name failed (exit $rc): log and input in build/fuzz/findings" >&2
    exit 1
  fi
done
