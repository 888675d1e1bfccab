#!/usr/bin/env bash
# The user-facing scripts on a fresh clone, without building or installing anything: the scripts
# they need are copied into an empty folder with no build/ in it, the installer is a stub, and
# cmake and the benchmark's tools are stubs on the PATH; the installer and cmake record how they
# were called.
#   check_scripts.sh run     scripts/run.sh installs, builds only the program and then starts it
#   check_scripts.sh bench   bench/run.sh installs first, keeps its build log on a fresh clone, and
#                            shows it when the build fails; an install that fails ends it, named
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
clone=$(mktemp -d /tmp/zol-scripts-XXXXXX)
trap 'rm -rf "$clone"' EXIT
mkdir -p "$clone/scripts" "$clone/bench" "$clone/stubs"
cp "$source_root/scripts/run.sh" "$source_root/scripts/build.sh" "$clone/scripts/"
cp "$source_root/bench/run.sh" "$source_root/bench/common.sh" "$clone/bench/"
calls=$clone/cmake-calls
cat >"$clone/scripts/install-deps.sh" <<STUB
#!/bin/sh
echo install-deps >>"$calls"
[ -z "\${STUB_INSTALL_FAILS:-}" ] || { echo "stub install-deps: \$STUB_INSTALL_FAILS" >&2; exit 1; }
exit 0
STUB
cat >"$clone/stubs/cmake" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$calls"
[ -n "\${STUB_CMAKE_FAILS:-}" ] && { echo "stub cmake: \$STUB_CMAKE_FAILS" >&2; exit 1; }
if [ "\$1" = --build ]; then
  mkdir -p "\$2"
  printf '#!/bin/sh\necho "pellum started \$*"\n' >"\$2/pellum"
  chmod +x "\$2/pellum"
fi
exit 0
STUB
for tool in wrk nginx curl gzip taskset gcc; do printf '#!/bin/sh\nexit 0\n' >"$clone/stubs/$tool"; done
chmod +x "$clone"/stubs/* "$clone"/scripts/*.sh "$clone"/bench/*.sh
export PATH=$clone/stubs:$PATH

fail() {
  echo "FAILED: $*" >&2
  [ -f "$calls" ] && { echo "cmake was called with:" >&2; cat "$calls" >&2; }
  exit 1
}

case ${1:-} in
run)
  out=$("$clone/scripts/run.sh" /port=0) || fail "scripts/run.sh ended with $?"
  [ "$out" = "pellum started /port=0" ] || fail "the program did not start with its arguments: $out"
  [ "$(head -n 1 "$calls")" = install-deps ] || fail "not installed first"
  grep -q -- "-S $clone -B $clone/build/release -DCMAKE_BUILD_TYPE=Release" "$calls" ||
    fail "no Release tree configured"
  builds=$(grep -c -- "^--build " "$calls")
  [ "$builds" -eq 1 ] || fail "$builds builds"
  grep -q -- "^--build $clone/build/release .*--target pellum\$" "$calls" || fail "not only the program built"
  ;;
bench)
  [ ! -e "$clone/build" ] || fail "the clone is not fresh"
  status=0
  err=$(STUB_CMAKE_FAILS="no compiler here" "$clone/bench/run.sh" --quick 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "bench/run.sh ended with $status: $err"
  grep -q "stub cmake: no compiler here" "$clone/build/bench-build.log" || fail "no build log: $err"
  [[ $err == *"stub cmake: no compiler here"* ]] || fail "the build's failure was not shown: $err"
  [[ $err != *"No such file"* ]] || fail "$err"
  [ "$(head -n 1 "$calls")" = install-deps ] || fail "not installed first"
  # An install that fails ends the run before anything is built, and the run names where it stopped.
  rm -rf "$clone/build" "$calls"
  status=0
  err=$(STUB_INSTALL_FAILS="no archive here" "$clone/bench/run.sh" --quick 2>&1 >/dev/null) || status=$?
  [ "$status" -eq 1 ] || fail "bench/run.sh ended with $status after a failed install: $err"
  [[ $err == *"stub install-deps: no archive here"* ]] || fail "the install's failure was not shown: $err"
  [[ $err == *"bench/run.sh: stopped at line "*"install-deps.sh"* ]] || fail "the stop was not named: $err"
  [ "$(cat "$calls")" = install-deps ] || fail "went on after a failed install: $(cat "$calls")"
  ;;
*)
  echo "usage: check_scripts.sh run|bench" >&2
  exit 2
  ;;
esac
echo "passed: $1"
