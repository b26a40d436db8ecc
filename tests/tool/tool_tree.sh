#!/usr/bin/env bash
# Runs the built tool as a whole, each run in a clean environment with a data folder of its own
# (TRQ_APPDATADIR), and checks the tree it leaves there: entries, modes and access lists; and
# what it says on standard error: one line for each failure, nothing when all went well.
#
# Usage: tool_tree.sh <tool> <group>
#   layout        the default tree, its rights for an unprivileged user, a second run, a run by
#                 that user, a caller's hand-over text, missing parents of the data folder,
#                 content that was there before
#   brand         the brand argument, TRQ_COMPANYNAMESHORT, an empty argument, refused names,
#                 the longest brand
#   symlink       a planted link as the root or as the tool's own subtree
#   debug         TRQ_DEBUG and TRQ_OSCFGDIR: where the configuration report goes
#   override      the override profile beside the program, and the profile TRQ_OVERRIDEINI names;
#                 a root or writable base there that is refused
#   datafolder    a data folder or a base in front of it that is refused, the longest data folder
#   unprivileged  a user who may not write the data folder
#   log           the messages of a refused brand and of a user without rights reach a log
#   attack        uid 65534 plants links and hard links where root's run will write: under the
#                 log's next names, in place of the subtree and the root, and a file as the root
# Exit code 0 when every check held, 1 when one failed, 77 (skipped) without root, the acl tools,
# access lists on the scratch file system or setpriv.
set -uo pipefail

tool="${1:?usage: tool_tree.sh <tool> <group>}"
group="${2:?usage: tool_tree.sh <tool> <group>}"
nobody=65534
# shellcheck source=../checks.sh
. "$(dirname "$0")/../checks.sh"

[ "$(id -u)" -eq 0 ] || skip "the tool prepares a machine-wide root: run as root"
command -v getfacl >/dev/null && command -v setfacl >/dev/null ||
  skip "getfacl and setfacl are missing (Debian package acl, scripts/install-deps.sh)"
command -v setpriv >/dev/null || skip "setpriv is missing"

umask 022
work="$(mktemp -d "${TMPDIR:-/tmp}/hktool.XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
mkdir "$work/probe"
setfacl -d -m u::rwx,g::rwx,o::rwx "$work/probe" 2>/dev/null ||
  skip "the file system of $work has no access lists"

# The tool, copied where every user may run it.
mkdir "$work/bin"
cp "$tool" "$work/bin/hearthkeep"
chmod 0755 "$work/bin/hearthkeep"
tool="$work/bin/hearthkeep"

# A working directory and a temporary directory (the log's fallback) of the run's own.
cwd="$work/cwd"
tmp="$work/tmp"
mkdir "$cwd" "$tmp"
chmod 0777 "$tmp"

# hk <label> [VAR=value ...] <program> [arguments ...]: runs in a clean environment with the
# working directory and temporary directory above, its standard error kept in $work/stderr; a
# run that hangs or exits with anything but 0 is a failure.
hk() {
  local label="$1"
  shift
  local rc=0
  (cd "$cwd" && timeout 120 env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR="$tmp" "$@") \
    2>"$work/stderr" || rc=$?
  [ "$rc" -eq 0 ] || fail "$label: exit code $rc"
}

# expect_stderr <label> [line ...]: the last run's standard error is exactly these lines; without
# lines it is empty.
expect_stderr() {
  local label="$1"
  shift
  if [ "$(cat "$work/stderr")" = "$(printf '%s\n' "$@")" ] &&
    [ "$(wc -l <"$work/stderr")" -eq "$#" ]; then
    return 0
  fi
  fail "$label: standard error is"
  sed 's/^/    /' "$work/stderr"
  echo "  expected"
  [ "$#" -eq 0 ] || printf '    %s\n' "$@"
}

# How a run refuses a data folder, or a base or root in front of it, that is not an absolute
# path in its plain form.
refused_base="refused, not an absolute path without . or .. steps:"

# One line per entry below $1: relative path, type, mode, and for a directory its access lists.
state() {
  local root="$1" path type mode
  [ -d "$root" ] || return 0
  find "$root" -mindepth 1 -printf '%P %y %m\n' | LC_ALL=C sort | while read -r path type mode; do
    if [ "$type" = d ]; then
      echo "$path $type $mode $(acl_of "$root/$path")"
    else
      echo "$path $type $mode"
    fi
  done
}

