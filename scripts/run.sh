#!/usr/bin/env bash
# Installs what is missing, builds the server in Release (only the program: the tests and the
# benchmarks are left to their own commands) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target pellum "$root/build/release" Release
exec "$root/build/release/pellum" "$@"
