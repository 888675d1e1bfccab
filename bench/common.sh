# Shared steps of the benchmark scripts, sourced by them: the Debian packages of missing tools,
# the build of the benchmark programs, and free ports of 127.0.0.1.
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

# The benchmark programs, in build/bench/bench.
bench_build() {
  "$bench_root/scripts/build.sh" "$bench_root/build/bench" Release -DZOL_BENCH=ON -DZOL_TESTS=OFF
}

# A port of 127.0.0.1 that was free a moment ago, for nginx, which cannot name a port it picked.
# The benchmarks run by hand and alone; the programs of the project take /port=0 and name theirs.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts nginx (as a background job, nginx_pid) with its files in <work> and these lines inside
# its http block. It never holds descriptor 3, through which the scripts end their own server.
bench_nginx() { # work http-lines
  local work=$1
  mkdir -p "$work/tmp"
  cat >"$work/nginx.conf" <<CONF
worker_processes auto;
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
  taskset -c "${server_cpus:-0-7}" nginx -p "$work" -c "$work/nginx.conf" -g 'daemon off;' 3>&- &
  nginx_pid=$!
  sleep 1
}

# Starts pellum from a copy in <folder> (a background job, pellum_pid) with its output in <out>,
# and sets port to the port it names; LD_PRELOAD is bench_preload when that is set.
#   bench_pellum <folder> <binary> <out> [arguments...]
bench_pellum() {
  local folder=$1 binary=$2 out=$3
  shift 3
  mkdir -p "$folder"
  cp "$binary" "$folder/pellum"
  (cd "$folder" && exec env ${bench_preload:+LD_PRELOAD="$bench_preload"} ./pellum /port=0 "$@" >"$out" 2>&1) &
  pellum_pid=$!
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^HTTP Server Started on Port: \([0-9]*\)$/\1/p' "$out" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "pellum named no port:" >&2; cat "$out" >&2; exit 1; }
}
