# Sourced by the shell checks (tests/tool, tests/install, scripts/system_install.sh):
#   skip <why>      ends the check with 77, which CTest counts as skipped
#   fail <what>     counts one failed check and goes on
#   verdict <text>  exits with 1 after any failed check, else prints the text
#   acl_of <path>   the access list and the default list of a directory on one line, never
#                   through a link; a mask granting everything is left out: without named
#                   entries it changes no right
#   full_acl        what the tool gives the data root: full rights for the owner, the group and
#                   everyone, in the access list and in the default list that entries inherit

skip() {
  echo "SKIPPED: $*"
  exit 77
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

verdict() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$*"
}

# shellcheck disable=SC2034
full_acl="user::rwx,group::rwx,other::rwx,default:user::rwx,default:group::rwx,default:other::rwx"

acl_of() {
  getfacl -c -p -P -n "$1" 2>/dev/null | grep -v -e '^$' -e '^mask::rwx$' -e '^default:mask::rwx$' |
    paste -sd, -
}
