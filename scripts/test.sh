#!/usr/bin/env bash
# Sets everything up and runs every test once, in four trees: a normal
# build and one with AddressSanitizer and UndefinedBehaviorSanitizer, each
# with the whole suite, one with ThreadSanitizer that builds and runs the
# tests labelled "threads" (the raster thread, the ports, the tick thread and
# the library's hosts), and the fuzz tree (clang, libFuzzer), where every
# target runs for a bounded time; and the clang check of the normal tree
# (scripts/clang_check.py: every unit through clang's analyses, a dropped
# result and a lock misused or taken out of order as errors). No test is run
# a second time: one that fails now and then has found a fault. The include
# check comes first: an include that points up fails the run before
# anything is built, and so does a README table that lists a file twice,
# and a function of the folders the results check holds that returns a
# value without [[nodiscard]], or a result cast to void without its reason.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_layers.sh
scripts/check_readmes.sh
scripts/setup.sh
# After the setup, which installs python3.
python3 scripts/check_nodiscard.py

jobs=$(nproc)

# A new tree is generated for Ninja, which starts a target's compiles while
# the libraries it links are still being built (make waits for them); a
# tree made before with another generator keeps it.
generator() { # DIR
  if [[ ! -f $1/CMakeCache.txt ]]; then echo "-GNinja"; fi
}

# CPU time in seconds that the finished children of shell PID used (user and
# system, from the kernel's account of waited-for children).
cpu() { # PID
  local stat
  read -ra stat </proc/"$1"/stat
  echo $(((stat[15] + stat[16]) / $(getconf CLK_TCK)))
}

# build_tree NAME DIR TARGET "CMAKE-OPTIONS": configures DIR with the CMake
# options (words) and builds TARGET ("all", or LABEL_tests for the programs
# of one label); says how long each step took.
build_tree() {
  local name=$1 dir=$2 target=$3 options self=$BASHPID start=$SECONDS cpu0 cpu1
  read -ra options <<<"$4"
  cpu0=$(cpu "$self")
  echo "== $name: configure and build"
  cmake -S . -B "$dir" $(generator "$dir") "${options[@]}" >/dev/null
  local configured=$SECONDS
  cpu1=$(cpu "$self")
  cmake --build "$dir" -j "$jobs" --target "$target"
  echo "== $name: configure $((configured - start)) s, build $((SECONDS - configured)) s" \
       "(CPU $((cpu1 - cpu0)) s, $(($(cpu "$self") - cpu1)) s)"
}

# test_tree NAME DIR [CTEST-OPTION...]: runs the tests of DIR that the ctest
# options select.
test_tree() {
  local name=$1 dir=$2 self=$BASHPID start=$SECONDS cpu0
  shift 2
  cpu0=$(cpu "$self")
  echo "== $name: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
  echo "== $name: tests $((SECONDS - start)) s (CPU $(($(cpu "$self") - cpu0)) s)"
}

# Builds come in the background, at the lowest priority, while the tests of
# the tree before run in the foreground: a test gets the cores whenever it
# wants them, and the time its tests spend waiting (on sockets, the fake
# printer's pace, child processes) goes to the next tree's compiles. Each
# background build's output is printed whole once it has finished.
background_pid="" background_log=""
build_in_background() { # BUILD-COMMAND...
  background_log=$(mktemp /tmp/kx-build.XXXXXX)
  # A process group of its own (job control for this one job), so that the
  # run, when it stops early, ends the build and all its compiles.
  set -m
  (renice -n 19 -p "$BASHPID" >/dev/null && "$@") >"$background_log" 2>&1 &
  background_pid=$!
  set +m
}
wait_for_background() {
  local status=0
  wait "$background_pid" || status=$?
  cat "$background_log"
  rm -f "$background_log"
  background_pid=""
  return "$status"
}

# The fuzz tree (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer): every target for about 20 seconds, two at a
# time, from its seeds and regression inputs; the corpus grows in a
# temporary folder.
fuzz_seconds=${KX_FUZZ_SECONDS:-20}
fuzz_parallel=$((jobs >= 2 ? 2 : 1))
build_fuzz() {
  local self=$BASHPID start=$SECONDS cpu0
  cpu0=$(cpu "$self")
  scripts/fuzz.sh -b
  echo "== fuzz tree: build $((SECONDS - start)) s (CPU $(($(cpu "$self") - cpu0)) s)"
}
run_fuzz() {
  local self=$BASHPID start=$SECONDS cpu0
  cpu0=$(cpu "$self")
  scripts/fuzz.sh -t "$fuzz_seconds" -j "$fuzz_parallel"
  echo "== fuzz tree: run $((SECONDS - start)) s (CPU $(($(cpu "$self") - cpu0)) s)"
}

# The clang check of the normal tree's units (its compile database).
clang_check() {
  echo "== clang check of the normal tree"
  python3 scripts/clang_check.py -j "$jobs" build/release
}

# One PostgreSQL server for every tree, stopped whatever happens.
pgdir=$(mktemp -d /tmp/kx-postgres.XXXXXX)
# A build still running in the background when the run stops is ended too.
trap 'if [[ -n $background_pid ]]; then kill -- -"$background_pid" 2>/dev/null || true; fi
      scripts/postgres.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
eval "$(scripts/postgres.sh start "$pgdir")"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

start=$SECONDS
asan_name="AddressSanitizer + UndefinedBehaviorSanitizer build"
tsan_name="ThreadSanitizer build, tests labelled threads"
later_builds() {
  build_tree "$tsan_name" build/tsan threads_tests "-DKX_SANITIZE=thread"
  build_fuzz
}
# The normal tree builds the benchmark programs too (bench/), so that none
# breaks unseen; they are not run: scripts/bench.sh measures them.
build_tree "normal build" build/release all "-DKX_SANITIZE= -DKX_BENCH=ON"
build_in_background build_tree "$asan_name" build/asan all "-DKX_SANITIZE=address,undefined"
test_tree "normal build" build/release
wait_for_background
build_in_background later_builds
test_tree "$asan_name" build/asan
wait_for_background
# The clang check takes the cores the ThreadSanitizer tests leave idle.
build_in_background clang_check
test_tree "$tsan_name" build/tsan -L threads
run_fuzz
wait_for_background
echo "== all trees: $((SECONDS - start)) s (CPU $(cpu $$) s)"
