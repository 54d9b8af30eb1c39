# Background jobs of the test command (sourced by scripts/test.sh): work
# that runs while the tests of a tree run in the foreground, in named slots,
# each at a priority of its own. "builds" holds the next trees' builds at
# the lowest nice level; "check" the clang check under the kernel's idle
# policy (SCHED_IDLE), below even those builds. A test gets the cores
# whenever it wants them; the time its tests spend waiting (on sockets, the
# fake printer's pace, child processes) goes to the next tree's compiles,
# and what those leave idle to the clang check, which nothing waits for.
# Each job's output is kept in a file and printed whole once it has
# finished.

declare -A background_pid=() background_log=()

# in_background SLOT PRIORITY-COMMAND... -- COMMAND...: runs COMMAND in a
# subshell whose priority PRIORITY-COMMAND, given the subshell's PID as its
# last word, has set first (a priority that cannot be set fails the job, it
# does not run at the normal one). One job a slot at a time.
in_background() {
  local slot=$1 priority=()
  shift
  while [[ $1 != -- ]]; do priority+=("$1"); shift; done
  shift
  if [[ -n ${background_pid[$slot]:-} ]]; then
    echo "background: slot $slot is taken" >&2
    return 2
  fi
  background_log[$slot]=$(mktemp /tmp/kx-build.XXXXXX)
  # A process group of its own (job control for this one job), so that the
  # run, when it stops early, ends the job and all its processes.
  set -m
  ("${priority[@]}" "$BASHPID" >/dev/null && "$@") >"${background_log[$slot]}" 2>&1 &
  background_pid[$slot]=$!
  set +m
}
build_in_background() { # BUILD-COMMAND...
  in_background builds renice -n 19 -p -- "$@"
}
check_in_background() { # COMMAND...
  in_background check chrt --idle -a -p 0 -- "$@"
}

# wait_for_background SLOT: waits for the slot's job, prints its output and
# returns its status.
wait_for_background() {
  local status=0
  wait "${background_pid[$1]}" || status=$?
  cat "${background_log[$1]}"
  rm -f "${background_log[$1]}"
  unset "background_pid[$1]" "background_log[$1]"
  return "$status"
}

# stop_background: ends every job still running, with all its processes
# (for the run's exit trap).
stop_background() {
  local slot
  for slot in "${!background_pid[@]}"; do
    kill -- -"${background_pid[$slot]}" 2>/dev/null || true
    rm -f "${background_log[$slot]}"
  done
}
