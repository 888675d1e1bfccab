#!/usr/bin/env bash
# Memory benchmark of ended sessions, to be run by hand: pellum (as a node, so that it counts its
# sessions and takes more than its default 250 at once) serves a churn of sessions, each with its
# start page, its first Ajax event and its window's close; once every one has ended, the script
# prints the resident memory at start, after one session, at the peak and at the end, and the
# request rates of the churn and of wrk's numbered Ajax events. Each allocator variant runs on a
# fresh server:
#   held      the program as built, with all the sessions made first and ended only then: the
#             resident memory they hold together, per session, is printed after the table
#   trim      the program as built: a purge round that freed sessions gives free heap back
#   no-trim   the same with malloc_trim made a no-op (a preloaded stub): the heap keeps it all
#   jemalloc  Debian's jemalloc preloaded in place of glibc's allocator
# Installs wrk, curl, python3, gcc and libjemalloc2 (Debian) when missing.
# ZOL_BENCH_FIGURES names a file that gets one line per variant: name and resident memory in KiB at
# start, after one session, with the sessions held (held only, else 0) and at the end.
# The default load is 10,000 sessions from 16 client threads (as many connection threads, each
# with an arena of its own), every one ended by its window's close (Evt=bclose).
#   bench/sessions/memory.sh [sessions, default 10000] [threads, default 16] [variants...]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
root=$bench_root
sessions=${1:-10000}
threads=${2:-16}
shift $(($# < 2 ? $# : 2))
variants=("$@")
[ ${#variants[@]} -gt 0 ] || variants=(trim no-trim jemalloc)

bench_tools wrk:wrk curl:curl python3:python3 gcc:gcc
jemalloc=$(ls /usr/lib/*/libjemalloc.so.2 2>/dev/null | head -n 1 || true)
if [ -z "$jemalloc" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -q --no-install-recommends libjemalloc2 >/dev/null
  jemalloc=$(ls /usr/lib/*/libjemalloc.so.2 | head -n 1)
fi
[ -n "${PELLUM:-}" ] || { bench_build; PELLUM=$bench_pellum_binary; }

bench_work memory-bench

printf 'int malloc_trim(unsigned long pad) { (void)pad; return 0; }\n' >"$work/notrim.c"
gcc -shared -fPIC -O2 -o "$work/notrim.so" "$work/notrim.c"

# Resident memory in MB: all of it, and the anonymous part (heap, stacks), which leaves out the
# program's code and libraries that the first sessions page in.
rss() { awk '/^VmRSS:/{r=$2} /^RssAnon:/{a=$2} END{printf "%.0f/%.0f", r / 1024, a / 1024}' "/proc/$pellum_pid/status"; }
rss_kb() { awk '/^VmRSS:/{print $2}' "/proc/$pellum_pid/status"; }
growth() { awk -v s="$1" -v e="$2" 'BEGIN{printf "%+.0f%%", (e - s) * 100 / s}'; } # from to
peak() { awk '/^VmHWM:/{printf "%.0f", $2 / 1024}' "/proc/$pellum_pid/status"; }
threads() { awk '/^Threads:/{print $2}' "/proc/$pellum_pid/status"; }
count() { curl -s "http://127.0.0.1:$port/all_sessions" | tr ';' '\n' | grep -c . || true; }

run_variant() { # name
  local name=$1
  bench_preload=""
  case $name in
  no-trim) bench_preload=$work/notrim.so ;;
  jemalloc) bench_preload=$jemalloc ;;
  esac
  rm -rf "$work/pellum"
  bench_pellum "$work/pellum" "$PELLUM" "$work/pellum.out" /mode=node /node_id=1 /max_sessions=$((sessions + 100))
  sleep 1
  local start warm churn_line end events
  start=$(rss)
  start_kb=$(rss_kb)
  [ -z "${ZOL_BENCH_SMAPS:-}" ] || cp "/proc/$pellum_pid/smaps" "$ZOL_BENCH_SMAPS.$name.start"
  # One session that stays: a node whose last session ends takes no new ones.
  local keeper secret panel
  read -r keeper secret < <(bench_session "http://127.0.0.1:$port/m" "$work/keeper.html")
  panel=$(grep -o '[A-Za-z0-9_]*=new Ext\.form\.Panel' "$work/keeper.html" | head -n 1 | cut -d= -f1)
  curl -s -H "Cookie: $secret" -H 'X-Requested-With: XMLHttpRequest' \
    "http://127.0.0.1:$port/m/HandleEvent?_S_ID=$keeper&IsEvent=1&Obj=$panel&Evt=vpsize&width=375&height=667&_seq_=0" \
    >/dev/null
  warm=$(rss)
  warm_kb=$(rss_kb)
  local warm_threads
  warm_threads=$(threads)
  local held_kb=0
  if [ "$name" = held ]; then
    churn_line=$(python3 "$root/bench/sessions/churn.py" "$port" "$sessions" "$threads" --keep "$work/held")
    held_kb=$(rss_kb)
    python3 "$root/bench/sessions/churn.py" "$port" 0 "$threads" --close "$work/held" >/dev/null
  else
    churn_line=$(python3 "$root/bench/sessions/churn.py" "$port" "$sessions" "$threads")
  fi
  local top
  top=$(peak)
  # Every churned session has ended once only the keeper is listed; the round that freed the
  # last of them has then given the heap back, or is about to: one more round is waited for.
  for _ in $(seq 600); do
    [ "$(count)" -le 1 ] && break
    sleep 0.5
  done
  sleep 6
  # The cache eraser, behind the churn, releases the ids of ended sessions as their folders go,
  # and gives the heap back once more when it has caught up: only the keeper's folder is left
  # beside the shared resources.
  for _ in $(seq 600); do
    [ "$(find "$work/pellum/cache" -mindepth 3 -maxdepth 3 -type d ! -name res | wc -l)" -le 1 ] && break
    sleep 0.5
  done
  # Connection threads end after their idle time; the heap they cached goes back once they are
  # joined, within the listener's next wake.
  for _ in $(seq 80); do
    [ "$(threads)" -le "$warm_threads" ] && break
    sleep 0.5
  done
  sleep 2
  end=$(rss)
  end_kb=$(rss_kb)
  [ -z "${ZOL_BENCH_SMAPS:-}" ] || cp "/proc/$pellum_pid/smaps" "$ZOL_BENCH_SMAPS.$name.end"
  # Ajax events of the keeper's session over one connection. Unnumbered: wrk may build a request
  # it never sends, and a numbered session would wait for the number that went missing.
  cat >"$work/events.lua" <<LUA
request = function()
  return wrk.format("GET", "/m/HandleEvent?_S_ID=$keeper&IsEvent=1&Obj=bench&Evt=click",
    {["X-Requested-With"] = "XMLHttpRequest"})
end
LUA
  events=$(wrk -t1 -c1 -d5s -s "$work/events.lua" "http://127.0.0.1:$port/" 2>/dev/null |
    awk '/^Requests\/sec:/{printf "%.0f", $2}')
  printf '%-9s %9s %9s %9s %9s %9s %8s   %s; events/s %s\n' "$name" "$start" "$warm" "$top" "$end" \
    "$(growth "$start_kb" "$end_kb")" "$(growth "$warm_kb" "$end_kb")" "$churn_line" "$events"
  [ "$held_kb" = 0 ] || held_lines+=("$(awk -v w="$warm_kb" -v h="$held_kb" -v n="$sessions" \
    'BEGIN{printf "%.0f MB with the %d sessions held: %.1f KiB per session", h / 1024, n, (h - w) / n}')")
  [ -z "${ZOL_BENCH_FIGURES:-}" ] || echo "$name $start_kb $warm_kb $held_kb $end_kb" >>"$ZOL_BENCH_FIGURES"
  bench_stop_pellum
}
held_lines=()

printf '%d sessions, %d client threads; resident memory in MB, all/anonymous; end against start and 1 session\n' \
  "$sessions" "$threads"
printf '%-9s %9s %9s %9s %9s %9s %8s   %s\n' variant start "1 session" peak end "end/start" "end/1" churn
for v in "${variants[@]}"; do
  run_variant "$v"
done
for line in "${held_lines[@]}"; do echo "held: $line"; done