# The tree the tool leaves for brand $1 (default trq_corva).
expected_tree() {
  local brand="${1:-trq_corva}"
  printf '%s d 777 %s\n%s/common d 777 %s\n' "$brand" "$full_acl" "$brand" "$full_acl"
}

# expect_tree <label> <data folder> [brand]: the tree is exactly the tool's.
expect_tree() {
  local actual
  actual="$(state "$2")"
  if [ "$actual" != "$(expected_tree "${3:-}")" ]; then
    fail "$1: tree below $2 is"
    echo "${actual:-(empty)}" | sed 's/^/    /'
    echo "  expected"
    expected_tree "${3:-}" | sed 's/^/    /'
  fi
}

# expect_same <label> <before> <after>
expect_same() {
  if [ "$2" != "$3" ]; then
    fail "$1 changed:"
    diff <(echo "$2") <(echo "$3") | sed 's/^/    /'
  fi
}

# Directory <dir> is not open to everyone and carries no default list.
expect_plain_dir() {
  local mode
  [ -d "$2" ] || {
    fail "$1: $2 is missing"
    return
  }
  mode="$(stat -c '%a' "$2")"
  case "$mode" in
    *[2367]) fail "$1: $2 is writable by everyone ($mode)" ;;
  esac
  if acl_of "$2" | grep -q default:; then
    fail "$1: $2 got a default access list: $(acl_of "$2")"
  fi
}

# A fresh data folder in a directory of its own, not yet created when $1 is "missing".
appdata() {
  local dir
  dir="$(mktemp -d "$work/run.XXXXXX")"
  chmod 0755 "$dir"
  [ "${1:-}" = missing ] || mkdir "$dir/app"
  echo "$dir/app"
}

as_nobody() {
  timeout 120 setpriv --reuid=$nobody --regid=$nobody --clear-groups "$@"
}

