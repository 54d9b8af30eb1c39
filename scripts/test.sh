#!/usr/bin/env bash
# Sets everything up and runs every test once, in four trees: a normal
# build and one with AddressSanitizer and UndefinedBehaviorSanitizer, each
# with the whole suite, one with ThreadSanitizer that builds and runs the
# tests labelled "threads" (the raster thread, the ports, the tick thread and
# the library's hosts), and the fuzz tree (clang, libFuzzer), where every
# target runs for a bounded time. No test is run a second time: one that
# fails now and then has found a fault. The include check comes first: an
# include that points up fails the run before anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_layers.sh
scripts/setup.sh

jobs=$(nproc)

# A new tree is generated for Ninja, which starts a target's compiles while
# the libraries it links are still being built (make waits for them); a
# tree made before with another generator keeps it.
generator() { # DIR
  if [[ ! -f $1/CMakeCache.txt ]]; then echo "-GNinja"; fi
}

# CPU time in seconds that the finished children of this shell used (user and
# system, from the kernel's account of waited-for children).
cpu() {
  local stat
  read -ra stat </proc/$$/stat
  echo $(((stat[15] + stat[16]) / $(getconf CLK_TCK)))
}

# run_tree NAME DIR TARGET "CMAKE-OPTIONS" [CTEST-OPTION...]: configures DIR
# with the CMake options (words), builds TARGET ("all", or LABEL_tests for the
# programs of one label) and runs the tests the ctest options select; says
# how long it took, in all and by step.
run_tree() {
  local name=$1 dir=$2 target=$3 options
  read -ra options <<<"$4"
  shift 4
  local start=$SECONDS cpu0 cpu1 cpu2
  cpu0=$(cpu)
  echo "== $name"
  cmake -S . -B "$dir" $(generator "$dir") "${options[@]}" >/dev/null
  local configured=$SECONDS
  cpu1=$(cpu)
  cmake --build "$dir" -j "$jobs" --target "$target"
  local built=$SECONDS
  cpu2=$(cpu)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
  echo "== $name: $((SECONDS - start)) s (configure $((configured - start)) s," \
       "build $((built - configured)) s, tests $((SECONDS - built)) s;" \
       "CPU: configure $((cpu1 - cpu0)) s, build $((cpu2 - cpu1)) s, tests $(($(cpu) - cpu2)) s)"
}

# The fuzz tree (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer): every target for about 20 seconds, two at a
# time, from its seeds and regression inputs; the corpus grows in a
# temporary folder.
run_fuzz() {
  echo "== fuzz tree"
  local parallel=$((jobs >= 2 ? 2 : 1)) start=$SECONDS cpu0
  cpu0=$(cpu)
  scripts/fuzz.sh -t "${KX_FUZZ_SECONDS:-20}" -j "$parallel"
  echo "== fuzz tree: $((SECONDS - start)) s (CPU $(($(cpu) - cpu0)) s)"
}

# One PostgreSQL server for every tree, stopped whatever happens.
pgdir=$(mktemp -d /tmp/kx-postgres.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
eval "$(scripts/postgres.sh start "$pgdir")"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

start=$SECONDS
# The normal tree builds the benchmark programs too (bench/), so that none
# breaks unseen; they are not run: scripts/bench.sh measures them.
run_tree "normal build" build/release all "-DKX_SANITIZE= -DKX_BENCH=ON"
run_tree "AddressSanitizer + UndefinedBehaviorSanitizer build" build/asan all "-DKX_SANITIZE=address,undefined"
run_tree "ThreadSanitizer build, tests labelled threads" build/tsan threads_tests "-DKX_SANITIZE=thread" -L threads
run_fuzz
echo "== all trees: $((SECONDS - start)) s (CPU $(cpu) s)"
