# Shared steps of the benchmark scripts, sourced by them: the Debian packages of missing tools,
# the build of the benchmark programs, free ports of 127.0.0.1, the cores of servers and load,
# the script's work folder and the end of its servers, starting nginx and pellum, and sessions
# made as a browser makes them.
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs the package of every command that is missing: bench_tools <command>:<package> ...
bench_tools() {
  local need=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null || need+=("${pair#*:}")
  done
  if [ ${#need[@]} -gt 0 ]; then
    local SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
  fi
}

# The benchmark programs, in build/bench/bench, and pellum, bench_pellum_binary.
bench_build() {
  "$bench_root/scripts/build.sh" "$bench_root/build/bench" Release -DZOL_BENCH=ON -DZOL_TESTS=OFF
}
bench_pellum_binary=$bench_root/build/bench/pellum

# The pellum binaries a script measures: those it was given, else the bench build's, built first.
#   bench_binaries <name of an array of the binaries given>
bench_binaries() {
  local -n list=$1
  if [ ${#list[@]} -eq 0 ]; then
    bench_build
    list=("$bench_pellum_binary")
  fi
}

# A port of 127.0.0.1 that was free a moment ago, for nginx, which cannot name a port it picked.
# The benchmarks run by hand and alone; the programs of the project take /port=0 and name theirs.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The cores of the servers, server_cpus, and of the load drivers, load_cpus: ZOL_BENCH_SERVER_CPUS
# and ZOL_BENCH_LOAD_CPUS (taskset lists), else the first half of the cores and the other half.
bench_cpus() {
  local cores half
  cores=$(nproc)
  half=$((cores / 2 > 0 ? cores / 2 : 1))
  server_cpus=${ZOL_BENCH_SERVER_CPUS:-0-$((half - 1))}
  load_cpus=${ZOL_BENCH_LOAD_CPUS:-$((cores > 1 ? half : 0))-$((cores - 1))}
}

# A work folder of the script's own, work (readable by nginx's workers), removed when the script
# ends, however it ends; the servers the script started then end too (pellum_pid, nginx_pid,
# and first whatever the command in bench_on_exit ends).
bench_work() { # name
  work=$(mktemp -d "/tmp/zol-$1-XXXXXX")
  chmod 755 "$work"
  pellum_pid=""
  nginx_pid=""
  trap bench_cleanup EXIT
}
bench_cleanup() {
  [ -z "${bench_on_exit:-}" ] || $bench_on_exit
  bench_stop_pellum
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}

# Ends the pellum that bench_pellum started and waits for it.
bench_stop_pellum() {
  if [ -n "$pellum_pid" ]; then
    kill "$pellum_pid" 2>/dev/null || true
    wait "$pellum_pid" 2>/dev/null || true
    pellum_pid=""
  fi
}

# The cores the servers are started on when bench_pin names them (a taskset list such as 0-3 or
# 0,2,4), so that they and the load drivers do not take each other's cores.
bench_pin=${bench_pin:-}
# The number of cores in a taskset list.
bench_cpu_count() { # list
  local part count=0 IFS=,
  for part in $1; do
    if [[ $part == *-* ]]; then count=$((count + ${part#*-} - ${part%-*} + 1)); else count=$((count + 1)); fi
  done
  echo "$count"
}

# Starts nginx (as a background job, nginx_pid) with its files in <work> and these lines inside
# its http block, with one worker per pinned core (or per core). It never holds descriptor 3,
# through which the scripts end their own server.
bench_nginx() { # work http-lines
  local work=$1 workers=auto
  [ -z "$bench_pin" ] || workers=$(bench_cpu_count "$bench_pin")
  mkdir -p "$work/tmp"
  cat >"$work/nginx.conf" <<CONF
worker_processes $workers;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
$2
}
CONF
  # taskset runs nginx in its own process, so that nginx_pid is nginx's.
  ${bench_pin:+taskset -c "$bench_pin"} nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' 3>&- &
  nginx_pid=$!
  sleep 1
}

# nginx (bench_nginx, in work) answering every request on 127.0.0.1:<port> with <answer>.
bench_nginx_answer() { # port answer
  mkdir -p "$work/www"
  printf '%s' "$2" >"$work/www/answer.js"
  chmod -R a+rX "$work/www"
  bench_nginx "$work" "
  default_type text/javascript;
  server {
    listen 127.0.0.1:$1;
    location / { root $work/www; try_files /answer.js =404; }
  }"
}

# Starts pellum (or another program of the framework) from a copy in <folder> (a background job,
# pellum_pid, on the pinned cores) with its output in <out>, and sets port to the port it names;
# LD_PRELOAD is bench_preload when that is set.
#   bench_pellum <folder> <binary> <out> [arguments...]
bench_pellum() {
  local folder=$1 binary=$2 out=$3
  shift 3
  mkdir -p "$folder"
  cp "$binary" "$folder/pellum"
  (cd "$folder" && exec env ${bench_preload:+LD_PRELOAD="$bench_preload"} ${bench_pin:+taskset -c "$bench_pin"} ./pellum /port=0 "$@" >"$out" 2>&1) &
  pellum_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^HTTP Server Started on Port: \([0-9]*\)$/\1/p' "$out" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "pellum named no port:" >&2; cat "$out" >&2; exit 1; }
}

# A new session as a browser's first visit makes it: its start page (the body goes to <page>) and
# "<id> <secret cookie>" printed, the cookie as the browser sends it back.
bench_session() { # url page
  local headers id secret
  headers=$(curl -s -D - -o "$2" "$1" | tr -d '\r')
  id=$(awk 'tolower($1)=="session_id:"{print $2}' <<<"$headers")
  secret=$(awk 'tolower($1)=="set-cookie:"{sub(/;.*/, "", $2); print $2}' <<<"$headers" | grep '^ZOL_SK_' | head -n 1)
  echo "$id $secret"
}
