#!/usr/bin/env bash
# File benchmark, to be run by hand: wrk fetching the Ext JS script with gzip from the server
# module's file road and from nginx serving the same file with gzip at the same level, both on
# 127.0.0.1. Prints requests per second side by side and their ratio, at compression level 9
# (the default, zcMax) and 1 (zcFastest). Installs wrk and nginx (Debian) when missing.
#   bench/files/run.sh [seconds per run, default 5] [connections, default 20] [file]
# The file is the installed Ext JS script when there is one, else a text of the same size made
# of this repository's sources.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-5}
connections=${2:-20}
file=${3:-}

bench_tools wrk:wrk nginx:nginx-light curl:curl
bench_build

work=$(mktemp -d /tmp/zol-file-bench-XXXXXX)
chmod 755 "$work"
server_pid=""; nginx_pid=""
# Our server ends when its input closes; one that does not within 10 seconds is stopped.
stop_server() {
  if [ -n "$server_pid" ]; then
    exec 3>&-
    for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
stop_nginx() {
  if [ -n "$nginx_pid" ]; then
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
  fi
}
cleanup() {
  stop_server
  stop_nginx
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$file" ]; then
  file=$(ls "$root"/web/ext-*/build/ext-all.js "$root"/web/node_modules/extjs-gpl/build/ext-all.js 2>/dev/null |
    head -n1 || true)
fi
if [ -z "$file" ]; then
  file="$work/ext-all.js"
  while [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -lt 1500000 ]; do
    find "$root/src" -name '*.cpp' -o -name '*.h' | sort | xargs cat >>"$file"
  done
  truncate -s 1500000 "$file"
fi
echo "file: $file ($(stat -c %s "$file") bytes)"

rps() { # url
  wrk -t2 -c"$connections" -d"${seconds}s" -H 'Accept-Encoding: gzip' "$1" 2>/dev/null |
    awk '/^Requests\/sec:/{printf "%.0f", $2}'
}

# The gzip body's size, or "none" when the answer is not gzip.
gzip_size() { # url
  curl -s -o "$work/body" -D "$work/head" -H 'Accept-Encoding: gzip' "$1"
  if grep -qi '^content-encoding: *gzip' "$work/head"; then stat -c %s "$work/body"; else echo none; fi
}

printf '%-22s %14s %14s %8s\n' "requests per second" "ZolGUI server" "nginx" "ratio"
for level in max fastest; do
  zlib_level=$([ "$level" = max ] && echo 9 || echo 1)

  # Our server, in a folder of its own.
  rm -rf "$work/zol" && mkdir -p "$work/zol" "$work/fw"
  rm -f "$work/in" && mkfifo "$work/in"
  ZOLGUI_HOME="$work/fw/" "$root/build/bench/bench/file_bench_server" "$work/zol" "$level" \
    <"$work/in" >"$work/ports" &
  server_pid=$!
  exec 3>"$work/in"
  for _ in $(seq 100); do grep -q '^ext ' "$work/ports" 2>/dev/null && break; sleep 0.1; done
  zol_port=$(awk '/^port /{print $2}' "$work/ports")
  ext_dir=$(awk '/^ext /{print $2}' "$work/ports")
  mkdir -p "$ext_dir/build"
  cp "$file" "$ext_dir/build/ext-all.js"
  path="/$(basename "$ext_dir")/build/ext-all.js"

  # nginx, serving the same folder with gzip at the same level.
  nginx_port=$(free_port)
  chmod -R a+rX "$work/fw"
  bench_nginx "$work" "
  types { application/javascript js; }
  gzip on;
  gzip_comp_level $zlib_level;
  gzip_types application/javascript;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/fw;
  }"

  zol_url="http://127.0.0.1:$zol_port$path"
  nginx_url="http://127.0.0.1:$nginx_port$path"
  echo "level $zlib_level: gzip bodies of $(gzip_size "$zol_url") (ZolGUI) and $(gzip_size "$nginx_url") (nginx) bytes" >&2
  zol_rps=$(rps "$zol_url")
  nginx_rps=$(rps "$nginx_url")
  ratio=$(awk -v a="$zol_rps" -v b="$nginx_rps" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-22s %14s %14s %8s\n' "gzip level $zlib_level" "$zol_rps" "$nginx_rps" "$ratio"

  stop_server
  stop_nginx
done
