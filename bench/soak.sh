#!/usr/bin/env bash
# The soak's long form, to be run by hand: builds the optimised programs (pellum and the browser
# suites' program), then bench/soak.py sends them 1,000 sessions of simulated browsers (events,
# resizes, dialogs, forms, reloads, closed and abandoned windows) over several minutes on a clock
# ten times as fast, so that abandoned sessions time out during the run. It fails on an error
# answer, an error or exception in a log, pellum's resident memory drifting more than 5% over the
# second half (with the live sessions' share taken out; the test program's sessions differ too much
# in size, with the forms each opened, for that measure), or open files and threads that are not
# back at their start once every session is purged. The load runs on the first two cores, the
# programs on the others. The browsers pause up to 0.15 s between events, so that 1,000 sessions take about
# seven minutes: memory is judged well after the first sessions have timed out.
#   bench/soak.sh [seconds, default 480] [sessions, default 1000] [browsers, default 4] [soak.py options...]
set -euo pipefail
source "$(dirname "$0")/common.sh"
root=$bench_root
seconds=480 sessions=1000 browsers=4
# The leading numbers, as many as are given; the rest goes to soak.py.
for name in seconds sessions browsers; do
  [[ ${1:-} =~ ^[0-9]+$ ]] || break
  printf -v "$name" %s "$1"
  shift
done

bench_tools python3:python3 node:nodejs
build=${SOAK_BUILD:-$root/build/soak} # SOAK_BUILD names an existing Release tree
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOL_BENCH=OFF -DZOL_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target pellum zolbrowserapp >/dev/null
cores=$(nproc)
[ "$cores" -ge 4 ] || { echo "the soak wants 4 cores or more" >&2; exit 1; }
ZOLGUI_HOME=$root/web/ exec taskset -c 0-1 python3 "$root/bench/soak.py" --program "pellum=$build/pellum" \
  --program "browserapp=$build/tests/zolbrowserapp" --program-cores "2-$((cores - 1))" --seconds "$seconds" \
  --sessions "$sessions" --browsers "$browsers" --speed 10 --think 0.15 --rss-flat pellum "$@"
