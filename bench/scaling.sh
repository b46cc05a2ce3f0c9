#!/usr/bin/env bash
# How tuvo reads long and hostile replies, as one Markdown table (bench/README.md says what each
# row is):
#
#   bench/scaling.sh TUVO_BINARY [BEFORE_BINARY]
#
# Each binary is a build of tuvo against localhost:$TUVO_BENCH_PORT (default 18443, the dev and
# demo presets, or the static program's linux-static); with BEFORE_BINARY both are timed in the
# same run, side by side. A static program needs root (for its account record). A small fake of
# the service on that port answers each command with a reply made here: keys and projects lists
# of 1,000 to 100,000 rows, and lists of empty objects of 480 KB and of 63 MiB (just under the
# client's bound on a reply). curl fetches the same bytes in the same run, writing them into the
# pipe that takes tuvo's table (and, in a column beside, to /dev/null). Each figure is the
# median of TUVO_BENCH_RUNS runs (default 5; a run longer than 5 s is not repeated, one longer
# than 60 s is stopped). Run it in a network namespace of its own:
#
#   unshare -n sh -c 'ip link set lo up && bench/scaling.sh build/demo/tuvo'
#
# Needs python3, openssl and curl. A few minutes; add as much as the before binary takes.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  sed -n '2,20s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
for binary in "$@"; do
  [ -x "$binary" ] || { echo "not an executable: $binary" >&2; exit 2; }
done
cd "$(dirname "$0")/.."
# As root, in a mount namespace of its own, where the script gives a static tuvo its home.
if [ "$(id -u)" -eq 0 ]; then
  exec unshare -m --propagation private python3 bench/scaling.py "$@"
fi
exec python3 bench/scaling.py "$@"
