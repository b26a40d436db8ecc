#!/usr/bin/env bash
# Checks what `cmake --install` and the Debian packages put on a machine, and that a program of
# the suite builds against them. The build's facts come from the environment file that CMake
# writes next to the tests (install_check.env).
#
# Usage: install_check.sh <env file> <group>
#   prepare-install       installs the build into <work>/destdir (DESTDIR)
#   prepare-package       builds the Debian packages into <work>/packages with cpack
#   tree                  the install holds exactly expected_files.txt; the tool, the headers
#                         and the generated files are those of the build and name no build path
#   consumer-cmake        tests/install/consumer configured against the install with
#                         find_package(osservices), built and run
#   consumer-cmake-other  the same built with the machine's other compiler
#   consumer-pkgconfig    the consumer built with `pkg-config --cflags --libs osservices`
#   package-contents      dpkg-deb -c and -I of both packages: files, owners, fields, scripts
#   package-scripts       the maintainer scripts: postinst prepares the data root, postrm on
#                         purge keeps it
#   package-manpage       the packaged manual page renders without warnings and is complete
#   package-lintian       lintian finds no error in either package
# Exit code 0 when every check held, 1 when one failed, 77 (skipped) when a tool is missing.
set -uo pipefail

env_file="${1:?usage: install_check.sh <env file> <group>}"
group="${2:?usage: install_check.sh <env file> <group>}"
# shellcheck source=/dev/null
. "$env_file"
here="$(cd "$(dirname "$0")" && pwd)"
destdir="$work/destdir"
installed="$destdir$prefix"
packages="$work/packages"
expected_version="$version.0"
# shellcheck source=../checks.sh
. "$here/../checks.sh"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/hkinstall.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT

# expected <component|all>: "path mode" per file of expected_files.txt, install folders filled in.
expected() {
  sed -e '/^#/d' -e "s|@BINDIR@|$bindir|" -e "s|@LIBDIR@|$libdir|" \
    -e "s|@INCLUDEDIR@|$includedir|" -e "s|@MANDIR@|$mandir|" \
    -e "s|@DATAROOTDIR@|$datarootdir|" -e "s|@CONFIG@|$config|" "$here/expected_files.txt" |
    awk -v c="$1" 'c == "all" || $1 == c { print $2, $3 }' | LC_ALL=C sort
}

# clean_run <program> [arguments]: runs in a clean environment with a data folder of its own.
clean_run() {
  mkdir -p "$scratch/appdata"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR="$scratch" TRQ_APPDATADIR="$scratch/appdata" \
    "$@"
}

# run_consumer <program>: it starts and stops the services and reports the data root it got.
run_consumer() {
  local out
  out="$(clean_run "$1" 2>&1)" || fail "$1 exited with $?: $out"
  [ "$out" = "consumer $expected_version: root $scratch/appdata/trq_corva" ] ||
    fail "$1 printed: $out"
}

prepare_install() {
  rm -rf "$destdir"
  DESTDIR="$destdir" "$cmake" --install "$build_dir" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$work/install.log")"
}

prepare_package() {
  rm -rf "$packages"
  "$cpack" --config "$build_dir/CPackConfig.cmake" -B "$packages" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
}

check_tree() {
  [ -d "$installed" ] || { fail "nothing installed under $installed"; return; }
  local outside
  outside="$(find "$destdir" ! -type d ! -path "$installed/*")"
  [ -z "$outside" ] || fail "installed outside the prefix: $outside"
  diff <(expected all) <(cd "$installed" && find . ! -type d -printf '%P %m\n' | LC_ALL=C sort) ||
    fail "the install holds other files than expected_files.txt (diff above: < expected, > found)"

  cmp -s "$tool" "$installed/$bindir/hearthkeep" || fail "the installed tool is not the built one"
  local header
  for header in "$source_dir"/os/include/*.h "$build_dir/os/include/os_build.h"; do
    cmp -s "$header" "$installed/$includedir/osservices/${header##*/}" ||
      fail "installed ${header##*/} differs from the build's"
  done
  # The CMake package and the pkg-config file find everything relative to themselves.
  grep -rlF -e "$source_dir" -e "$build_dir" \
    "$installed/$libdir/cmake" "$installed/$libdir/pkgconfig" &&
    fail "an installed file names the source or build folder"
}

