#!/usr/bin/env bash
# Writes src/main/hot_code.ld: the list of the code sections that tuvo's timed commands execute,
# which the link places side by side ahead of the rest (see bench/code_order.py). Builds tuvo at
# fixed addresses with its link map in build/bench-code-order, records where each command of
# bench/commands.sh runs under valgrind's lackey, and lists the sections holding those addresses.
# Run it again when `code_order.py check` (the code_layout test) says the list has gone stale.
#
# The service listens on a fixed port: on a machine where other builds run their tests, run it in
# a network namespace of its own, as bench/commands.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v valgrind >/dev/null || { echo "code_order.sh: valgrind is missing" >&2; exit 2; }
build=build/bench-code-order
port="${TUVO_BENCH_PORT:-18443}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUVO_LINK_MAP=ON \
  -DTUVO_ENDPOINT_SERVER="localhost:$port" -DTUVO_BUILD_BENCH=ON -DTUVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tuvo tuvo-server tls_floor tls_floor_static >/dev/null
traces="$(mktemp -d)"
trap 'rm -rf "$traces"' EXIT
TUVO_BENCH_BUILD="$build" TUVO_BENCH_TRACE="$traces" bench/commands.sh
python3 bench/code_order.py write "$build/tuvo.map" "$traces"/*.superblocks >src/main/hot_code.ld
echo "src/main/hot_code.ld: $(grep -c '^    \*' src/main/hot_code.ld) sections"
