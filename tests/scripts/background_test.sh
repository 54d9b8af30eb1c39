#!/usr/bin/env bash
# The test command's background jobs (scripts/background.sh): each slot's
# job runs at its slot's priority, its output and status come back with the
# wait, two slots run side by side, a taken slot is refused, and stopping
# ends a job with every process it started.
set -euo pipefail
source "${1:?path of background.sh}"
work=$(mktemp -d)
trap 'stop_background; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The priority a job's own processes run at: a child of the job reports it.
# (The nice value from the kernel's own account, field 19 of its stat.)
report_priority() { sh -c 'echo "nice $(cut -d" " -f19 /proc/$$/stat) $(chrt -p $$ | head -n 1 | sed "s/.*: //")"'; }

# The idle policy leaves the nice value as the test command had it (the
# command may itself run niced); the builds go to the lowest level.
own_nice=$(cut -d" " -f19 /proc/$$/stat)

# slot | starter | what its job's processes report
cases=(
  'builds|build_in_background|nice 19 SCHED_OTHER'
  "check|check_in_background|nice $own_nice SCHED_IDLE"
)
for row in "${cases[@]}"; do
  IFS='|' read -r slot starter expected <<<"$row"
  "$starter" report_priority
  wait_for_background "$slot" >"$work/out"
  got=$(cat "$work/out")
  [[ $got == "$expected" ]] || fail "$slot: '$got', expected '$expected'"
done

# Both slots at once, each waited for on its own; a job's status and output
# come back whole, and a failing one fails the wait.
build_in_background sh -c 'echo built; exit 3'
check_in_background sh -c 'echo checked'
# (The waits write to a file: a command substitution's subshell could not
# wait for the test's own jobs.)
status=0
wait_for_background check >"$work/out" || status=$?
[[ $status == 0 && $(cat "$work/out") == checked ]] || fail "check slot: status $status, output '$(cat "$work/out")'"
status=0
wait_for_background builds >"$work/out" || status=$?
[[ $status == 3 && $(cat "$work/out") == built ]] || fail "builds slot: status $status, output '$(cat "$work/out")'"

# A slot holds one job at a time.
mkfifo "$work/hold"
build_in_background sh -c 'cat "$1" >/dev/null' sh "$work/hold"
if build_in_background true 2>/dev/null; then fail "a second job was started in a taken slot"; fi
echo >"$work/hold"
wait_for_background builds >/dev/null || fail "the held job failed"

# Stopping ends the job's whole process group: a grandchild too.
check_in_background sh -c 'sleep 600 & echo $! >"$1"; wait' sh "$work/grandchild"
for _ in $(seq 1000); do [[ -s $work/grandchild ]] && break; read -rt 0.01 <> <(:) || true; done
grandchild=$(cat "$work/grandchild")
stop_background
for _ in $(seq 1000); do kill -0 "$grandchild" 2>/dev/null || break; read -rt 0.01 <> <(:) || true; done
if kill -0 "$grandchild" 2>/dev/null; then fail "the job's grandchild outlived the stop"; fi

((failures == 0)) || exit 1
echo "background: every case passed"
