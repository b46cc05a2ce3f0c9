#!/usr/bin/env bash
# Load and abuse figures of one tuvo-server binary, as one Markdown table (bench/README.md says
# what each figure means):
#
#   bench/service.sh SERVER_BINARY [TUVO_BINARY]
#
# SERVER_BINARY is any build of tuvo-server; TUVO_BINARY a dev build of tuvo (endpoint
# localhost:18443), for the figure of a fresh client's `tuvo keys list` (left out without it).
# The service listens on 127.0.0.1:$TUVO_BENCH_PORT (default 18443), so run it in a network
# namespace of its own:
#
#   unshare -n sh -c 'ip link set lo up && bench/service.sh SERVER_BINARY build/dev/tuvo'
#
# Needs python3, openssl and wrk (apt-get install wrk). About two minutes.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  sed -n '2,14s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
for binary in "$@"; do
  [ -x "$binary" ] || { echo "not an executable: $binary" >&2; exit 2; }
done
# 1,200 attacking connections and as many on the service's side, in this process tree.
if ! ulimit -n 8192 2>/dev/null; then
  ulimit -n "$(ulimit -Hn)"
  echo "open files limited to $(ulimit -n): the attack's figures need 2,500 or more" >&2
fi
exec python3 "$(dirname "$0")/service_load.py" "$(realpath "$1")" ${2:+"$(realpath "$2")"}
