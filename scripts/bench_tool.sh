#!/usr/bin/env bash
# Times the preparation of the shared data root four ways and prints ratios measured in the same
# run, then checks that all ways leave the same tree.
#
# Cases, each run in a clean environment (PATH, TMPDIR, TRQ_APPDATADIR only) with a fresh data
# folder of its own, and their repetitions shuffled into one sequence, so a slow spell of the
# shared machine falls on all of them alike:
# - tool:       the optimised hearthkeep (the bench preset, as scripts/bench.sh builds it);
# - tool+debug: the same with TRQ_DEBUG set (empty), which adds the configuration report;
# - shell:      one shell script doing the same work with the usual commands: mkdir -p, chmod
#               0777, setfacl -m and setfacl -d -m on the root, the common, user and log
#               directories, then rm -rf of the tool's own subtree;
# - tmpfiles:   systemd-tmpfiles --create with docs/hearthkeep.tmpfiles.conf, /var/lib replaced
#               by the data folder.
# Printed as in scripts/bench.sh: the median time of one case divided by the median of the
# other, in brackets the smallest and largest ratio of the k-th repetitions of both, and the goal
# with whether the MEDIAN meets it: tool vs shell <= 0.3, tool+debug vs shell <= 1.0, tool vs
# tmpfiles <= 0.5. Then the trees of the first repetition of tool, shell and tmpfiles are compared
# (relative entries, modes, access lists without owner and group): "same end state", or the
# difference and exit code 1. Last, where strace is installed, the system calls of one run of the
# tool on a data root that exists (strace -f -c) against the goal of 150, and how often it opened
# each /proc file (goal: once).
#
# Run it as root (the tool applies access lists as an installer does) and alone: it builds the
# bench preset and takes no lock itself, so wrap it in the build lock, e.g.
#   flock /tmp/hk-build.lock scripts/bench_tool.sh
# Files go below a directory of this run ($TMPDIR), removed at the end, also when interrupted.
#
# Usage: scripts/bench_tool.sh [-r repetitions]
#   -r  repetitions of every case, at least 5 (default 9, or $OS_BENCH_REPETITIONS)
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=bench_common.sh
. scripts/bench_common.sh
bench_options 9 "$@"
for program in setfacl getfacl systemd-tmpfiles; do
  if ! command -v "$program" >/dev/null; then
    echo "bench_tool.sh: $program is missing (scripts/install-deps.sh installs acl; systemd)" >&2
    exit 1
  fi
done

bench_run_dir osbench-tool
chmod 0755 "$run_dir"
bench_build --target hearthkeep

# The shell script's way: the root with its rights first, so the directories made below it
# inherit the default list, then the tool's subtree, which goes again at the end.
cat >"$run_dir/prepare.sh" <<'EOF'
#!/bin/sh
set -e
root="$TRQ_APPDATADIR/trq_corva"
mkdir -p "$root"
chmod 0777 "$root"
setfacl -m u::rwx,g::rwx,o::rwx "$root"
setfacl -d -m u::rwx,g::rwx,o::rwx "$root"
mkdir -p "$root/common" "$root/hearthkeep/common" "$root/hearthkeep/hearthkeep/log.$$"
rm -rf "$root/hearthkeep"
EOF
chmod 0755 "$run_dir/prepare.sh"

status=0
python3 - "$run_dir" "$repetitions" "$PWD/build/bench/hearthkeep" \
  "$PWD/docs/hearthkeep.tmpfiles.conf" <<'EOF' || status=$?
import difflib, os, random, statistics, subprocess, sys, time

run_dir, repetitions, tool, conf = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
template = open(conf).read()
cases = ["tool", "tool+debug", "shell", "tmpfiles"]
goals = {("tool", "shell"): 0.3, ("tool+debug", "shell"): 1.0, ("tool", "tmpfiles"): 0.5}

def command(case, appdata):
    env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "TMPDIR": run_dir, "TRQ_APPDATADIR": appdata}
    if case == "tool":
        return [tool], env
    if case == "tool+debug":
        env["TRQ_DEBUG"] = ""
        return [tool], env
    if case == "shell":
        return [os.path.join(run_dir, "prepare.sh")], env
    path = appdata + ".conf"
    with open(path, "w") as f:
        f.write(template.replace("/var/lib", appdata))
    return ["systemd-tmpfiles", "--create", path], env

order = [(case, k) for case in cases for k in range(repetitions)]
random.shuffle(order)
times, folders, failed = {c: {} for c in cases}, {}, False
for case, k in order:
    appdata = os.path.join(run_dir, "%s.%d" % (case.replace("+", "_"), k))
    os.mkdir(appdata, 0o755)
    argv, env = command(case, appdata)
    start = time.perf_counter()
    result = subprocess.run(argv, env=env, cwd=run_dir, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        print("%s run %d failed (%d): %s" % (case, k, result.returncode,
                                             result.stderr.decode(errors="replace").strip()))
        failed = True
    times[case][k] = elapsed
    folders[(case, k)] = appdata

print("== hearthkeep against its alternatives (%d repetitions, interleaved)" % repetitions)
for case in cases:
    print("%-24s %8.2f ms median" % (case, statistics.median(times[case].values()) * 1e3))
for (a, b), limit in goals.items():
    value = statistics.median(times[a].values()) / statistics.median(times[b].values())
    pairs = [times[a][k] / times[b][k] for k in times[a] if times[b].get(k, 0) > 0]
    print("%-24s %6.2f  [%.2f-%.2f]  goal <=%.2f: %s" % (
        "%s vs %s" % (a, b), value, min(pairs), max(pairs), limit,
        "met" if value <= limit else "NOT met"))

def end_state(appdata):
    """Entries with type and mode, then the access lists, all relative, without owners."""
    entries = subprocess.run(["find", ".", "-mindepth", "1", "-printf", "%P %y %m\n"],
                             cwd=appdata, capture_output=True, text=True).stdout
    acls = subprocess.run(["getfacl", "-R", "-P", "-p", "-n", "."], cwd=appdata,
                          capture_output=True, text=True).stdout
    acls = [l for l in acls.splitlines() if not l.startswith(("# owner:", "# group:"))]
    return sorted(entries.splitlines()) + ["--"] + acls

reference = end_state(folders[("tool", 0)])
for case in ["tmpfiles", "shell"]:
    other = end_state(folders[(case, 0)])
    if other == reference:
        print("tool vs %s: same end state" % case)
        continue
    failed = True
    print("tool vs %s: the end states differ" % case)
    for line in difflib.unified_diff(reference, other, "tool", case, lineterm="", n=1):
        print("    " + line)
sys.exit(1 if failed else 0)
EOF

if command -v strace >/dev/null; then
  appdata="$run_dir/strace/app"
  mkdir -p "$appdata"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR="$run_dir" TRQ_APPDATADIR="$appdata" \
    "$PWD/build/bench/hearthkeep"
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin TMPDIR="$run_dir" TRQ_APPDATADIR="$appdata" \
    strace -f -qq -o "$run_dir/strace.log" "$PWD/build/bench/hearthkeep"
  calls="$(grep -c . "$run_dir/strace.log")"
  printf '%-24s %6d  goal <=150: %s\n' "system calls of a run" "$calls" \
    "$([ "$calls" -le 150 ] && echo met || echo "NOT met")"
  for file in /proc/self/status /proc/cpuinfo /proc/meminfo; do
    printf '%-24s %6d  goal <=1\n' "opens of $file" "$(grep -c "\"$file\"" "$run_dir/strace.log")"
  done
fi
exit "$status"
