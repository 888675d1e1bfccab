#!/usr/bin/env bash
# The six figures of the framework against nginx on this machine, in one run, each with its ratio
# and its goal; the last line is "goals: N of 6 met". Runs the install step (scripts/install-deps.sh:
# the packages and the browser-side files the start page names), builds Release (build/bench),
# installs the Debian tools it lacks, and writes the table to bench/results/<date>-<host>.md. A
# figure that cannot be measured says what is missing and misses its goal; a step that fails names
# itself.
#   1 events/s of 50 sessions, one per connection, each made as a browser makes it (start page,
#     then the button's click with its own _S_ID, secret cookie and numbering), against nginx
#     answering a 100-byte file, both under one load shape (50 connections, a wrk thread and a
#     script each); goal >= 0.45 of nginx
#   2 the same with <idle> idle established sessions made first; goal >= 0.9 of figure 1
#   3 full session starts/s (start page, the framework files as a warm browser cache asks for
#     them, first event) over 50 connections; goal >= 0.005 of nginx's rate in figure 1
#   4 resident memory per established session with <idle> of them (pellum), and the end against
#     the start once they ended; goal <= 29 KiB per session and back within 20% of the start
#   5 the framework's script and style files with gzip, against nginx's gzip_static of the same
#     files compressed with gzip -9; goal >= 1.0 of nginx
#   6 one answer of 1,000, 10,000 and 100,000 statements; goal: linear (see the rule it prints)
# The servers run on ZOL_BENCH_SERVER_CPUS (default: the first half of the cores), one after the
# other on the same cores, and wrk and the session makers on ZOL_BENCH_LOAD_CPUS (the other half);
# ZOL_BENCH_SECONDS sets the seconds of each load.
#   bench/run.sh [--quick]     --quick: shorter runs and 1,000 idle sessions (about 2 minutes)
set -eEuo pipefail
# Nothing ends the run without a word: the command that failed is named (once, by the script
# itself rather than by a subshell of it).
stopped() { [ "$BASH_SUBSHELL" != 0 ] || echo "bench/run.sh: stopped at line $1, status $2: $3" >&2; }
trap 'stopped "$LINENO" "$?" "$BASH_COMMAND"' ERR
source "$(dirname "$0")/common.sh"
root=$bench_root

mode=full seconds=15 idle=10000 repeats=9
if [ "${1:-}" = --quick ]; then
  mode=quick seconds=4 idle=1000 repeats=5
elif [ -n "${1:-}" ]; then
  echo "usage: bench/run.sh [--quick]" >&2
  exit 2
fi
seconds=${ZOL_BENCH_SECONDS:-$seconds}
# The commit measured, taken before the build.
commit=$(git -C "$root" describe --always --dirty 2>/dev/null || echo -)
connections=50
bench_cpus
load_count=$(bench_cpu_count "$load_cpus")

# The packages and the browser-side files, as scripts/run.sh and scripts/test.sh begin.
"$root/scripts/install-deps.sh"
bench_tools wrk:wrk nginx:nginx-light curl:curl python3:python3 gzip:gzip taskset:util-linux gcc:gcc
# A fresh clone has no build folder yet for the log.
mkdir -p "$root/build"
bench_build >"$root/build/bench-build.log" 2>&1 || { cat "$root/build/bench-build.log" >&2; exit 1; }
app_binary=$root/build/bench/bench/zol_bench_app

bench_work bench

load() { taskset -c "$load_cpus" "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.4g", a / b; else print "-" }'; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "-" && a + 0 >= b + 0) }'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "-" && a + 0 <= b + 0) }'; }

# ---- the figures' table: each row also goes to the results file
met=0
rows=()
figure() { # number name value reference ratio goal met|missed
  rows+=("| $1 | $2 | $3 | $4 | $5 | $6 | $7 |")
  [ "$7" = met ] && met=$((met + 1))
  printf '%s %-40s %14s %18s %9s  %-28s %s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7"
}
verdict() { if "$@"; then echo met; else echo missed; fi; }
note() { echo "  $*"; notes+=("$*"); }
notes=()