consumer_cmake() {
  local compiler="$1"
  local build="$scratch/consumer"
  "$cmake" -S "$here/consumer" -B "$build" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make_program" \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$installed" \
    -DOS_EXPECTED_VERSION="$version" >"$scratch/configure.log" 2>&1 ||
    { fail "configure with $compiler: $(cat "$scratch/configure.log")"; return; }
  grep -qxF "osservices_DIR:PATH=$installed/$libdir/cmake/osservices" "$build/CMakeCache.txt" ||
    fail "the consumer found another osservices: $(grep osservices_DIR "$build/CMakeCache.txt")"
  "$cmake" --build "$build" >"$scratch/build.log" 2>&1 ||
    { fail "build with $compiler: $(cat "$scratch/build.log")"; return; }
  run_consumer "$build/consumer"
}

consumer_pkgconfig() {
  command -v pkg-config >/dev/null || skip "pkg-config is missing (scripts/install-deps.sh)"
  # Only the installed file is visible, not the machine's.
  export PKG_CONFIG_LIBDIR="$installed/$libdir/pkgconfig" PKG_CONFIG_PATH=""
  local got flags
  got="$(pkg-config --modversion osservices)" || { fail "pkg-config finds no osservices"; return; }
  [ "$got" = "$version" ] || fail "pkg-config version $got, expected $version"
  flags="$(pkg-config --cflags --libs osservices)"
  # shellcheck disable=SC2086
  "$cxx" -std=c++17 "$here/consumer/consumer.cpp" $flags -o "$scratch/consumer" \
    >"$scratch/build.log" 2>&1 || { fail "build with $flags: $(cat "$scratch/build.log")"; return; }
  run_consumer "$scratch/consumer"
}

# deb_of <name>: sets deb to the package file; a failure when there is none.
deb_of() {
  for deb in "$packages/$1"_*.deb; do
    [ -f "$deb" ] && return 0
  done
  fail "no package $1 in $packages"
  return 1
}

field() {
  dpkg-deb -f "$1" "$2"
}

package_contents() {
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing (scripts/install-deps.sh)"
  local pair component name deb
  for pair in tool:hearthkeep dev:libosservices-dev; do
    component="${pair%%:*}"
    name="${pair#*:}"
    deb_of "$name" || continue
    diff <(expected "$component" | awk '{ print "./usr/" $1 }') \
      <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort) ||
      fail "$name holds other files than expected (diff above: < expected, > found)"
    dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print } END { exit bad }' ||
      fail "$name has entries not owned by root"
    [ "$(field "$deb" Package)" = "$name" ] || fail "$name: field Package"
    [ "$(field "$deb" Version)" = "$version" ] || fail "$name: version $(field "$deb" Version)"
    [ "$(field "$deb" Architecture)" = "$(dpkg --print-architecture)" ] ||
      fail "$name: architecture $(field "$deb" Architecture)"
    [ -n "$(field "$deb" Maintainer)" ] || fail "$name: no maintainer"
  done
  deb_of hearthkeep || return
  grep -q 'libc6' <<<"$(field "$deb" Depends)" || fail "hearthkeep depends on no C library"
  local info
  info="$(dpkg-deb -I "$deb")"
  grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postinst ' <<<"$info" ||
    fail "hearthkeep has no executable postinst: $info"
  grep -Eq '^ +[0-9]+ bytes, +[0-9]+ lines +\* +postrm ' <<<"$info" ||
    fail "hearthkeep has no executable postrm: $info"
  # The packaged tool is stripped and still carries its version.
  dpkg-deb -x "$deb" "$scratch/root"
  [ "$("$hkresource" get "$scratch/root/usr/bin/hearthkeep" VERSION)" = "$expected_version" ] ||
    fail "the packaged tool does not carry VERSION $expected_version"
  cmp -s "$tool" "$scratch/root/usr/bin/hearthkeep" && fail "the packaged tool is not stripped"
}

