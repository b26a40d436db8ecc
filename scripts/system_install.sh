#!/usr/bin/env bash
# CI's last step, for a throw-away machine only: builds the Debian packages from their preset,
# installs them with dpkg, checks the shared data root that the installation leaves and builds a
# program of the suite against the installed development package; then removes and purges both
# packages and checks that the tool is gone and the data root kept. It changes the machine, so
# anywhere but CI (which sets HK_THROWAWAY_MACHINE=1) it does nothing. A data root that was not
# there before is deleted again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${HK_THROWAWAY_MACHINE:-}" != 1 ]; then
  echo "system_install.sh: skipped (it installs packages; CI sets HK_THROWAWAY_MACHINE=1)"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "system_install.sh: run as root" >&2; exit 1; }
# present <package>: dpkg has anything of it, be it only its configuration.
present() {
  local status
  status="$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true)"
  [ -n "$status" ] && [ "${status##* }" != not-installed ]
}
for package in hearthkeep libosservices-dev; do
  if present "$package"; then
    echo "system_install.sh: $package is on this machine already; it is left alone" >&2
    exit 1
  fi
done

root=/var/lib/trq_corva
root_was_there=0
[ -e "$root" ] && root_was_there=1
scratch="$(mktemp -d)"
cleanup() {
  dpkg --purge hearthkeep libosservices-dev >/dev/null 2>&1 || true
  [ "$root_was_there" -eq 1 ] || rm -rf "$root"
  rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=../tests/checks.sh
. tests/checks.sh

scripts/install-deps.sh
cmake --workflow --preset deb
debs=(build/deb/packages/hearthkeep_*.deb build/deb/packages/libosservices-dev_*.deb)
version="$(dpkg-deb -f "${debs[0]}" Version)"
lintian --allow-root --fail-on error,warning "${debs[@]}" || fail "lintian warns about the packages"

dpkg -i "${debs[@]}"

# The installation ran the tool: the data root and common, open to every user, and nothing of
# the tool's own left below it.
[ "$(command -v hearthkeep)" = /usr/bin/hearthkeep ] || fail "hearthkeep is not /usr/bin/hearthkeep"
for dir in "$root" "$root/common"; do
  [ -d "$dir" ] && [ ! -L "$dir" ] || { fail "$dir is not a directory"; continue; }
  [ "$(stat -c %a "$dir")" = 777 ] || fail "$dir has mode $(stat -c %a "$dir")"
  acl="$(acl_of "$dir")"
  [ "$acl" = "$full_acl" ] || fail "$dir has the access lists $acl"
done
[ -e "$root/hearthkeep" ] && fail "the tool's own subtree $root/hearthkeep is left"
setpriv --reuid=65534 --regid=65534 --clear-groups sh -c "echo data >'$root/common/user.txt'" ||
  fail "an unprivileged user can not write into $root/common"

# A program of the suite finds the installed layer without being told where.
consumer="$scratch/consumer"
log="$scratch/consumer.log"
if cmake -S tests/install/consumer -B "$consumer" -G Ninja -DOS_EXPECTED_VERSION="$version" \
  >"$log" 2>&1 && cmake --build "$consumer" >>"$log" 2>&1; then
  mkdir "$scratch/appdata"
  out="$(env -i PATH=/usr/bin:/bin TRQ_APPDATADIR="$scratch/appdata" "$consumer/consumer")"
  [ "$out" = "consumer $version.0: root $scratch/appdata/trq_corva" ] ||
    fail "consumer printed: $out"
else
  fail "the consumer does not build against the installed package: $(cat "$log")"
fi
[ "$(pkg-config --modversion osservices)" = "$version" ] ||
  fail "pkg-config finds no osservices $version"

# Removing and purging take the tool and keep the data root with the users' data.
dpkg --remove hearthkeep libosservices-dev
[ -e /usr/bin/hearthkeep ] && fail "removing left /usr/bin/hearthkeep"
[ -f "$root/common/user.txt" ] || fail "removing deleted the users' data"
dpkg --purge hearthkeep
[ -f "$root/common/user.txt" ] || fail "purging deleted the users' data"
for package in hearthkeep libosservices-dev; do
  present "$package" && fail "dpkg still has $package after the purge"
done

verdict "system_install.sh: PASSED (installed, checked, removed and purged hearthkeep $version)"
