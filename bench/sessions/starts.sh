#!/usr/bin/env bash
# Session starts per second, to be run by hand: wrk threads, one connection each, start a session
# (its start page, with the framework's files taken from the browser's cache) and send its first
# Ajax event (the viewport's size, as a browser does), again and again, against one pellum or
# several side by side (each on a fresh folder, one after the other, alternating over rounds so
# that the load of a shared machine falls on each alike). Prints starts per second, the server's
# CPU time per start and, with ZOL_BENCH_STRACE=1, the system calls per start.
#   bench/sessions/starts.sh [seconds, default 5] [connections, default 8] [rounds, default 1] [pellum...]
# Servers run on the cores of ZOL_BENCH_SERVER_CPUS, wrk on ZOL_BENCH_LOAD_CPUS (by default the
# first half of the cores and the other half). Pellum runs as a node, which takes as many sessions as it is told.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-5}
connections=${2:-8}
rounds=${3:-1}
shift $(($# < 3 ? $# : 3))
binaries=("$@")
bench_cpus
bench_pin=$server_cpus

bench_tools wrk:wrk curl:curl
bench_binaries binaries
[ -z "${ZOL_BENCH_STRACE:-}" ] || bench_tools strace:strace

bench_work starts-bench

# Each thread: the start page (no cookie: a new browser), then the viewport event of the form
# panel it names, with the session's id and cookies; the count of starts is half the requests.
cat >"$work/starts.lua" <<'LUA'
local threads = {}
function setup(thread)
  threads[#threads + 1] = thread
end
function init(args)
  sid = nil
  starts, bad = 0, 0
end
function request()
  if sid then
    local headers = {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = cookie}
    local path = string.format("/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=%s&Evt=vpsize&width=375&height=667&_seq_=0",
                               sid, panel)
    return wrk.format("GET", path, headers)
  end
  return wrk.format("GET", "/m")
end
function response(status, headers, body)
  if sid then
    sid = nil
    if status == 200 then starts = starts + 1 else fail("event", status, body) end
    return
  end
  local id = headers["session_id"]
  panel = body and body:match('(%w+)=new Ext%.form%.Panel%({id:"%1_id"')
  local jar = {}
  for name, value in pairs(headers) do
    if name:lower() == "set-cookie" then
      for pair in value:gmatch("ZOL_[%w_]+=[^;]*") do jar[#jar + 1] = pair end
    end
  end
  cookie = table.concat(jar, "; ")
  if status == 200 and id and panel then sid = id else fail("start page", status, body) end
end
-- The first failure of each thread is shown.
function fail(what, status, body)
  if bad == 0 then
    io.stderr:write(string.format("%s: %d %s\n", what, status, (body or ""):gsub("^.-A05050", ""):sub(1, 400)))
  end
  bad = bad + 1
end
function done(summary, latency, requests)
  local total, failed = 0, 0
  for _, t in ipairs(threads) do
    total = total + t:get("starts")
    failed = failed + t:get("bad")
  end
  io.write(string.format("wrk %d starts %d bad\n", total, failed))
end
LUA

# pid -> total CPU ticks of the process
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

run() { # binary
  local binary=$1 out ticks0 ticks1 requests hz
  rm -rf "$work/pellum"
  bench_pellum "$work/pellum" "$binary" "$work/pellum.out" /mode=node /node_id=1 /max_sessions=1000000
  # A first session pages in the program and fills the shared caches.
  curl -s -o /dev/null "http://127.0.0.1:$port/m"
  local tracer=""
  if [ -n "${ZOL_BENCH_STRACE:-}" ]; then
    strace -c -f -p "$pellum_pid" -o "$work/strace" &
    tracer=$!
    sleep 1
  fi
  ticks0=$(cpu_ticks "$pellum_pid")
  out=$(taskset -c "$load_cpus" wrk -t"$connections" -c"$connections" -d"${seconds}s" -s "$work/starts.lua" \
    "http://127.0.0.1:$port/" 2>"$work/wrk.err")
  sort "$work/wrk.err" | uniq -c | head -n 3 >&2
  ticks1=$(cpu_ticks "$pellum_pid")
  if [ -n "$tracer" ]; then
    kill -INT "$tracer"; wait "$tracer" 2>/dev/null || true
  fi
  hz=$(getconf CLK_TCK)
  local starts bad rate
  starts=$(awk '/^wrk [0-9]+ starts/{print $2}' <<<"$out")
  bad=$(awk '/^wrk [0-9]+ starts/{print $4}' <<<"$out")
  rate=$(awk -v s="$starts" -v d="$seconds" 'BEGIN{printf "%.0f", s / d}')
  local calls=""
  if [ -n "$tracer" ]; then
    calls=$(awk -v r="$starts" '/total$/{printf "%.0f", $4 / r}' "$work/strace")
    head -n 22 "$work/strace" >&2
  fi
  printf '%-40s %9s %12s %10s %s\n' "$binary" "$rate" \
    "$(awk -v t=$((ticks1 - ticks0)) -v hz="$hz" -v r="$starts" 'BEGIN{printf "%.2f", t * 1000 / hz / r}')" \
    "${calls:--}" "$([ "${bad:-0}" = 0 ] || echo "($bad failed)")"
  bench_stop_pellum
}

uptime
printf '%s connections, %s s per run; server on cores %s, wrk on %s\n' "$connections" "$seconds" "$server_cpus" "$load_cpus"
printf '%-40s %9s %12s %10s\n' "pellum" "starts/s" "CPU ms/start" "calls/start"
for _ in $(seq "$rounds"); do
  for b in "${binaries[@]}"; do
    run "$b"
  done
done
