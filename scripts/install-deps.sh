#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages. Only missing packages are
# installed, so a machine that has them all needs no network. Pass --bench to add the peers the
# benchmarks compare with. acl brings getfacl and setfacl, with which the tool's tests read the
# access lists it leaves and the tool's benchmark sets them the plain way; python3 plants the
# entries of the tool's attack tests. Pass --windows to add the mingw-w64 cross compilers and
# Wine, with which the Windows build is made and its tests are run.
set -euo pipefail
packages=(g++ clang libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev acl
  dpkg-dev file pkgconf man-db groff-base lintian python3)
for option in "$@"; do
  case "$option" in
    # The archive's key checks the Google Benchmark sources scripts/bench-windows.sh fetches.
    --bench)
      packages+=(libbenchmark-dev libspdlog-dev libicu-dev libinih-dev strace
        debian-archive-keyring)
      ;;
    --windows) packages+=(mingw-w64 wine64) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