group_layout() {
  local t before
  t="$(appdata)"
  hk "first run" TRQ_APPDATADIR="$t" "$tool"
  expect_tree "first run" "$t"
  expect_stderr "first run"
  [ -z "$(ls -A "$tmp")" ] || fail "first run: the log went to the temporary directory: $(ls -A "$tmp")"
  [ -z "$(ls -A "$cwd")" ] || fail "first run: files in the working directory: $(ls -A "$cwd")"
  rm -rf "${tmp:?}"/*

  # Another user, even with a closed umask, creates and deletes below the root and common; what
  # it creates in common is open to everyone through the inherited default list.
  local dir
  for dir in "$t/trq_corva" "$t/trq_corva/common"; do
    as_nobody sh -c 'umask 077 && touch "$1/f" && mkdir "$1/d" && stat -c %a "$1/f" "$1/d"' \
      sh "$dir" >"$work/modes" 2>&1 || fail "uid $nobody can not create in $dir: $(cat "$work/modes")"
    if [ "$dir" = "$t/trq_corva/common" ] && [ "$(paste -sd' ' "$work/modes")" != "666 777" ]; then
      fail "what uid $nobody creates in common is not open to everyone: $(paste -sd' ' "$work/modes")"
    fi
    as_nobody sh -c 'rm "$1/f" && rmdir "$1/d"' sh "$dir" ||
      fail "uid $nobody can not delete in $dir"
  done
  expect_tree "after the other user" "$t"

  before="$(state "$t")"
  hk "second run" TRQ_APPDATADIR="$t" "$tool"
  expect_same "second run: the tree" "$before" "$(state "$t")"
  local rc=0
  as_nobody env -i PATH=/usr/bin:/bin TMPDIR="$tmp" TRQ_APPDATADIR="$t" "$tool" || rc=$?
  [ "$rc" -eq 0 ] || fail "run by uid $nobody: exit code $rc"
  expect_same "run by uid $nobody: the tree" "$before" "$(state "$t")"
  rm -rf "${tmp:?}"/*

  # A caller's hand-over text names another root; the tool begins its own chain and keeps to
  # its data folder.
  local elsewhere
  t="$(appdata)"
  elsewhere="$(dirname "$t")/elsewhere"
  mkdir "$elsewhere"
  local text=$'<arguments>\n\t<rootpath>'"$elsewhere"$'</rootpath>\n\t<logpath>'"$elsewhere"
  text+=$'</logpath>\n\t<loglevel>0</loglevel>\n\t<callersuniquename>caller</callersuniquename>'
  text+=$'\n\t<frominterfaceopen>false</frominterfaceopen>\n</arguments>'
  hk "hand-over" TRQ_APPDATADIR="$t" TRQ_OSSERVICESARGUMENTS="$text" "$tool"
  expect_tree "hand-over" "$t"
  [ -z "$(ls -A "$elsewhere")" ] || fail "hand-over: created in the caller's root: $(ls -A "$elsewhere")"

  # Missing parents of the data folder get default rights; only the root gets full rights.
  t="$(appdata missing)/a/b"
  hk "missing parents" TRQ_APPDATADIR="$t" "$tool"
  expect_tree "missing parents" "$t"
  expect_plain_dir "missing parents" "$(dirname "$t")"
  expect_plain_dir "missing parents" "$t"

  # What the root held before stays as it was; the root itself gets its rights.
  t="$(appdata)"
  mkdir -p "$t/trq_corva/other" "$t/trq_corva/common"
  chmod 0700 "$t/trq_corva"
  echo keep >"$t/trq_corva/keep.txt"
  chmod 0640 "$t/trq_corva/keep.txt"
  echo keep >"$t/trq_corva/other/x"
  echo keep >"$t/trq_corva/common/y.txt"
  before="$(state "$t" | grep -v '^trq_corva d ')"
  hk "content before" TRQ_APPDATADIR="$t" "$tool"
  expect_same "content before: the root's content" "$before" "$(state "$t" | grep -v '^trq_corva d ')"
  [ "$(state "$t" | grep '^trq_corva d ')" = "trq_corva d 777 $full_acl" ] ||
    fail "content before: the existing root did not get its rights: $(state "$t" | grep '^trq_corva d ')"
  [ "$(cat "$t/trq_corva/keep.txt")" = keep ] || fail "content before: keep.txt changed"
}

group_brand() {
  local t
  # label | argument (or "-" for none) | TRQ_COMPANYNAMESHORT (or "-") | expected brand
  # label | arguments (- for none, <empty> for one empty argument) | TRQ_COMPANYNAMESHORT (- for
  # unset) | the root's name
  local rows=(
    "argument|brandx|-|brandx"
    "further arguments ignored|brandx ignored|-|brandx"
    "variable|-|envbrand|envbrand"
    "argument before variable|argbrand|envbrand|argbrand"
    "empty argument|<empty>|-|trq_corva"
  )
  local row label arg env brand args
  for row in "${rows[@]}"; do
    IFS='|' read -r label arg env brand <<<"$row"
    t="$(appdata)"
    case "$arg" in
      -) args=() ;;
      "<empty>") args=("") ;;
      *) read -ra args <<<"$arg" ;;
    esac
    if [ "$env" = "-" ]; then
      hk "$label" TRQ_APPDATADIR="$t" "$tool" "${args[@]}"
    else
      hk "$label" TRQ_APPDATADIR="$t" TRQ_COMPANYNAMESHORT="$env" "$tool" "${args[@]}"
    fi
    expect_tree "$label" "$t" "$brand"
    expect_stderr "$label"
  done

  # Names that are not one plain path component (a wildcard makes a pattern of it) are refused:
  # the default root is used, and nothing is created or opened up outside the data folder.
  local long
  long="$(printf 'x%.0s' $(seq 300))"
  local refused=(".." "." "a/b" "a\\b" "a:b" "/abs" $'a\tb' $'a\nb' $'a\x7fb' "a*b" "a?b" "$long")
  local name parent how
  for name in "${refused[@]}"; do
    for how in argument variable; do
      label="refused $how <$(printf '%q' "$name" | cut -c1-20)>"
      t="$(appdata)"
      parent="$(dirname "$t")"
      if [ "$how" = argument ]; then
        hk "$label" TRQ_APPDATADIR="$t" "$tool" "$name"
      else
        hk "$label" TRQ_APPDATADIR="$t" TRQ_COMPANYNAMESHORT="$name" "$tool"
      fi
      expect_tree "$label" "$t"
      [ "$(ls -A "$parent")" = app ] || fail "$label: created beside the data folder: $(ls -A "$parent")"
      expect_plain_dir "$label" "$parent"
      if [ "$name" = "$long" ]; then
        expect_stderr "$label" "hearthkeep: brand refused, too long: more than 259 bytes"
      else
        # A control character shows as '?', so the line stays one line.
        expect_stderr "$label" "hearthkeep: brand refused, not a plain name: <${name//[[:cntrl:]]/?}>"
      fi
    done
  done

  # The data root, <data folder>/<brand>, may have 200 bytes: its longest path, the log file
  # <root>/hearthkeep/hearthkeep/log.<17 digits>/hearthkeep.log, then has 259. A brand one byte
  # longer is refused for the default.
  local size
  for size in 200 201; do
    t="$(appdata)"
    name="$(printf 'b%.0s' $(seq $((size - ${#t} - 1))))"
    label="data root of $size bytes"
    hk "$label" TRQ_APPDATADIR="$t" "$tool" "$name"
    if [ "$size" -eq 200 ]; then
      expect_tree "$label" "$t" "$name"
      expect_stderr "$label"
    else
      expect_tree "$label" "$t"
      expect_stderr "$label" "hearthkeep: brand refused, too long for the data root: <$name>"
    fi
  done
}

# A directory as the tool could change it: its entries, its mode and owner, its access lists.
snapshot() {
  state "$1"
  stat -c '%a %U' "$1"
  acl_of "$1"
}

group_symlink() {
  local t target before
  # The root is a link to another directory: nothing in or on that directory changes.
  t="$(appdata)"
  target="$(dirname "$t")/target"
  mkdir "$target"
  echo keep >"$target/keep.txt"
  ln -s "$target" "$t/trq_corva"
  before="$(snapshot "$target")"
  hk "root is a link" TRQ_APPDATADIR="$t" "$tool"
  expect_same "root is a link: the link's target" "$before" "$(snapshot "$target")"

  # The tool's own subtree is a link to an outside directory: the root is prepared, and the
  # outside directory keeps its content and gets nothing new.
  t="$(appdata)"
  target="$(dirname "$t")/outside"
  mkdir -p "$target/hearthkeep" "$t/trq_corva"
  echo keep >"$target/keep.txt"
  echo keep >"$target/hearthkeep/keep.txt"
  ln -s "$target" "$t/trq_corva/hearthkeep"
  before="$(snapshot "$target")"
  hk "subtree is a link" TRQ_APPDATADIR="$t" "$tool"
  expect_same "subtree is a link: the outside directory" "$before" "$(snapshot "$target")"
  [ "$(state "$t" | grep -E '^trq_corva(/common)? d ')" = "$(expected_tree)" ] ||
    fail "subtree is a link: the root was not prepared: $(state "$t")"
}

group_debug() {
  local t value marker
  marker="$work/marker"
  touch "$marker"
  sleep 1
  for value in "" 1; do
    t="$(appdata)"
    hk "TRQ_DEBUG=<$value>" TRQ_APPDATADIR="$t" TRQ_DEBUG="$value" "$tool"
    expect_tree "TRQ_DEBUG=<$value>" "$t"
    [ -z "$(find "$t" "$cwd" -name 'trqoscfg*')" ] ||
      fail "TRQ_DEBUG=<$value>: report left behind: $(find "$t" "$cwd" -name 'trqoscfg*')"
    [ -z "$(find / -maxdepth 1 -name 'trqoscfg*' -newer "$marker")" ] ||
      fail "TRQ_DEBUG=<$value>: report written at /"
  done

  local dir reports
  t="$(appdata)"
  dir="$(dirname "$t")/reports"
  mkdir "$dir"
  hk "TRQ_OSCFGDIR" TRQ_APPDATADIR="$t" TRQ_DEBUG= TRQ_OSCFGDIR="$dir" "$tool"
  expect_tree "TRQ_OSCFGDIR" "$t"
  reports="$(ls -A "$dir")"
  if ! [[ "$reports" =~ ^trqoscfg_[0-9]{17}\.txt$ ]]; then
    fail "TRQ_OSCFGDIR: expected one report trqoscfg_<17 digits>.txt in $dir, found <$reports>"
  elif ! grep -aq "^m_szRootWriteableDirectory *= <$t/trq_corva>"$'\r'"\$" "$dir/$reports"; then
    fail "TRQ_OSCFGDIR: the report does not name the root $t/trq_corva"
  fi
  [ -z "$(find "$t" "$cwd" -name 'trqoscfg*')" ] || fail "TRQ_OSCFGDIR: report also elsewhere"
}

group_override() {
  local t bin r
  # An upper-case letter in the program's directory: the profile is found by its exact name.
  bin="$work/Bin"
  mkdir "$bin"
  cp "$tool" "$bin/hearthkeep"

  t="$(appdata)"
  r="$(dirname "$t")/over"
  printf '[main]\nroot=%s\n' "$r" >"$bin/hearthkeep_override.ini"
  hk "override profile" TRQ_APPDATADIR="$t" "$bin/hearthkeep"
  expect_tree "override profile" "$r$t"
  [ -z "$(ls -A "$t")" ] || fail "override profile: created in the data folder: $(ls -A "$t")"

  # A profile beside the program without a root: TRQ_OVERRIDEINI names the profile to read.
  t="$(appdata)"
  r="$(dirname "$t")/other"
  printf '[main]\nunrelated=1\n' >"$bin/hearthkeep_override.ini"
  printf '[main]\nroot=%s\n' "$r" >"$(dirname "$t")/named.ini"
  hk "TRQ_OVERRIDEINI" TRQ_APPDATADIR="$t" TRQ_OVERRIDEINI="$(dirname "$t")/named.ini" \
    "$bin/hearthkeep"
  expect_tree "TRQ_OVERRIDEINI" "$r$t"
  [ -z "$(ls -A "$t")" ] || fail "TRQ_OVERRIDEINI: created in the data folder: $(ls -A "$t")"
  expect_stderr "TRQ_OVERRIDEINI"

  # A root or writable base that is relative or steps out with "..": refused, and nothing is
  # created, neither there nor in the data folder.
  local key value label
  for key in root writeable; do
    for value in relative "$work/x/../beside"; do
      label="$key=$value"
      t="$(appdata)"
      printf '[main]\n%s=%s\n' "$key" "$value" >"$bin/hearthkeep_override.ini"
      hk "$label" TRQ_APPDATADIR="$t" "$bin/hearthkeep"
      [ -z "$(find "$t" "$cwd" "$work/beside" -mindepth 1 2>/dev/null)" ] ||
        fail "$label: created $(find "$t" "$cwd" "$work/beside" 2>/dev/null)"
      expect_stderr "$label" "hearthkeep: $key in $bin/hearthkeep_override.ini $refused_base <$value>"
    done
  done
}

group_datafolder() {
  # A data folder, or a base in front of it, that is relative or steps out with "..": refused,
  # never replaced by another folder, so nothing is created anywhere.
  local rows=(
    "TRQ_APPDATADIR|relative"
    "TRQ_APPDATADIR|@/../beside"
    "TRQ_SHGETFOLDERPATH|relative"
    "TRQ_SHGETFOLDERPATH|@/x/../../beside"
  )
  local row name value t parent
  for row in "${rows[@]}"; do
    IFS='|' read -r name value <<<"$row"
    t="$(appdata)"
    parent="$(dirname "$t")"
    value="${value//@/$t}"
    hk "$name=$value" TRQ_APPDATADIR="$t" "$name=$value" "$tool"
    [ -z "$(find "$t" "$cwd" -mindepth 1)" ] && [ "$(ls -A "$parent")" = app ] ||
      fail "$name=$value: created $(find "$parent" "$cwd" -mindepth 1 -printf '%P ')"
    expect_stderr "$name=$value" "hearthkeep: $name $refused_base <$value>"
  done

  # A data folder that leaves the default root's paths no room is refused too: with 190 bytes
  # the data root has 200, with 191 nothing is created, not even the folder's missing parents.
  local size base
  for size in 190 191; do
    base="$(appdata missing)"
    t="$base/$(printf 'd%.0s' $(seq $((size - ${#base} - 1))))"
    hk "data folder of $size bytes" TRQ_APPDATADIR="$t" "$tool"
    if [ "$size" -eq 190 ]; then
      expect_tree "data folder of $size bytes" "$t"
      expect_stderr "data folder of $size bytes"
    else
      [ -z "$(ls -A "$(dirname "$base")")" ] ||
        fail "data folder of $size bytes: created $(find "$(dirname "$base")" -mindepth 1)"
      expect_stderr "data folder of $size bytes" \
        "hearthkeep: data root too long for the paths below it: <$t/trq_corva>"
    fi
  done
}

group_unprivileged() {
  # A data folder the user may not write, and one whose parents are missing below such a folder:
  # the run ends with 0 in time and the folder stays empty.
  local base t rc
  for t in "" sub/deeper; do
    base="$(appdata)"
    t="$base${t:+/$t}"
    rc=0
    as_nobody env -i PATH=/usr/bin:/bin TMPDIR="$tmp" TRQ_APPDATADIR="$t" "$tool" \
      2>"$work/stderr" || rc=$?
    [ "$rc" -eq 0 ] || fail "uid $nobody with $t: exit code $rc"
    [ -z "$(ls -A "$base")" ] && [ "$(ls -A "$(dirname "$base")")" = app ] ||
      fail "uid $nobody with $t created: $(find "$(dirname "$base")" -mindepth 1 -printf '%P ')"
    expect_stderr "uid $nobody with $t" \
      "hearthkeep: data root could not be made, access denied: <$t/trq_corva>"
  done
}

group_log() {
  # A refused brand leaves its message in the log, also one refused as too long for the data
  # root; TRQ_LOGDIR keeps the log outside the subtree that the tool deletes.
  local t logs name
  for name in "a:b" "$(printf 'b%.0s' $(seq 200))"; do
    t="$(appdata)"
    logs="$(dirname "$t")/logs"
    mkdir "$logs"
    hk "refused brand" TRQ_APPDATADIR="$t" TRQ_LOGDIR="$logs" "$tool" "$name"
    grep -aqs "Brand refused.*<$name>" "$logs"/* ||
      fail "refused brand <${name:0:20}>: no message in the log: $(ls -A "$logs")"
  done

  # A user without rights: the log's own directory can not be made, so its failure goes to the
  # log that TRQ_LOGDIR names; without one, nowhere, and nothing is left in $TMPDIR either.
  t="$(appdata)"
  logs="$(dirname "$t")/logs-nobody"
  mkdir -m 0777 "$logs"
  as_nobody env -i PATH=/usr/bin:/bin TMPDIR="$tmp" TRQ_APPDATADIR="$t" TRQ_LOGDIR="$logs" \
    "$tool" 2>"$work/stderr" || fail "uid $nobody: exit code not 0"
  grep -aqs "Error creating" "$logs"/* ||
    fail "uid $nobody: no failure in the log of TRQ_LOGDIR: $(ls -A "$logs")"
  t="$(appdata)"
  as_nobody env -i PATH=/usr/bin:/bin TMPDIR="$tmp" TRQ_APPDATADIR="$t" "$tool" \
    2>"$work/stderr" || fail "uid $nobody: exit code not 0"
  [ ! -e "$tmp/hearthkeep.log" ] || fail "uid $nobody: a log in $tmp"
  # Without any log its user still learns what failed.
  expect_stderr "uid $nobody" "hearthkeep: data root could not be made, access denied: <$t/trq_corva>"
}

# plant_names <dir> <prefix> <suffix> <kind> <target>: as uid 65534, one entry under every name
# <prefix><UTC time to the millisecond><suffix> of the next five seconds: a symbolic link to the
# target ("link"), or a hard link of the target ("hard").
plant_names() {
  as_nobody /usr/bin/python3 - "$@" <<'PY' || fail "uid $nobody could not plant in $1"
import os, sys, time
directory, prefix, suffix, kind, target = sys.argv[1:6]
start = int(time.time() * 1000)
for ms in range(start, start + 5000):
    name = prefix + time.strftime("%Y%m%d%H%M%S", time.gmtime(ms // 1000)) + "%03d" % (ms % 1000)
    path = os.path.join(directory, name + suffix)
    if kind == "link":
        os.symlink(target, path)
    else:
        os.link(target, path)
PY
}

group_attack() {
  local t victim before
  [ -x /usr/bin/python3 ] || skip "python3 is missing (scripts/install-deps.sh)"
  victim="$work/victim"
  mkdir -m 0700 "$victim"
  echo root >"$victim/log.lock"
  echo root >"$victim/trqoscfg.txt"
  before="$(snapshot "$victim")"

  # Links to a root-only folder under each log directory name of the next seconds, in the tool's
  # own directory made ahead by another user: nothing is written, truncated or deleted there.
  t="$(appdata)"
  hk "attack: first run" TRQ_APPDATADIR="$t" "$tool"
  as_nobody mkdir -p "$t/trq_corva/hearthkeep/hearthkeep" || fail "uid $nobody can not plant"
  plant_names "$t/trq_corva/hearthkeep/hearthkeep" log. "" link "$victim"
  hk "attack: planted log directories" TRQ_APPDATADIR="$t" TRQ_DEBUG=1 "$tool"
  expect_same "attack: planted log directories: the root-only folder" "$before" \
    "$(snapshot "$victim")"

  # With the report asked for, a link in place of the subtree and of the root itself (its folder
  # open to every user): neither is written through.
  t="$(appdata)"
  hk "attack: first run" TRQ_APPDATADIR="$t" "$tool"
  as_nobody ln -s "$victim" "$t/trq_corva/hearthkeep"
  hk "attack: subtree is a link" TRQ_APPDATADIR="$t" TRQ_DEBUG=1 "$tool"
  expect_same "attack: subtree is a link: the root-only folder" "$before" "$(snapshot "$victim")"
  t="$(appdata)"
  chmod 0777 "$t"
  as_nobody ln -s "$victim" "$t/trq_corva"
  hk "attack: root is a link" TRQ_APPDATADIR="$t" TRQ_DEBUG=1 "$tool"
  expect_same "attack: root is a link: the root-only folder" "$before" "$(snapshot "$victim")"

  # Hard links of another user's file under the log's next names, in a TRQ_LOGDIR folder open to
  # all and in log directories made ahead below the root: the file gets nothing.
  local logs own
  logs="$work/logs-open"
  mkdir -m 0777 "$logs"
  own="$logs/own.txt"
  as_nobody sh -c 'echo mine >"$1"' sh "$own"
  plant_names "$logs" trq_ .log hard "$own"
  hk "attack: hard links in TRQ_LOGDIR" TRQ_APPDATADIR="$(appdata)" TRQ_LOGDIR="$logs" \
    TRQ_DEBUG=1 "$tool"
  [ "$(cat "$own")" = mine ] || fail "attack: hard links in TRQ_LOGDIR: the file got $(wc -c <"$own") bytes"
  t="$(appdata)"
  hk "attack: first run" TRQ_APPDATADIR="$t" "$tool"
  as_nobody /usr/bin/python3 - "$t/trq_corva" <<'PY' || fail "uid $nobody can not plant log directories"
import os, sys, time
root = sys.argv[1]
user = os.path.join(root, "hearthkeep", "hearthkeep")
os.makedirs(user)
own = os.path.join(root, "own.txt")
open(own, "w").write("mine\n")
start = int(time.time() * 1000)
for ms in range(start, start + 5000):
    name = "log." + time.strftime("%Y%m%d%H%M%S", time.gmtime(ms // 1000)) + "%03d" % (ms % 1000)
    os.mkdir(os.path.join(user, name))
    os.link(own, os.path.join(user, name, "hearthkeep.log"))
PY
  hk "attack: hard links below the root" TRQ_APPDATADIR="$t" TRQ_DEBUG=1 "$tool"
  [ "$(cat "$t/trq_corva/own.txt")" = mine ] ||
    fail "attack: hard links below the root: the file got $(wc -c <"$t/trq_corva/own.txt") bytes"

  # A data root that names a file: the file keeps its mode and gets no access list.
  t="$(appdata)"
  echo secret >"$t/state"
  chmod 0600 "$t/state"
  hk "attack: file as the root" TRQ_APPDATADIR="$t" "$tool" state
  [ "$(stat -c %a "$t/state")" = 600 ] || fail "attack: file as the root: mode $(stat -c %a "$t/state")"
  [ -z "$(getfacl -cps "$t/state" 2>/dev/null)" ] || fail "attack: file as the root got an access list"

  # The report holds the environment: only its owner may read it.
  local reports
  reports="$work/reports-open"
  mkdir -m 0777 "$reports"
  hk "attack: report" TRQ_APPDATADIR="$(appdata)" TRQ_DEBUG= TRQ_OSCFGDIR="$reports" "$tool"
  [ "$(stat -c %a "$reports"/trqoscfg_*.txt)" = 600 ] ||
    fail "attack: the report is readable by others: $(stat -c '%n %a' "$reports"/*)"
}

case "$group" in
  layout | brand | symlink | debug | override | datafolder | unprivileged | log | attack)
    "group_$group"
    ;;
  *)
    echo "unknown group $group"
    exit 2
    ;;
esac
verdict "all checks held"
