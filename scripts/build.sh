#!/usr/bin/env bash
# Configures and builds one build tree:
#   scripts/build.sh [--target <name>]... <dir> <build-type> [extra cmake args]
# Without --target every target of the tree is built; with it only the named ones and what they
# need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
dir=$1; type=$2; shift 2
jobs=$(nproc)
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
