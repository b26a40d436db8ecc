#!/usr/bin/env bash
# Builds the library, the tool and the tests for 64-bit Windows with mingw-w64 and runs the tests
# under Wine, then builds the 32-bit library and tool (this machine can not run 32-bit programs).
# Wine keeps its own Windows installation in build/wine (WINEPREFIX overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine}" WINEDEBUG="${WINEDEBUG:--all}"
# No browser engine or .NET runtime is wanted in the prefix: refusing them keeps its set-up short
# and free of downloads.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# One server for the whole run instead of one per test program (one that already runs for the
# prefix is used as it is).
wineserver -p 120 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
fi
# The prefix's own services start with its first program and live as long as the server: start
# them here, holding no pipe of a test runner open (CTest would wait for its end).
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
cmake --preset mingw64 >/dev/null
cmake --build --preset mingw64
ctest --preset mingw64 -j2 --no-tests=error
# The Windows build read what the Linux build wrote (test_crossformat); now the Linux build, where
# it is built, reads what the Windows build wrote.
if [ -x build/default/tests/test_crossformat ]; then
  [ -f build/crossformat/windows/profile.ini ] || { echo "the Windows build wrote no files" >&2; exit 1; }
  OS_CROSSFORMAT_DIR="$PWD/build/crossformat" build/default/tests/test_crossformat \
    --gtest_filter=CrossFormat.ReadsTheOtherPlatformsSet --gtest_brief=1
fi
cmake --preset mingw32 >/dev/null
cmake --build --preset mingw32 --target osservices hearthkeep