package_scripts() {
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing (scripts/install-deps.sh)"
  local deb control root
  deb_of hearthkeep || return
  control="$scratch/control"
  dpkg-deb -e "$deb" "$control"
  dpkg-deb -x "$deb" "$scratch/pkg"
  root="$scratch/appdata/trq_corva"
  # postinst runs the packaged tool found in PATH, on configure only.
  mkdir -p "$scratch/appdata"
  env -i PATH="$scratch/pkg/usr/bin:/usr/bin:/bin" TRQ_APPDATADIR="$scratch/appdata" \
    "$control/postinst" abort-upgrade 4.30.0 || fail "postinst abort-upgrade exited with $?"
  [ -e "$root" ] && fail "postinst abort-upgrade ran the tool"
  env -i PATH="$scratch/pkg/usr/bin:/usr/bin:/bin" TRQ_APPDATADIR="$scratch/appdata" \
    "$control/postinst" configure || fail "postinst configure exited with $?"
  [ -d "$root/common" ] || fail "postinst configure left no $root/common"
  [ -e "$root/hearthkeep" ] && fail "postinst configure left the tool's own subtree"
  [ "$(stat -c %a "$root")" = 777 ] || fail "the data root has mode $(stat -c %a "$root")"
  # Removing and purging keep the data root and the users' data in it.
  echo "a user's data" >"$root/common/data.txt"
  local action
  for action in remove purge; do
    env -i PATH=/usr/bin:/bin "$control/postrm" "$action" 2>/dev/null ||
      fail "postrm $action exited with $?"
    [ -f "$root/common/data.txt" ] || fail "postrm $action deleted the users' data"
  done
}

package_manpage() {
  command -v man >/dev/null || skip "man is missing (scripts/install-deps.sh)"
  local deb page rendered variable section
  deb_of hearthkeep || return
  dpkg-deb -x "$deb" "$scratch/root"
  page="$scratch/root/usr/share/man/man8/hearthkeep.8.gz"
  [ -f "$page" ] || { fail "no manual page in the package"; return; }
  rendered="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/warnings")" ||
    fail "man -l exited with $?"
  [ -s "$scratch/warnings" ] && fail "man -l warns: $(cat "$scratch/warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" FILES NOTES; do
    grep -qx "$section" <<<"$rendered" || fail "the manual page has no section $section"
  done
  # Every variable that README's table names is in the manual page too.
  for variable in $(sed -n 's/^| `\([A-Z_]*\)`.*/\1/p' "$source_dir/README.md"); do
    grep -qw "$variable" <<<"$rendered" || fail "the manual page does not name $variable"
  done
}

package_lintian() {
  command -v lintian >/dev/null || skip "lintian is missing (scripts/install-deps.sh)"
  local name deb report
  for name in hearthkeep libosservices-dev; do
    deb_of "$name" || continue
    report="$(lintian --allow-root "$deb" 2>&1)"
    [ -n "$report" ] && echo "$report"
    grep -q '^E:' <<<"$report" && fail "lintian reports errors for ${deb##*/}"
  done
}

case "$group" in
prepare-install) prepare_install ;;
prepare-package) prepare_package ;;
tree) check_tree ;;
consumer-cmake) consumer_cmake "$cxx" ;;
consumer-cmake-other)
  [ -n "$other_cxx" ] || skip "no other compiler on this machine"
  consumer_cmake "$other_cxx"
  ;;
consumer-pkgconfig) consumer_pkgconfig ;;
package-contents) package_contents ;;
package-scripts) package_scripts ;;
package-manpage) package_manpage ;;
package-lintian) package_lintian ;;
*)
  echo "unknown group: $group"
  exit 2
  ;;
esac

verdict "PASSED: $group"
