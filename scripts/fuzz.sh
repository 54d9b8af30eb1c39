#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, the lock annotations checked as errors) and
# runs its targets.
#
#   scripts/fuzz.sh [-b] [-t SECONDS] [-j PARALLEL] [-k FOLDER] [TARGET...]
#
#   -b  build the targets and stop (the test command builds the tree while
#       another tree's tests run, and fuzzes later)
#   -t  how long each target runs (default 60)
#   -j  how many targets run at once (default 1)
#   -k  keep the corpora the runs grow in FOLDER/<target> (and start from
#       what is there); without it they grow in a temporary folder that is
#       removed afterwards, never in the source tree
#   TARGET  names from fuzz/targets.txt; all of them when none is given
#
# Each run starts from the target's seed corpus and regression inputs, so a
# finding that comes back fails at once. An input that crashes, leaks, runs
# past the time-out or the memory limit is kept in
# build/fuzz/findings/<target>/ and the script ends with status 1; fix the
# cause and move the input to fuzz/regressions/<target>/, where the replay
# tests of the other trees run it too.
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths throughout: a target may change its current folder.
root=$PWD

seconds=60
parallel=1
keep=""
build_only=""
while getopts "bt:j:k:" option; do
  case $option in
    b) build_only=1 ;;
    t) seconds=$OPTARG ;;
    j) parallel=$OPTARG ;;
    k) keep=$OPTARG ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

# Per input: 10 s and 2 GB at most; beyond either the input is a finding.
readonly timeout_s=10 rss_limit_mb=2048
tree=$root/build/fuzz
findings=$tree/findings

# name, max_len and dictionary of every target in the table.
declare -A max_len dictionary
all=()
while read -r name len dict _; do
  max_len[$name]=$len
  dictionary[$name]=$dict
  all+=("$name")
done < <(grep -E '^[a-z]' fuzz/targets.txt)

targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ -n ${max_len[$t]:-} ]] || { echo "fuzz: no target '$t' in fuzz/targets.txt" >&2; exit 2; }
done

scripts/setup.sh
echo "== fuzz tree (clang, libFuzzer)"
# A new tree is generated for Ninja (see scripts/test.sh); an older one keeps
# its generator.
generator=()
[[ -f $tree/CMakeCache.txt ]] || generator=(-GNinja)
build_start=$SECONDS
CC=clang CXX=clang++ cmake -S . -B "$tree" "${generator[@]}" -DKX_FUZZ=ON -DKX_THREAD_SAFETY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tree" -j "${KX_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
echo "== fuzz tree built: $((SECONDS - build_start)) s"
[[ -z $build_only ]] || exit 0

if [[ -n $keep ]]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d /tmp/kx-fuzz.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target for the time given; its log goes to $work/<target>.log.
run_target() {
  local t=$1 dict=()
  mkdir -p "$work/$t" "$findings/$t"
  [[ ${dictionary[$t]} == - ]] || dict=(-dict="$root/fuzz/dict/${dictionary[$t]}")
  local regressions=()
  [[ -d fuzz/regressions/$t ]] && regressions=("$root/fuzz/regressions/$t")
  if "$tree/fuzz/fuzz_$t" "$work/$t" "$root/fuzz/corpus/$t" "${regressions[@]}" "${dict[@]}" \
      -max_len="${max_len[$t]}" -timeout=$timeout_s -rss_limit_mb=$rss_limit_mb \
      -max_total_time="$seconds" -artifact_prefix="$findings/$t/" -print_final_stats=1 \
      >"$work/$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -E '^#[0-9]+.*DONE' "$work/$t.log" | tail -1)"
  else
    echo "fuzz: $t FOUND A FAULT; the input is in $findings/$t/:" >&2
    grep -vE '^#[0-9]+' "$work/$t.log" | tail -60 >&2
    return 1
  fi
}

echo "== fuzzing ${#targets[@]} targets, ${seconds} s each, $parallel at a time"
failed=()
running=()
names=()
for t in "${targets[@]}"; do
  run_target "$t" & running+=($!); names+=("$t")
  while ((${#running[@]} >= parallel)); do
    wait "${running[0]}" || failed+=("${names[0]}")
    running=("${running[@]:1}"); names=("${names[@]:1}")
  done
done
for i in "${!running[@]}"; do
  wait "${running[$i]}" || failed+=("${names[$i]}")
done

if ((${#failed[@]})); then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings"
