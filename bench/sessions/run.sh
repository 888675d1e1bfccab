#!/usr/bin/env bash
# Load benchmark of a session's request road, to be run by hand: wrk sends numbered Ajax events,
# one session per connection, to pellum (each event goes through the ordering, the answer
# building and the answer cache; its object is unknown, so the answer is the session's alert),
# and the same number of connections fetch a file of the same size from nginx. Prints requests
# per second side by side. Installs wrk and nginx (Debian) when missing.
#   bench/sessions/run.sh [seconds per run, default 5] [connections, default 8]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-5}
connections=${2:-8}

bench_tools wrk:wrk nginx:nginx-light curl:curl
bench_build

bench_work session-bench

# Pellum from a folder of its own, so that its log and cache go there; it takes the port the
# system gives it and names it on standard output.
bench_pellum "$work/pellum" "$bench_pellum_binary" "$work/pellum.out"

# One session per connection: wrk gives each thread one connection and its own session id.
# Each session's requests carry the secret cookie its start page set.
sessions=(); secrets=()
for _ in $(seq "$connections"); do
  read -r id secret < <(bench_session "http://127.0.0.1:$port/m" /dev/null)
  sessions+=("$id")
  secrets+=("$secret")
done
answer=$(curl -s -H 'X-Requested-With: XMLHttpRequest' -H "Cookie: ${secrets[0]}" \
  "http://127.0.0.1:$port/m/HandleEvent?_S_ID=${sessions[0]}&IsEvent=1&Obj=bench&Evt=click")
{
  echo 'local ids = {'
  for id in "${sessions[@]}"; do echo "  \"$id\","; done
  echo '}'
  echo 'local secrets = {'
  for secret in "${secrets[@]}"; do echo "  \"$secret\","; done
  echo '}'
  cat <<'LUA'
local next_thread = 1
function setup(thread)
  thread:set("id", ids[next_thread])
  thread:set("secret", secrets[next_thread])
  next_thread = next_thread + 1
end
function init(args)
  seq = 0
end
function request()
  local path = string.format("/m/HandleEvent?_S_ID=%s&IsEvent=1&Obj=bench&Evt=click&_seq_=%x", id, seq)
  seq = seq + 1
  return wrk.format("GET", path, {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = secret})
end
LUA
} >"$work/events.lua"

nginx_port=$(free_port)
bench_nginx_answer "$nginx_port" "$answer"

rps() { # url [extra wrk args]; answers other than 200 are named after the figure
  local url=$1; shift
  wrk -t"$connections" -c"$connections" -d"${seconds}s" "$@" "$url" 2>/dev/null |
    awk '/^Requests\/sec:/{r=$2} /Non-2xx/{bad=$NF} END{printf "%.0f%s", r, bad ? " (" bad " not 200)" : ""}'
}

printf 'answer of %d bytes, %d connections\n' "${#answer}" "$connections"
printf '%-28s %14s %14s\n' "requests per second" "ZolGUI session" "nginx file"
printf '%-28s %14s %14s\n' "Ajax event, keep-alive" "$(rps "http://127.0.0.1:$port/" -s "$work/events.lua")" \
  "$(rps "http://127.0.0.1:$nginx_port/")"
