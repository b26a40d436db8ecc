#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages. Only missing packages are
# installed, so a machine that has them all needs no network. Pass --bench to add the peers the
# benchmarks compare with. acl brings getfacl and setfacl, with which the tool's tests read the
# access lists it leaves and the tool's benchmark sets them the plain way; python3 plants the
# entries of the tool's attack tests.
set -euo pipefail
packages=(g++ clang libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev acl
  dpkg-dev file pkgconf man-db groff-base lintian python3)
if [ "${1:-}" = "--bench" ]; then
  packages+=(libbenchmark-dev libspdlog-dev libicu-dev libinih-dev strace)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