# ---- nginx: a 100-byte file, and the framework files beside their gzip -9 forms
nginx_port=$(free_port)
mkdir -p "$work/www/static"
head -c 100 /dev/zero | tr '\0' 'x' >"$work/www/static/100.txt"
bench_pin=$server_cpus
bench_nginx "$work" "
  types { application/javascript js; text/css css; text/plain txt; }
  gzip_static on;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location = /100 { try_files /static/100.txt =404; }
  }"

# ---- the bench program: sessions as a browser makes them
start_app() { # folder
  rm -rf "$1"
  bench_pellum "$1" "$app_binary" "$1.out"
}
start_app "$work/app"
base=http://127.0.0.1:$port

# The start page's session: "id secret"; the page itself goes to <page>.
new_session() { bench_session "$base/" "$1"; } # page
read -r sid secret < <(new_session "$work/page.html")
# The browser objects of the page's first event (the client's information, sent once the page is
# up; chromium's values), of the button and of the statements' object, as their events name them.
first_event='Evt=cinfo&ci=br%3D33%3Bos%3D1%3Bbv%3D120%3Bww%3D1280%3Bwh%3D720'
first_obj=$(grep -o 'ajaxRequest([A-Za-z0-9_]*,"cinfo"' "$work/page.html" | head -n 1 | sed 's/ajaxRequest(\(.*\),.*/\1/')
button=$(grep -o '_cdo_("ClickButton",[A-Za-z0-9_]*' "$work/page.html" | head -n 1 | cut -d, -f2)
many_obj=$(grep -o 'window\.__benchObj=[A-Za-z0-9_]*' "$work/page.html" | head -n 1 | cut -d= -f2)
[ -n "$sid" ] && [ -n "$secret" ] && [ -n "$first_obj" ] && [ -n "$button" ] && [ -n "$many_obj" ] || {
  echo "the bench program's start page lacks its session, cookie, first event, button or object" >&2
  exit 1
}
# The script and style files the page links, as paths of this server.
page_files() { # page
  grep -o '\(src\|href\)="/[^"?]*\.\(js\|css\)"' "$1" | cut -d'"' -f2
}
# One event as the browser posts it: "<status> <caption the answer sets>", its body in <work>/event.js.
event() { # id secret seq object event-parameters
  local body status
  status=$(curl -s -o "$work/event.js" -w '%{http_code}' -X POST -H 'X-Requested-With: XMLHttpRequest' \
    -H "Cookie: $2" "$base/HandleEvent?IsEvent=1&Obj=$4&$5&_S_ID=$1&_seq_=$(printf %x "$3")")
  body=$(grep -o 'clicked [0-9]*' "$work/event.js" | head -n 1)
  echo "$status ${body:-no caption}"
}
click() { event "$1" "$2" "$3" "$button" Evt=click; } # id secret seq

# The start of the wrk scripts that count per thread: threads (each script's setup adds its
# threads) and the sum of a counter over them.
lua_threads() {
  cat <<'LUA'
local threads = {}
local function total(name)
  local sum = 0
  for _, t in ipairs(threads) do sum = sum + t:get(name) end
  return sum
end
LUA
}

