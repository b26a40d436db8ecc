#!/usr/bin/env bash
# Builds the library, the tool and the tests, and runs every test.
# Usage: scripts/test.sh [preset]   (default; asan = AddressSanitizer + UndefinedBehaviorSanitizer)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2 --no-tests=error
