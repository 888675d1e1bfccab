#!/usr/bin/env bash
# Events per second of established sessions against nginx, to be run by hand: each wrk connection
# is one session made as a browser makes it (start page, first event), sending numbered clicks on
# the main form's button with its own id and cookie; the answers' status and shape are checked in
# a sample. Optionally many idle sessions are made first. nginx answers a file of the same size
# of 100 bytes over as many connections. Servers run on the cores of ZOL_BENCH_SERVER_CPUS, the load
# drivers on ZOL_BENCH_LOAD_CPUS (or ZOL_BENCH_DRIVER_CPUS; by default the first half of the cores
# and the other half); each pellum binary given runs in turn in the same run, so that builds
# compare side by side on a shared machine.
# With ZOL_BENCH_PERF=1 the context switches and futex calls of the server per event are counted
# (perf stat); with ZOL_BENCH_RECORD=<file> the server is profiled instead (perf record with DWARF call graphs, into
# <file>.<binary name>). Installs wrk, nginx, curl and python3 (Debian) when missing.
#   bench/sessions/events.sh [seconds, default 10] [connections, default 50] [idle sessions, default 0]
#                            [pellum binaries..., default the bench build's]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-10}
connections=${2:-50}
idle=${3:-0}
shift $(($# < 3 ? $# : 3))
binaries=("$@")
bench_cpus
load_cpus=${ZOL_BENCH_DRIVER_CPUS:-$load_cpus}
bench_pin=$server_cpus

bench_tools wrk:wrk nginx:nginx-light curl:curl python3:python3
bench_binaries binaries

bench_work events-bench
perf_pid=""
stop_perf() { [ -z "$perf_pid" ] || kill "$perf_pid" 2>/dev/null || true; }
bench_on_exit=stop_perf

# Runs wrk on the drivers' cores: prints "<requests/s> <requests> <bad answers>".
rps() { # url [extra wrk args]
  local url=$1; shift
  taskset -c "$load_cpus" wrk -t"$connections" -c"$connections" -d"${seconds}s" "$@" "$url" 2>/dev/null |
    awk '/^Requests\/sec:/{r=$2} / requests in /{n=$1} /Non-2xx/{bad+=$NF} /^bad answers:/{bad+=$3}
         END{printf "%.0f %d %d", r, n, bad}'
}

# The answer of a click on a button without a handler, as the sample checks it: empty.
expected=''
{
  cat <<'LUA'
local sessions = {}
for line in io.lines(os.getenv("ZOL_BENCH_SESSIONS")) do
  local id, cookie, button = line:match("^(%S+) (%S+) (%S+)$")
  sessions[#sessions + 1] = {id = id, cookie = cookie, button = button}
end
local threads = {}
local next_thread = 1
function setup(thread)
  local s = sessions[next_thread]
  thread:set("id", s.id)
  thread:set("cookie", s.cookie)
  thread:set("button", s.button)
  threads[#threads + 1] = thread
  next_thread = next_thread + 1
end
function init(args)
  seq = 1
  answers = 0
  bad = 0
end
function request()
  local path = string.format("/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=%s&Evt=click&_seq_=%x", id, button, seq)
  seq = seq + 1
  return wrk.format("GET", path, {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = cookie})
end
function response(status, headers, body)
  answers = answers + 1
  if answers % 16 == 1 and (status ~= 200 or body ~= os.getenv("ZOL_BENCH_EXPECTED")) then
    bad = bad + 1
  end
end
function done(summary, latency, requests)
  local total = 0
  for _, t in ipairs(threads) do total = total + t:get("bad") end
  io.write(string.format("bad answers: %d\n", total))
end
LUA
} >"$work/events.lua"

# One pellum binary: prints its figures on one line.
run_pellum() { # binary
  rm -rf "$work/pellum"
  # As a node, so that it takes more sessions than its default at once.
  bench_pellum "$work/pellum" "$1" "$work/pellum.out" /mode=node /node_id=1 \
    /max_sessions=$((idle + connections + 100))
  [ "$idle" -eq 0 ] || (cd "$root/bench/sessions" && taskset -c "$load_cpus" python3 sessions.py "$port" "$idle" 8 quiet)
  (cd "$root/bench/sessions" && python3 sessions.py "$port" "$connections" 8) >"$work/sessions.txt"
  if [ -n "${ZOL_BENCH_RECORD:-}" ]; then
    perf record -q -F 499 --call-graph dwarf,16384 -p "$pellum_pid" -o "$ZOL_BENCH_RECORD.$(basename "$1")" 2>/dev/null &
    perf_pid=$!
  elif [ "${ZOL_BENCH_PERF:-}" = 1 ]; then
    perf stat -x, -e context-switches,syscalls:sys_enter_futex -p "$pellum_pid" -o "$work/perf.txt" &
    perf_pid=$!
  fi
  local line
  line=$(ZOL_BENCH_SESSIONS=$work/sessions.txt ZOL_BENCH_EXPECTED=$expected \
    rps "http://127.0.0.1:$port/" -s "$work/events.lua")
  local per=""
  if [ -n "$perf_pid" ]; then
    kill -INT "$perf_pid"
    wait "$perf_pid" 2>/dev/null || true
    perf_pid=""
  fi
  if [ -f "$work/perf.txt" ]; then
    per=$(awk -F, -v n="$(cut -d' ' -f2 <<<"$line")" \
      '$3=="context-switches"{c=$1} $3 ~ /futex/{f=$1} END{printf "  %.2f context switches, %.2f futex calls per event", c/n, f/n}' \
      "$work/perf.txt")
    rm -f "$work/perf.txt"
  fi
  bench_stop_pellum
  echo "$line$per"
}

nginx_port=$(free_port)
bench_nginx_answer "$nginx_port" "$(head -c 100 /dev/zero | tr '\0' x)"

printf '%d connections, one session each, %d idle sessions, %d s per run; servers on cores %s, drivers on %s\n' \
  "$connections" "$idle" "$seconds" "$server_cpus" "$load_cpus"
read -r nginx_rps _ nginx_bad <<<"$(rps "http://127.0.0.1:$nginx_port/")"
printf '%-40s %10s\n' "nginx file" "$nginx_rps"
for binary in "${binaries[@]}"; do
  read -r rate _ bad rest <<<"$(run_pellum "$binary")"
  printf '%-40s %10s  %.3f of nginx%s%s\n' "$binary" "$rate" "$(awk -v a="$rate" -v b="$nginx_rps" 'BEGIN{print a/b}')" \
    "$([ "$bad" -eq 0 ] || echo "  ($bad bad answers)")" "${rest:+  $rest}"
done