# The wrk script of the click events: one session per thread (one connection each), numbered
# from <first>. Every answer's status counts; every 16th answer's body must set the caption. An
# event the server calls early (401, no body: an earlier number has not been seen) is sent again
# as the browser sends it, and counted apart.
events_lua() { # file first ids-and-secrets-file
  {
    lua_threads
    echo 'local sessions = {'
    while read -r id secret; do echo "  {\"$id\", \"$secret\"},"; done <"$3"
    echo '}'
    cat <<LUA
local button, first = "$button", $2
LUA
    cat <<'LUA'
local next_thread = 1
function setup(thread)
  local s = sessions[next_thread]
  thread:set("id", s[1])
  thread:set("secret", s[2])
  next_thread = next_thread + 1
  table.insert(threads, thread)
end
function init(args)
  seq, answers, checked, bad, resent, again = first, 0, 0, 0, 0, false
end
function request()
  if not again then seq = seq + 1 end
  local path = string.format("/HandleEvent?IsEvent=1&Obj=%s&Evt=click&_S_ID=%s&_seq_=%x", button, id, seq - 1)
  if again then path = path .. "&_f_=1&_fs_=401&_fst_=Unauthorized&_ft_=false" end
  return wrk.format("POST", path, {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = secret})
end
function response(status, headers, body)
  answers = answers + 1
  again = status == 401 and body == ""
  if again then
    resent = resent + 1
    if not first_resent then first_resent = string.format("%s answer %d, _seq_ %x", id, answers, seq - 1) end
    return
  end
  local wrong = status ~= 200
  if not wrong and answers % 16 == 1 then
    checked = checked + 1
    wrong = not string.find(body, "clicked %d+")
  end
  if wrong then
    bad = bad + 1
    if not first_bad then
      first_bad = string.format("%s answer %d, _seq_ %x: %d %s", id, answers, seq - 1, status, string.sub(body, 1, 160))
    end
  end
end
function done(summary, latency, requests)
  io.write(string.format("checked %d bad %d resent %d\n", total("checked"), total("bad"), total("resent")))
  for _, t in ipairs(threads) do
    local first_bad, first_resent = t:get("first_bad"), t:get("first_resent")
    if first_bad then io.write("first bad: " .. first_bad .. "\n") end
    if first_resent then io.write("first sent again: " .. first_resent .. "\n") end
  end
end
LUA
  } >"$1"
}

# The wrk script of nginx's 100-byte file, in the shape of the click events' script: numbered
# requests with the same headers, every answer's status counted and every 16th body checked, so
# that both sides are measured with the same wrk threads doing the same work per request.
nginx_lua() { # file
  {
    lua_threads
    cat <<'LUA'
function setup(thread) table.insert(threads, thread) end
function init(args)
  seq, answers, checked, bad = 0, 0, 0, 0
end
function request()
  seq = seq + 1
  local path = string.format("/100?_seq_=%x", seq - 1)
  return wrk.format("GET", path, {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = "ZOL_SK_0=0"})
end
function response(status, headers, body)
  answers = answers + 1
  local wrong = status ~= 200
  if not wrong and answers % 16 == 1 then
    checked = checked + 1
    wrong = not string.find(body, "^x+$")
  end
  if wrong then bad = bad + 1 end
end
function done(summary, latency, requests)
  io.write(string.format("checked %d bad %d resent 0\n", total("checked"), total("bad")))
end
LUA
  } >"$1"
}

# wrk's rate over the run and its script's checks: "<rate> <checked> <bad>", bad counting the
# answers that were no success, as wrk counts them when the script does not check. wrk's whole
# output is kept in <work>/wrk.out.
wrk_run() { # threads url [wrk options]
  local threads=$1 url=$2
  shift 2
  load wrk -t"$threads" -c"$connections" -d"${seconds}s" "$@" "$url" >"$work/wrk.out" 2>&1 || true
  awk '/^Requests\/sec:/{r=$2} /^checked /{c=$2; b=$4; e=$6; checks=1} /Non-2xx/{n=$NF}
       END{printf "%.0f %d %d %d\n", r, c, checks ? b : n, e}' "$work/wrk.out"
}

# <count> sessions with their first event answered: "id secret" lines in <file>.
click_sessions() { # count file
  : >"$2"
  local id secret answer
  for _ in $(seq "$1"); do
    read -r id secret < <(new_session /dev/null)
    answer=$(event "$id" "$secret" 0 "$first_obj" "$first_event")
    [ "${answer%% *}" = 200 ] || { echo "a session's first event answered: $answer" >&2; exit 1; }
    echo "$id $secret" >>"$2"
  done
}

# Figure 1 and 2: the click events of 50 fresh sessions: rate, checked and bad.
events_figure() { # name
  click_sessions "$connections" "$work/$1.sessions"
  events_lua "$work/$1.lua" 1 "$work/$1.sessions"
  read -r rate checked bad resent < <(wrk_run "$connections" "$base/" -s "$work/$1.lua")
  # The first wrong answer of each session that had one, to name the fault.
  while read -r line; do note "$1: $line"; done < <(grep '^first \(bad\|sent again\): ' "$work/wrk.out" | head -n 3)
}

