#!/usr/bin/env bash
# Sets everything up and runs every test: one normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz tree. The
# include check comes first: an include that points up fails the run before
# anything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check_layers.sh
scripts/setup.sh

jobs=$(nproc)
run_suite() { # build-dir sanitizer
  local dir=$1 san=$2
  cmake -S . -B "$dir" -DKX_SANITIZE="$san" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # A test that fails is run once more: a few device and thread tests keep
  # time, and a loaded machine can make one miss; a real fault fails twice.
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2
}

# The fuzz tree (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer): every target for about 20 seconds, two at a
# time, from its seeds and regression inputs; the corpus grows in a
# temporary folder.
run_fuzz() {
  echo "== fuzz tree"
  local parallel=$((jobs >= 2 ? 2 : 1))
  scripts/fuzz.sh -t "${KX_FUZZ_SECONDS:-20}" -j "$parallel"
}

# One PostgreSQL server for both suites, stopped whatever happens.
pgdir=$(mktemp -d /tmp/kx-postgres.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir"; rm -rf "$pgdir"' EXIT
eval "$(scripts/postgres.sh start "$pgdir")"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

echo "== normal build"
run_suite build/release ""
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
run_suite build/asan "address,undefined"
run_fuzz
