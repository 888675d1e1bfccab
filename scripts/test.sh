#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, each where it finds the most:
#  1. every test (the test programs, the browser suites, the browser scripts' tests, the layering
#     checks) once, in a build under AddressSanitizer and UndefinedBehaviorSanitizer, which also
#     builds the benchmark programs so that they keep compiling (the benchmark scripts make their
#     own optimised build, build/bench, when they run), and the heap's tests without a sanitizer;
#  2. the tests of the locks, timers and sessions under ThreadSanitizer;
#  3. the fuzz targets (clang's libFuzzer), a fixed number of runs with a fixed seed each.
# Ends with CTest's summary of the sanitizer run. ZOL_TEST_LOG names a file that gets the time of
# each step.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || exit 1
jobs=$(nproc)
status=0
steps=${ZOL_TEST_LOG:-/dev/null}
started=$SECONDS
step() { # name: notes when it begins
  echo "$1 at $((SECONDS - started)) s" >>"$steps"
  echo "== $1"
}

step "sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
"$root/scripts/build.sh" "$root/build/asan" Debug -DZOL_SANITIZE=ON -DZOL_BENCH=ON || exit 1

step "ThreadSanitizer build (locks, timers, sessions)"
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DZOL_TSAN=ON -DZOL_BENCH=OFF >/dev/null &&
  cmake --build "$root/build/tsan" -j "$jobs" --target test_tsan || exit 1

step "ThreadSanitizer run"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build/tsan" -j "$jobs" --output-on-failure || status=1

# Runs each fuzz target of the fuzz build tree $1 (the list its configuring wrote) runs/divisor
# times with the seed, on a scratch corpus beside the seeds in the repository; prints a line a
# target and fails when one fails or the list is missing. The targets read no standard input, which
# is the list.
fuzz_targets() {
  local fuzz=$1 runs=$2 seed=$3 corpus target divisor n failed=0
  if [[ ! -s $fuzz/fuzz_targets.txt ]]; then
    echo "$fuzz/fuzz_targets.txt lists no fuzz target"
    return 1
  fi
  corpus=$(mktemp -d)
  mkdir -p "$corpus/reader" "$corpus/text"
  cp "$root"/src/app/*.dfm "$corpus/text/"
  mkdir -p "$corpus/css"
  cp "$root"/web/zol/css/*.css "$corpus/css/"
  while read -r target divisor; do
    mkdir -p "$corpus/$target"
    n=$((runs / divisor))
    # New inputs go to the scratch corpus; the seeds in the repository stay as they are.
    if "$fuzz/tests/fuzz/fuzz_$target" -runs="$n" -seed="$seed" -max_total_time=300 -artifact_prefix="$fuzz/" \
      "$corpus/$target" "$root/tests/fuzz/corpus/$target" >"$fuzz/fuzz_$target.log" 2>&1 </dev/null; then
      echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$fuzz/fuzz_$target.log"), no failure"
    else
      echo "fuzz_$target FAILED; the input is in $fuzz/, the log in $fuzz/fuzz_$target.log:"
      tail -40 "$fuzz/fuzz_$target.log"
      failed=1
    fi
  done <"$fuzz/fuzz_targets.txt"
  rm -rf "$corpus"
  return $failed
}

# A fixed seed and number of runs make the run repeatable, so a result never depends on luck;
# raise ZOL_FUZZ_RUNS (or change ZOL_FUZZ_SEED) for a longer hunt by hand.
runs=${ZOL_FUZZ_RUNS:-20000}
seed=${ZOL_FUZZ_SEED:-1}
step "fuzzing (libFuzzer, $runs runs per target, seed $seed)"
fuzz="$root/build/fuzz"
if CC=clang CXX=clang++ "$root/scripts/build.sh" "$fuzz" Debug -DZOL_SANITIZE=ON -DZOL_FUZZ=ON; then
  fuzz_targets "$fuzz" "$runs" "$seed" || status=1
else
  status=1
fi

step "sanitizer run (every test)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure || status=1
# CTest's summary stays the last lines.
echo "done at $((SECONDS - started)) s" >>"$steps"
exit $status