echo "ZolGUI against nginx, $mode run: ${seconds}s per load, $connections connections; servers on cores" \
  "$server_cpus, load on $load_cpus; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s %-40s %14s %18s %9s  %-28s %s\n' "#" "figure" "value" "reference" "ratio" "goal" ""

# Figure 1.
click_sessions 1 "$work/first.sessions"
read -r first_id first_secret <"$work/first.sessions"
before=$(click "$first_id" "$first_secret" 1)
nginx_lua "$work/nginx.lua"
read -r nginx_rate _ nginx_bad _ < <(wrk_run "$connections" "http://127.0.0.1:$nginx_port/" -s "$work/nginx.lua")
events_figure events1
events1=$rate checked1=$checked bad1=$bad resent1=$resent
after=$(click "$first_id" "$first_secret" 2)
note "figure 1: click answers before and after the load: $before / $after; $checked1 answers checked, $bad1 bad, $resent1 sent again;" \
  "nginx $nginx_bad bad; both sides with $connections wrk threads, each running a script"
# A figure whose answers were wrong misses its goal whatever its rate.
right() { # bad-answers checks...
  local bad=$1
  shift
  [ "$bad" = 0 ] && "$@"
}
[ "$before $after" = "200 clicked 1 200 clicked 2" ] || bad1=$((bad1 + 1))
r1=$(ratio "$events1" "$nginx_rate")
figure 1 "events/s, 50 sessions" "$events1" "nginx $nginx_rate" "$r1" ">= 0.45 of nginx" \
  "$(verdict right "$bad1" at_least "$r1" 0.45)"

# Figure 2: the same server holds <idle> more established sessions, idle, then 50 fresh ones click.
load python3 "$root/bench/sessions/churn.py" "$port" "$idle" "$((2 * load_count))" --path / \
  --event "${first_event#Evt=}:ajaxRequest\\(($first_obj),\"cinfo\"" --keep "$work/idle.sessions" >"$work/idle.out"
events_figure events2
events2=$rate checked2=$checked bad2=$bad resent2=$resent
note "figure 2: $(cat "$work/idle.out") made idle; $checked2 answers checked, $bad2 bad, $resent2 sent again"
r2=$(ratio "$events2" "$events1")
figure 2 "events/s, 50 sessions + $idle idle" "$events2" "figure 1 $events1" "$r2" ">= 0.9 of figure 1" \
  "$(verdict right "$bad2" at_least "$r2" 0.9)"

# Figure 3: session starts as a browser with a warm cache makes them, one after the other on each
# connection: the start page, then its first event. The framework files are not asked for: they
# are sent with an expiry days ahead, and chromium takes them from its cache without asking
# (bench/sessions/browser-requests.mjs shows what it asks for).
{
  lua_threads
  cat <<LUA
local first_event = "$first_event"
LUA
  cat <<'LUA'
function setup(thread) table.insert(threads, thread) end
function init(args)
  starts, bad, id, secret, object = 0, 0, nil, nil, nil
end
function request()
  if not id then return wrk.format("GET", "/") end
  return wrk.format("POST", "/HandleEvent?IsEvent=1&Obj=" .. object .. "&" .. first_event .. "&_S_ID=" .. id ..
    "&_seq_=0", {["X-Requested-With"] = "XMLHttpRequest", ["Cookie"] = secret})
end
function response(status, headers, body)
  if id then
    id = nil
    if status == 200 then starts = starts + 1 else bad = bad + 1 end
    return
  end
  for name, value in pairs(headers) do
    name = string.lower(name)
    if name == "session_id" then id = value end
    if name == "set-cookie" then secret = string.match(value, "^(ZOL_SK_[^;]*)") end
  end
  object = string.match(body, 'ajaxRequest%(([%w_]+),"cinfo"')
  if status ~= 200 or not secret or not object then
    id = nil
    bad = bad + 1
  end
end
function done(summary, latency, requests)
  io.write(string.format("starts %d bad %d seconds %.3f\n", total("starts"), total("bad"), summary.duration / 1e6))
end
LUA
} >"$work/starts.lua"
starts_out=$(load wrk -t"$connections" -c"$connections" -d"${seconds}s" -s "$work/starts.lua" "$base/" 2>&1)
read -r starts starts_bad < <(awk '/^starts /{printf "%.0f %d\n", $2 / $6, $4}' <<<"$starts_out")
note "figure 3: $(grep '^starts ' <<<"$starts_out"): start page and first event per start, no file asked for"
r3=$(ratio "$starts" "$nginx_rate")
figure 3 "session starts/s" "$starts" "nginx $nginx_rate" "$r3" ">= 0.005 of nginx (1)" \
  "$(verdict right "$starts_bad" at_least "$r3" 0.005)"

