#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first a plain build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the concurrency tests (locks,
# timers, sessions) under ThreadSanitizer. Ends with CTest's summary.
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
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" -j "$jobs" --output-on-failure || status=1

echo "== ThreadSanitizer run (locks, timers, sessions)"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build/tsan" -j "$jobs" --output-on-failure || status=1

echo "== plain run"
ctest --test-dir "$root/build/test" -j "$jobs" --output-on-failure || status=1
exit $status
