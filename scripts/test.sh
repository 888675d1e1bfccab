#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first a plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrency tests (locks,
# timers, sessions) under ThreadSanitizer, then the fuzz targets (clang's libFuzzer) for a bounded
# time each. Ends with CTest's summary.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" || exit 1
jobs=$(nproc)
status=0

"$root/scripts/build.sh" "$root/build/test" Debug || exit 1
"$root/scripts/build.sh" "$root/build/asan" Debug -DZOL_SANITIZE=ON || exit 1
cmake -S "$root" -B "$root/build/tsan" -DCMAKE_BUILD_TYPE=Debug -DZOL_TSAN=ON >/dev/null &&
  cmake --build "$root/build/tsan" -j "$jobs" --target test_tsan || exit 1

echo "== sanitizer run (AddressSanitizer + UndefinedBehaviorSanitizer)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure || status=1

echo "== ThreadSanitizer run (locks, timers, sessions)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build/tsan" -j "$jobs" --output-on-failure || status=1

# A fixed seed and number of runs make the run repeatable, so a result never depends on luck;
# raise ZOL_FUZZ_RUNS (or change ZOL_FUZZ_SEED) for a longer hunt by hand.
runs=${ZOL_FUZZ_RUNS:-20000}
seed=${ZOL_FUZZ_SEED:-1}
echo "== fuzzing (libFuzzer, $runs runs per target, seed $seed)"
fuzz="$root/build/fuzz"
if CC=clang CXX=clang++ "$root/scripts/build.sh" "$fuzz" Debug -DZOL_SANITIZE=ON -DZOL_FUZZ=ON; then
  corpus=$(mktemp -d)
  mkdir -p "$corpus/reader" "$corpus/text"
  cp "$root"/src/app/*.dfm "$corpus/text/"
  for target in reader text bmp ico png jpeg gif; do
    mkdir -p "$corpus/$target"
    # New inputs go to the scratch corpus; the seeds in the repository stay as they are.
    if "$fuzz/tests/fuzz/fuzz_$target" -runs="$runs" -seed="$seed" -max_total_time=300 -artifact_prefix="$fuzz/" \
      "$corpus/$target" "$root/tests/fuzz/corpus/$target" >"$fuzz/fuzz_$target.log" 2>&1; then
      echo "fuzz_$target: $(grep -o 'Done [0-9]* runs' "$fuzz/fuzz_$target.log"), no failure"
    else
      echo "fuzz_$target FAILED; the input is in $fuzz/, the log in $fuzz/fuzz_$target.log:"
      tail -40 "$fuzz/fuzz_$target.log"
      status=1
    fi
  done
  rm -rf "$corpus"
else
  status=1
fi

echo "== plain run"
ctest --test-dir "$root/build/test" -j "$jobs" --output-on-failure || status=1
exit $status
