#!/usr/bin/env bash
# File benchmark, to be run by hand: wrk fetching files from the server module's file road and
# from nginx serving the same files, both on 127.0.0.1 over keep-alive connections. Prints
# requests per second side by side and their ratio, case by case:
#   gzip level 9, 1      the Ext JS script with gzip at compression level 9 (the default, zcMax)
#                        and 1 (zcFastest), with <connections> connections;
#   small 100 B, 5 KB    files of 100 bytes and of 5 KB, asked for without compression;
#   script, style sheet  a 1.5 MB script and a 500 KB style sheet asked for again and again with
#                        gzip at the default level (9), nginx compressing at the same level;
#   script, style gzip_static  the same two with nginx sending the files' compressed forms that
#                        lie beside them (gzip_static), made by gzip at the same level;
# the last four with 16 connections; servers on cores ZOL_BENCH_SERVER_CPUS (default 0-3), wrk
# on ZOL_BENCH_LOAD_CPUS (default 4-7); ZOL_FILE_SERVER names another build of the server. The machine's load (uptime) and the answers of both servers,
# checked before each case, go to stderr. Installs wrk and nginx (Debian) when missing.
#   bench/files/run.sh [seconds per run, default 5] [connections, default 20] [file]
# The file is the installed Ext JS script when there is one, else a text of the same size made
# of this repository's sources; the script of the last case is the same file.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
seconds=${1:-5}
connections=${2:-20}
file=${3:-}
# Servers on these cores, wrk on the others.
server_cpus=${ZOL_BENCH_SERVER_CPUS:-0-3}
load_cpus=${ZOL_BENCH_LOAD_CPUS:-4-7}

bench_tools wrk:wrk nginx:nginx-light curl:curl
# Another build of the server (ZOL_FILE_SERVER=<file_bench_server>) lets two be compared.
server=${ZOL_FILE_SERVER:-}
if [ -z "$server" ]; then
  bench_build
  server=$root/build/bench/bench/file_bench_server
fi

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

# The style sheet and the small files, made here so that every run serves the same bytes.
awk 'BEGIN {
  srand(1)
  for (i = 0; n < 500000; i++) {
    rule = sprintf(".x-panel-%d .x-btn-%s-%d:hover > .x-inner {\n  color: #%06x;\n  padding: %dpx %dpx;\n  border: 1px solid #%06x;\n}\n",
                   i, (i % 3 ? "small" : "large"), int(rand() * 1000), int(rand() * 16777216), int(rand() * 20),
                   int(rand() * 20), int(rand() * 16777216))
    printf "%s", rule
    n += length(rule)
  }
}' >"$work/style.css"
truncate -s 500000 "$work/style.css"
head -c 100 "$file" >"$work/small-100.js"
head -c 5120 "$file" >"$work/small-5k.js"

# Requests per second, or "bad" when any answer was not a success; errors of the connections
# (timeouts above all) go to stderr, since they lower the figure.
rps() { # connections url [wrk options]
  local connections=$1 url=$2 out
  shift 2
  out=$(taskset -c "$load_cpus" wrk -t2 -c"$connections" -d"${seconds}s" "$@" "$url" 2>/dev/null)
  grep '^ *Socket errors:' <<<"$out" | sed "s|^ *|$url: |" >&2 || true
  if grep -q '^ *Non-2xx or 3xx responses:' <<<"$out"; then
    echo bad
  else
    awk '/^Requests\/sec:/{printf "%.0f", $2}' <<<"$out"
  fi
}

# The size of the body and its coding ("plain" or "gzip"), "status <code>" for an answer that
# is no success: the check that both servers send the file as the case means.
answer() { # url [curl options]
  local url=$1 status
  shift
  status=$(curl -s -o "$work/body" -D "$work/head" -w '%{http_code}' "$@" "$url")
  if [ "$status" != 200 ]; then
    echo "status $status"
  elif grep -qi '^content-encoding: *gzip' "$work/head"; then
    echo "$(stat -c %s "$work/body") gzip"
  else
    echo "$(stat -c %s "$work/body") plain"
  fi
}

row() { # case ours nginx
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-22s %14s %14s %8s\n' "$1" "$2" "$3" "$ratio"
}

# One case: the answers of both servers to stderr, then its row. Names are relative to the
# Ext JS folder of our server and to the root of nginx, which are the same folder.
bench_case() { # case connections name [gzip]
  local title=$1 connections=$2 name=$3 headers=()
  [ "${4:-}" = gzip ] && headers=(-H 'Accept-Encoding: gzip')
  local zol_url="http://127.0.0.1:$zol_port$ext_path/$name"
  local nginx_url="http://127.0.0.1:$nginx_port$ext_path/$name"
  echo "$title: $(stat -c %s "$ext_dir/$name") bytes, answers of $(answer "$zol_url" "${headers[@]}") (ZolGUI)" \
    "and $(answer "$nginx_url" "${headers[@]}") (nginx) bytes" >&2
  row "$title" "$(rps "$connections" "$zol_url" "${headers[@]}")" "$(rps "$connections" "$nginx_url" "${headers[@]}")"
}

uptime >&2
printf '%-22s %14s %14s %8s\n' "requests per second" "ZolGUI server" "nginx" "ratio"
for level in max fastest; do
  zlib_level=$([ "$level" = max ] && echo 9 || echo 1)

  # Our server, in a folder of its own.
  rm -rf "$work/zol" && mkdir -p "$work/zol" "$work/fw"
  rm -f "$work/in" && mkfifo "$work/in"
  ZOLGUI_HOME="$work/fw/" taskset -c "$server_cpus" "$server" "$work/zol" "$level" \
    <"$work/in" >"$work/ports" &
  server_pid=$!
  exec 3>"$work/in"
  for _ in $(seq 100); do grep -q '^ext ' "$work/ports" 2>/dev/null && break; sleep 0.1; done
  zol_port=$(awk '/^port /{print $2}' "$work/ports")
  ext_dir=$(awk '/^ext /{print $2}' "$work/ports")
  mkdir -p "$ext_dir/build"
  cp "$file" "$ext_dir/build/ext-all.js"
  cp "$work/style.css" "$work/small-100.js" "$work/small-5k.js" "$ext_dir/build/"
  # The same script and style sheet with their compressed forms beside them, which nginx sends
  # as they are (gzip_static); our server keeps its own compressed forms.
  mkdir -p "$ext_dir/static"
  cp "$file" "$ext_dir/static/ext-all.js"
  cp "$work/style.css" "$ext_dir/static/"
  gzip -k -"$zlib_level" "$ext_dir/static/ext-all.js" "$ext_dir/static/style.css"
  ext_path="/$(basename "$ext_dir")"

  # nginx, serving the same folder with gzip at the same level.
  nginx_port=$(free_port)
  chmod -R a+rX "$work/fw"
  bench_pin=$server_cpus bench_nginx "$work" "
  types { application/javascript js; text/css css; }
  gzip on;
  gzip_comp_level $zlib_level;
  gzip_types application/javascript text/css;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/fw;
    location $ext_path/static/ { gzip_static on; }
  }"

  bench_case "gzip level $zlib_level" "$connections" build/ext-all.js gzip
  if [ "$level" = max ]; then
    bench_case "small 100 B" 16 build/small-100.js
    bench_case "small 5 KB" 16 build/small-5k.js
    bench_case "script gzip 9" 16 build/ext-all.js gzip
    bench_case "style sheet gzip 9" 16 build/style.css gzip
    bench_case "script gzip_static" 16 static/ext-all.js gzip
    bench_case "style gzip_static" 16 static/style.css gzip
  fi

  stop_server
  stop_nginx
done