# Figure 5: the script and style files the start page links, with gzip. nginx serves copies of
# the bytes this server sends, beside their gzip -9 forms, at the same paths. Files the program
# does not serve (the install step laid nothing out where it looks) leave the figure unmeasured.
: >"$work/files.list"
missing=()
for path in $(page_files "$work/page.html"); do
  mkdir -p "$work/www$(dirname "$path")"
  got=$(curl -s -o "$work/www$path" -w '%{http_code}' "$base$path")
  if [ "$got" != 200 ]; then
    missing+=("$path ($got)")
    continue
  fi
  gzip -9 -k -f "$work/www$path"
  echo "$path" >>"$work/files.list"
done
files=$(wc -l <"$work/files.list")
if [ ${#missing[@]} -gt 0 ] || [ "$files" = 0 ]; then
  why="the start page names no script or style file"
  [ ${#missing[@]} = 0 ] || why="the program does not serve ${missing[*]}, which its start page names;\
 scripts/install-deps.sh lays them out (the program looks in ZOLGUI_HOME, else in $root/web)"
  note "figure 5 not measured: $why"
  echo "bench/run.sh: figure 5 not measured: $why" >&2
  figure 5 "framework files with gzip, answers/s" "-" "-" "-" ">= 1.0 of nginx" missed
else
  chmod -R a+rX "$work/www"
  files_ok=0
  while read -r path; do
    for server in "$base" "http://127.0.0.1:$nginx_port"; do
      curl -s -D "$work/file.head" -H 'Accept-Encoding: gzip' -o "$work/file.gz" "$server$path"
      if grep -qi '^content-encoding: *gzip' "$work/file.head" && gzip -dc "$work/file.gz" | cmp -s - "$work/www$path"; then
        files_ok=$((files_ok + 1))
      fi
    done
  done <"$work/files.list"
  {
    echo 'local paths = {'
    sed 's/.*/  "&",/' "$work/files.list"
    echo '}'
    cat <<'LUA'
local i = 0
function request()
  i = i % #paths + 1
  return wrk.format("GET", paths[i], {["Accept-Encoding"] = "gzip"})
end
LUA
  } >"$work/files.lua"
  read -r files_rate _ files_bad _ < <(wrk_run "$load_count" "$base/" -s "$work/files.lua")
  read -r files_nginx _ files_nginx_bad _ < <(wrk_run "$load_count" "http://127.0.0.1:$nginx_port/" -s "$work/files.lua")
  note "figure 5: $files files ($(tr '\n' ' ' <"$work/files.list")), $files_ok of $((2 * files)) answers" \
    "gzip and the same bytes; $files_bad and $files_nginx_bad not 200"
  r5=$(ratio "$files_rate" "$files_nginx")
  figure 5 "framework files with gzip, answers/s" "$files_rate" "nginx $files_nginx" "$r5" ">= 1.0 of nginx" \
    "$(verdict right "$((files_bad + 2 * files - files_ok))" at_least "$r5" 1.0)"
fi

# Figure 6: one answer of n statements, numbered events of one session, the fastest of a few (the
# others met the machine's other work); the time of an answer of no statement is taken off.
read -r id6 secret6 < <(new_session /dev/null)
[ "$(event "$id6" "$secret6" 0 "$first_obj" "$first_event" | cut -d' ' -f1)" = 200 ] || { echo "figure 6's session did not start" >&2; exit 1; }
seq6=1
many_seconds() { # n: fastest, the fastest answer's seconds (no subshell: it numbers the events)
  local n=$1 times=()
  for _ in $(seq "$repeats"); do
    times+=("$(curl -s --compressed -o "$work/many.js" -w '%{time_total}' -X POST -H 'X-Requested-With: XMLHttpRequest' \
      -H "Cookie: $secret6" "$base/HandleEvent?IsEvent=1&Obj=$many_obj&Evt=many&n=$n&_S_ID=$id6&_seq_=$(printf %x $seq6)")")
    seq6=$((seq6 + 1))
    [ "$(grep -o 'window\.__many=' "$work/many.js" | wc -l)" = "$n" ] || { echo "an answer of $n statements was not" >&2; exit 1; }
  done
  fastest=$(printf '%s\n' "${times[@]}" | sort -g | head -n 1)
}
many_seconds 0
empty=$fastest
per=()
for n in 1000 10000 100000; do
  many_seconds "$n"
  per+=("$(awk -v t="$fastest" -v e="$empty" -v n="$n" 'BEGIN {printf "%.3f", (t - e) * 1e6 / n}')")
done
r6=$(ratio "${per[2]}" "${per[0]}")
note "figure 6: microseconds per statement in answers of 1,000, 10,000 and 100,000 statements: ${per[*]}" \
  "(fastest of $repeats, less the $(awk -v e="$empty" 'BEGIN{printf "%.2f", e * 1000}') ms of an empty answer);" \
  "linear when the 100,000 case is within 1.5x the 1,000 case"
figure 6 "us per statement at 100,000 / 1,000" "${per[2]}" "1,000: ${per[0]}" "$r6" "linear: <= 1.5" \
  "$(verdict at_most "$r6" 1.5)"
bench_stop_pellum

# Figure 4: memory per established session of pellum, and after they ended (memory.sh).
ZOL_BENCH_FIGURES=$work/memory.figures PELLUM=$bench_pellum_binary bench_pin=$server_cpus \
  load bash "$root/bench/sessions/memory.sh" "$idle" "$((2 * load_count))" held >"$work/memory.out" 2>&1 ||
  { cat "$work/memory.out" >&2; exit 1; }
read -r _ mem_start mem_warm mem_held mem_end <"$work/memory.figures"
per_session=$(awk -v w="$mem_warm" -v h="$mem_held" -v n="$idle" 'BEGIN {printf "%.1f", (h - w) / n}')
back=$(awk -v s="$mem_start" -v e="$mem_end" 'BEGIN {printf "%.2f", e / s}')
note "figure 4: pellum's resident KiB at start $mem_start, with 1 session $mem_warm, with $idle held $mem_held," \
  "after they ended $mem_end ($back of the start)"
ok4=missed
at_most "$per_session" 29 && at_most "$back" 1.2 && ok4=met
figure 4 "KiB per session, $idle held; end/start" "$per_session" "end/start $back" "-" "<= 29 KiB, end <= 1.2 start" \
  "$ok4"

echo "goals: $met of 6 met"

# ---- the results file
mkdir -p "$root/bench/results"
results=$root/bench/results/$(date +%Y-%m-%d-%H%M)-$(hostname -s 2>/dev/null || echo run).md
{
  echo "# bench/run.sh, $mode run, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo
  echo "$(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')); servers on cores" \
    "$server_cpus, load on $load_cpus; ${seconds}s per load, $connections connections; load average at the end" \
    "$(cut -d' ' -f1-3 /proc/loadavg); commit $commit"
  echo
  echo "| # | figure | value | reference | ratio | goal | |"
  echo "|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}" | sort -t'|' -k2n
  echo
  printf -- '- %s\n' "${notes[@]}"
  echo
  echo "goals: $met of 6 met"
} >"$results"
echo "results: ${results#"$root"/}"
