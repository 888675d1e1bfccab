#!/usr/bin/env bash
# Container benchmark, to be run by hand: a form of 1,000 controls in 10 panels rendered through
# the containers' render-phase walks, then click events whose handler changes 100 of the controls.
# Prints the time and response size of the first render and of one event (mean).
#   bench/containers/run.sh [events, default 50]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
bench_build
"$bench_root/build/bench/bench/container_bench" "${1:-50}"
