#!/usr/bin/env bash
# Load benchmark of the HTTP layer, to be run by hand: wrk against the server's trivial
# handler and against nginx serving the same short answer from a file, both on 127.0.0.1,
# over plain HTTP with and without keep-alive and over HTTPS. Prints requests per second side
# by side. Installs wrk and nginx (Debian) when missing.
#   bench/http/run.sh [seconds per run, default 5] [connections, default 50]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-5}
connections=${2:-50}

bench_tools wrk:wrk nginx:nginx-light
bench_build

work=$(mktemp -d /tmp/zol-http-bench-XXXXXX)
chmod 755 "$work"
server_pid=""; nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=localhost \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
chmod 644 "$work/key.pem"

# Our server: it picks its ports and names them; it ends when its input closes.
mkfifo "$work/in"
"$root/build/bench/bench/http_bench_server" "$work/cert.pem" "$work/key.pem" <"$work/in" >"$work/ports" &
server_pid=$!
exec 3>"$work/in"
for _ in $(seq 100); do grep -q '^tls ' "$work/ports" 2>/dev/null && break; sleep 0.1; done
zol_plain=$(awk '/^plain /{print $2}' "$work/ports")
zol_tls=$(awk '/^tls /{print $2}' "$work/ports")

nginx_plain=$(free_port)
nginx_tls=$(free_port)
mkdir -p "$work/www"
printf 'Hello, world!\n' >"$work/www/index.txt"
chmod -R a+rX "$work/www"
bench_nginx "$work" "
  default_type text/plain;
  server {
    listen 127.0.0.1:$nginx_plain;
    listen 127.0.0.1:$nginx_tls ssl;
    ssl_certificate $work/cert.pem;
    ssl_certificate_key $work/key.pem;
    location / { root $work/www; try_files /index.txt =404; }
  }"

rps() { # url [extra wrk args]
  local url=$1; shift
  wrk -t2 -c"$connections" -d"${seconds}s" "$@" "$url" 2>/dev/null | awk '/^Requests\/sec:/{printf "%.0f", $2}'
}

printf '%-22s %14s %14s\n' "requests per second" "ZolGUI server" "nginx"
printf '%-22s %14s %14s\n' "HTTP keep-alive" "$(rps "http://127.0.0.1:$zol_plain/")" "$(rps "http://127.0.0.1:$nginx_plain/")"
printf '%-22s %14s %14s\n' "HTTP no keep-alive" "$(rps "http://127.0.0.1:$zol_plain/" -H 'Connection: close')" \
  "$(rps "http://127.0.0.1:$nginx_plain/" -H 'Connection: close')"
printf '%-22s %14s %14s\n' "HTTPS keep-alive" "$(rps "https://127.0.0.1:$zol_tls/")" "$(rps "https://127.0.0.1:$nginx_tls/")"

exec 3>&-
