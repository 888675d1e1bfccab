#!/usr/bin/env bash
# New users through a flood of bare start pages, and a race for the last places, to be run by hand
# on an optimised build: pellum as shipped (250 sessions, a tenth of them per address's shadow
# sessions once the list nears its kept places, 15 s of grace for a page still loading, the last
# fifth of the places kept for addresses with no page loading) gets
#   flood   about 165 bare pages per second from 16 addresses, while 50 users (one every 100 ms,
#           each from its own address) open the page and send their first event 2 s later;
#   flood8  the same from 8 addresses;
#   race    300 users asking for their pages at once, each sending its first event 2 s later;
# each on a fresh server. bench/sessions/flood.py prints what the users got.
#   bench/sessions/flood.sh [cases...]
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(flood flood8 race)
bench_tools python3:python3
[ -n "${PELLUM:-}" ] || { bench_build; PELLUM=$bench_pellum_binary; }
bench_work flood-bench
status=0
for name in "${cases[@]}"; do
  rm -rf "$work/pellum"
  bench_pellum "$work/pellum" "$PELLUM" "$work/pellum.out"
  echo "== $name"
  case $name in
  flood) python3 "$bench_root/bench/sessions/flood.py" "$port" flood || status=1 ;;
  flood8) python3 "$bench_root/bench/sessions/flood.py" "$port" flood --addresses 8 || status=1 ;;
  race) python3 "$bench_root/bench/sessions/flood.py" "$port" race || status=1 ;;
  *) echo "unknown case $name" >&2; status=1 ;;
  esac
  bench_stop_pellum
done
exit $status
