#!/usr/bin/env bash
# Times whole tuvo commands side by side with curl making the same requests, in one run:
#
#   tuvo --help                      vs  curl --version
#   tuvo keys list                   vs  curl, the same signed GET /v1/<company>/keys,
#                                        and the floors: the same GET by bench/tls_floor.c,
#                                        linked with OpenSSL statically (as tuvo is) and shared
#   tuvo projects settings describe  vs  curl, the same GET /v1/settings_describe
#
# each request pair twice: trusting the local authority through one PEM file (SSL_CERT_FILE for
# tuvo, --cacert for curl), and through the default trust set up as a hashed directory
# (SSL_CERT_DIR for all). Prints a Markdown table of median wall times, tuvo's ratios to curl and
# to each floor, and the median peak RSS of each command (from /usr/bin/time -v).
#
#   bench/commands.sh        TUVO_BENCH_RUNS sets the timed runs per command (default 40)
#
# The runs are made in TUVO_BENCH_ROUNDS rounds (default 5), each a hyperfine run of all the
# commands of a row, so that a change in the machine's load while the row is timed falls on all of
# them alike; the medians are taken over the runs of every round.
#
# With TUVO_BENCH_PROFILE=DIR it times nothing and profiles `tuvo keys list` (trust file) and
# `tuvo --help` instead, writing into DIR: strace -r of each, the dynamic loader's statistics
# (LD_DEBUG=statistics), perf's top symbols over 20 runs of each (software clock: this machine has
# no hardware counters), the resident memory by mapping at exit (bench/rss_at_exit.py) and
# massif's heap peak.
#
# With TUVO_BENCH_TRACE=DIR it times nothing and records, for each command above that tuvo runs,
# where its code ran (DIR/NAME.superblocks, from valgrind's lackey): bench/code_order.sh uses it.
#
# With TUVO_BENCH_WINDOWS=DIR (a build tree of the windows preset, for the same endpoint) it also
# times `tuvo.exe keys list` under Wine (trust file) beside the Linux `tuvo keys list` and the
# Windows floor (bench/tls_floor_win32.c, cross-built here with MinGW-w64: the same signed GET on
# Schannel and CNG, with tuvo.exe's own check of the server's certificate), in a table of its own;
# both run in a Wine prefix of the run's own, tuvo.exe's configuration in that profile.
#
# With TUVO_BENCH_STATIC=DIR (a build tree of the linux-static preset, for the same endpoint) it
# also times the static program's `tuvo --help` and `tuvo keys list` (trust file) beside this
# build's and the floors, among them the floor linked as the static program is (bench/tls_floor.c
# built here against the static program's sysroot: musl, its allocator and its OpenSSL), in a
# table of its own.
# A static program reads /etc/passwd itself: that table is timed in a mount namespace whose
# /etc/passwd is the temporary account record.
#
# Builds tuvo, tuvo-server and the floors in release mode against the local endpoint
# (localhost:TUVO_BENCH_PORT, default 18443) in build/bench-commands; TUVO_BENCH_BUILD names a
# release build directory (with bench/tls_floor and bench/tls_floor_static built) to use as it is
# instead.
# Runs the service on the build's endpoint with a throwaway database. Both programs run with the same environment: a
# temporary home (through HOME and, with nss_wrapper, the account record), so the user's own
# ~/.tuvo-io.yaml is never read or written. curl gets the signature headers computed here with
# openssl just before each timing, as a script would.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${TUVO_BENCH_RUNS:-40}"
rounds="${TUVO_BENCH_ROUNDS:-5}"
rss_runs=5
build="${TUVO_BENCH_BUILD:-}"
bench_port="${TUVO_BENCH_PORT:-18443}"

for tool in hyperfine curl openssl c_rehash python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "commands.sh: $tool is missing" >&2; exit 2; }
done

if [ -z "$build" ]; then
  build=build/bench-commands
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTUVO_ENDPOINT_SERVER="localhost:$bench_port" -DTUVO_BUILD_BENCH=ON -DTUVO_BUILD_TESTS=OFF \
    >/dev/null
  cmake --build "$build" --target tuvo tuvo-server tls_floor tls_floor_static >/dev/null
fi
endpoint="$(sed -n 's/^TUVO_ENDPOINT_SERVER:STRING=//p' "$build/CMakeCache.txt")"
case "$endpoint" in
  localhost:* | 127.0.0.1:*) ;;
  *) echo "commands.sh: $build talks to $endpoint, not to a local service" >&2; exit 2 ;;
esac
# tuvo is found through PATH, so that hyperfine and /usr/bin/time run the same file.
PATH="$(realpath "$build"):$PATH"
server="$(realpath "$build/server/tuvo-server")"
floor="$(realpath "$build/bench/tls_floor")"
floor_static="$(realpath "$build/bench/tls_floor_static")"
version="$(sed -n 's/^project(tuvo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The service, its authority and one account with a key pair.
./scripts/make-certs.sh "$work/certs" >/dev/null
ca="$work/certs/ca.pem"
port="${endpoint##*:}"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "commands.sh: port $port is taken; stop whatever listens there first" >&2
  exit 2
fi
"$server" serve --listen "127.0.0.1:$port" --db "$work/tuvo.db" \
  --cert "$work/certs/server.pem" --key "$work/certs/server.key" --outbox "$work/outbox" \
  2>"$work/server.log" &
server_pid=$!
until curl -s --cacert "$ca" "https://$endpoint/v1/settings_describe" >/dev/null; do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "commands.sh: tuvo-server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
company=bench
read -r key secret < <("$server" create-account --db "$work/tuvo.db" --company "$company" \
  --email bench@example.test --password "$(openssl rand -hex 16)" --plan io.pro)

# The default trust as a hashed directory holding only the local authority.
mkdir -p "$work/trust"
cp "$ca" "$work/trust/tuvo-local-ca.pem"
c_rehash "$work/trust" >/dev/null

# The temporary home, holding the configuration file; the account record points there too.
home="$work/home"
mkdir -p "$home"
printf 'company: %s\nkey: %s\nsecret: %s\n' "$company" "$key" "$secret" >"$home/.tuvo-io.yaml"
chmod 600 "$home/.tuvo-io.yaml"
printf '%s:x:%s:%s:bench:%s:/bin/sh\n' "$(id -un)" "$(id -u)" "$(id -g)" "$home" >"$work/passwd"
printf '%s:x:%s:\n' "$(id -gn)" "$(id -g)" >"$work/group"
base_env=(PATH="$PATH" HOME="$home" TZ=UTC LD_PRELOAD=libnss_wrapper.so
          NSS_WRAPPER_PASSWD="$work/passwd" NSS_WRAPPER_GROUP="$work/group")
file_trust=(SSL_CERT_FILE="$ca")
dir_trust=(SSL_CERT_DIR="$work/trust")

# The signature headers tuvo sends, for a curl command line (hyperfine splits on blanks).
signed_headers() {
  local timestamp signature
  timestamp="$(date +%s)"
  signature="$(printf '%s' "$key:$timestamp" | openssl dgst -sha256 -hmac "$secret" -r | cut -d' ' -f1)"
  echo "-H x-tuvo-key:$key -H x-tuvo-timestamp:$timestamp -H x-tuvo-signature:$signature"
}

# profile DIR: the profiles named at the top, of one signed request and of a help page.
profile() {
  local dir="$1" name args
  mkdir -p "$dir"
  for name in keys help; do
    args="keys list"
    [ "$name" = help ] && args="--help"
    local -a run=(env -i "${base_env[@]}" "${file_trust[@]}")
    # shellcheck disable=SC2086
    "${run[@]}" strace -f -r -o "$dir/$name.strace" tuvo $args >/dev/null
    # shellcheck disable=SC2086
    "${run[@]}" LD_DEBUG=statistics tuvo $args 2>"$dir/$name.ld-statistics" >/dev/null
    # shellcheck disable=SC2016
    "${run[@]}" perf record -q -F 20000 -g -o "$dir/$name.perf.data" -- \
      sh -c 'for i in $(seq 20); do tuvo '"$args"' >/dev/null; sleep 0.02; done' 2>/dev/null
    # Shares of tuvo's own samples (the loop's shell and sleep left out), by library and by symbol.
    perf report -i "$dir/$name.perf.data" --no-children -g none --sort comm,dso --stdio \
      2>/dev/null | awk '$2 == "tuvo" { share[$3] = $1 + 0; total += $1 }
        END { for (d in share) printf "%6.2f%%  %s\n", 100 * share[d] / total, d }' |
      sort -rn >"$dir/$name.perf-dso"
    perf report -i "$dir/$name.perf.data" --comms tuvo --percentage relative --no-children \
      -g none --sort dso,sym --stdio 2>/dev/null | grep '%' >"$dir/$name.perf-sym" || true
    # shellcheck disable=SC2086
    "${run[@]}" gdb -q -batch -x bench/rss_at_exit.py --args tuvo $args 2>/dev/null |
      grep ' kB ' >"$dir/$name.rss-at-exit"
    # shellcheck disable=SC2086
    [ -n "${TUVO_BENCH_GDB_EXTRA:-}" ] && "${run[@]}" gdb -q -batch -x "$TUVO_BENCH_GDB_EXTRA" \
      --args tuvo $args 2>/dev/null >"$dir/$name.extra"
    # shellcheck disable=SC2086
    "${run[@]}" valgrind -q --tool=massif --massif-out-file="$dir/$name.massif" tuvo $args \
      >/dev/null 2>&1
    ms_print "$dir/$name.massif" >"$dir/$name.massif.txt"
  done
  echo "profiles written to $dir"
}
if [ -n "${TUVO_BENCH_PROFILE:-}" ]; then
  profile "$(realpath -m "$TUVO_BENCH_PROFILE")"
  exit 0
fi

# trace DIR: for each command that the script times, the addresses where its code began a block
# (valgrind's lackey), one file per command: what bench/code_order.py lays out together.
trace() {
  local dir="$1" name args trust
  mkdir -p "$dir"
  for name in help keys_file keys_dir describe_file describe_dir; do
    case "$name" in
      help) args="--help" ;;
      keys_*) args="keys list" ;;
      describe_*) args="projects settings describe" ;;
    esac
    case "$name" in
      *_file) trust=("${file_trust[@]}") ;;
      *_dir) trust=("${dir_trust[@]}") ;;
      *) trust=() ;;
    esac
    # shellcheck disable=SC2086
    env -i "${base_env[@]}" "${trust[@]}" valgrind -q --tool=lackey --vex-guest-chase=no \
      --trace-superblocks=yes --log-file="$dir/$name.lackey" tuvo $args >/dev/null
    sed -n 's/^SB //p' "$dir/$name.lackey" | sort -u >"$dir/$name.superblocks"
    rm "$dir/$name.lackey"
    sleep 0.2  # under the service's per-second rate limit
  done
  echo "superblocks written to $dir"
}
if [ -n "${TUVO_BENCH_TRACE:-}" ]; then
  trace "$(realpath -m "$TUVO_BENCH_TRACE")"
  exit 0
fi

results="$work/results"
mkdir -p "$results"

# compare NAME TRUST TUVO_ARGS CURL_ARGS [FLOOR_ARGS]: the commands timed in one hyperfine run. A
# short pause before each request (not timed) keeps the calls under the service's per-second rate
# limit.
compare() {
  local name="$1" trust="$2" tuvo_args="$3" curl_args="$4" floor_args="${5:-}"
  local -a trust_env=()
  case "$trust" in
    file) trust_env=("${file_trust[@]}") ;;
    dir) trust_env=("${dir_trust[@]}") ;;
  esac
  local -a pause=()
  [ "$trust" != none ] && pause=(--prepare "sleep 0.02")
  local -a commands=(-n tuvo "tuvo $tuvo_args" -n curl "curl $curl_args")
  local -A line=([tuvo]="tuvo $tuvo_args" [curl]="curl $curl_args")
  if [ -n "$floor_args" ]; then
    commands+=(-n floor_static "$floor_static $floor_args" -n floor "$floor $floor_args")
    line[floor_static]="$floor_static $floor_args"
    line[floor]="$floor $floor_args"
  fi
  local round
  for round in $(seq "$rounds"); do
    env -i "${base_env[@]}" "${trust_env[@]}" hyperfine -N --style none --warmup 3 \
      --runs $(((runs + rounds - 1) / rounds)) "${pause[@]}" \
      --export-json "$results/$name.$round.json" "${commands[@]}" >/dev/null
  done
  for program in "${!line[@]}"; do
    for _ in $(seq "$rss_runs"); do
      # shellcheck disable=SC2086
      env -i "${base_env[@]}" "${trust_env[@]}" /usr/bin/time -v ${line[$program]} \
        2>&1 >/dev/null | sed -n 's/^\tMaximum resident set size (kbytes): //p'
    done >"$results/$name.$program.rss"
  done
}

keys_url="https://$endpoint/v1/$company/keys"
describe_url="https://$endpoint/v1/settings_describe"
agent="-A tuvo/$version"
floor_args="${endpoint%:*} $port /v1/$company/keys $key $secret"

compare help none "--help" "--version"
compare keys_file file "keys list" "-sS --fail $agent --cacert $ca $(signed_headers) $keys_url" \
  "$floor_args"
compare keys_dir dir "keys list" "-sS --fail $agent $(signed_headers) $keys_url" "$floor_args"
compare describe_file file "projects settings describe" "-sS --fail $agent --cacert $ca $describe_url"
compare describe_dir dir "projects settings describe" "-sS --fail $agent $describe_url"

# The Linux and Windows builds of one command, side by side; Wine is started once beforehand, so
# the timings hold tuvo.exe's run under a running Wine, not Wine's own start.
compare_windows() {
  local windows_build="$1" prefix="$work/wine" round
  local exe
  exe="$(realpath "$windows_build/tuvo.exe")"
  if ! grep -qx "TUVO_ENDPOINT_SERVER:STRING=$endpoint" "$windows_build/CMakeCache.txt"; then
    echo "commands.sh: $windows_build does not talk to $endpoint" >&2
    exit 2
  fi
  ./scripts/wine-run.sh "$prefix" cmd /c echo >/dev/null
  local profile="$prefix/drive_c/users/$(id -un)"
  cp "$home/.tuvo-io.yaml" "$profile/.tuvo-io.yaml"
  local -a wine_env=(WINEPREFIX="$prefix" HOME="$prefix/home" WINEDEBUG=-all DISPLAY=
                     SSL_CERT_FILE="Z:$ca")
  if ! env -i "${base_env[@]}" "${wine_env[@]}" wine "$exe" keys list | grep -q "$key"; then
    echo "commands.sh: tuvo.exe keys list did not list the key" >&2
    exit 1
  fi
  local floor_exe="$work/tls_floor_win32.exe"
  x86_64-w64-mingw32-gcc -std=c11 -O2 -Wall -Wextra -o "$floor_exe" bench/tls_floor_win32.c \
    -lws2_32 -lsecur32 -lcrypt32 -lbcrypt
  if ! env -i "${base_env[@]}" "${wine_env[@]}" wine "$floor_exe" $floor_args >/dev/null; then
    echo "commands.sh: the Windows floor did not get its reply" >&2
    exit 1
  fi
  # Wine's times swing with the machine's load far more than native ones: short rounds of five
  # runs each, so that a swing falls on all three programs alike.
  for round in $(seq $(((runs + 4) / 5))); do
    env -i "${base_env[@]}" "${file_trust[@]}" hyperfine -N --style none --warmup 1 \
      --runs 5 --prepare "sleep 0.02" \
      --export-json "$results/windows.$round.json" -n tuvo "tuvo keys list" \
      -n tuvo.exe "env ${wine_env[*]} wine $exe keys list" \
      -n floor.exe "env ${wine_env[*]} wine $floor_exe $floor_args" >/dev/null
  done
}
if [ -n "${TUVO_BENCH_WINDOWS:-}" ]; then
  compare_windows "$TUVO_BENCH_WINDOWS"
fi

# The static program beside this build, the help page and a signed request each in one hyperfine
# run, inside a mount namespace with the temporary account record as /etc/passwd.
compare_static() {
  local static_build="$1" sysroot round name args
  local static floor_musl="$work/tls_floor_musl"
  static="$(realpath "$static_build/tuvo")"
  if ! grep -qx "TUVO_ENDPOINT_SERVER:STRING=$endpoint" "$static_build/CMakeCache.txt"; then
    echo "commands.sh: $static_build does not talk to $endpoint" >&2
    exit 2
  fi
  sysroot="$(./scripts/build-musl-deps.sh x86_64)"
  clang-16 --target=x86_64-linux-musl --sysroot="$sysroot" --gcc-toolchain="$sysroot" -fuse-ld=lld \
    -static-pie -fPIE --rtlib=compiler-rt --unwindlib=libunwind -std=c11 -O2 -Wall -Wextra \
    -o "$floor_musl" "$sysroot/usr/lib/mimalloc.o" bench/tls_floor.c -lssl -lcrypto
  local -a namespace=(unshare --mount --propagation private sh -c
                      'mount --bind "$0" /etc/passwd && exec "$@"' "$work/passwd")
  for name in help keys; do
    local -a commands=() trust_env=()
    if [ "$name" = help ]; then
      commands=(-n tuvo "tuvo --help" -n tuvo_static "$static --help")
    else
      trust_env=("${file_trust[@]}")
      commands=(--prepare "sleep 0.02" -n tuvo "tuvo keys list" -n tuvo_static "$static keys list"
                -n floor_static "$floor_static $floor_args" -n floor_musl "$floor_musl $floor_args")
    fi
    for round in $(seq "$rounds"); do
      "${namespace[@]}" env -i "${base_env[@]}" "${trust_env[@]}" hyperfine -N --style none \
        --warmup 3 --runs $(((runs + rounds - 1) / rounds)) \
        --export-json "$results/static_$name.$round.json" "${commands[@]}" >/dev/null
    done
    local index
    # Each "-n NAME COMMAND" of the list.
    for ((index = 0; index < ${#commands[@]}; index++)); do
      [ "${commands[index]}" = -n ] || continue
      for _ in $(seq "$rss_runs"); do
        # shellcheck disable=SC2086
        "${namespace[@]}" env -i "${base_env[@]}" "${trust_env[@]}" /usr/bin/time -v \
          ${commands[index + 2]} 2>&1 >/dev/null | sed -n 's/^\tMaximum resident set size (kbytes): //p'
      done >"$results/static_$name.${commands[index + 1]}.rss"
    done
  done
  # The static program found the key as the account record says.
  "${namespace[@]}" env -i "${base_env[@]}" "${file_trust[@]}" "$static" keys list | grep -q "$key"
}
if [ -n "${TUVO_BENCH_STATIC:-}" ]; then
  compare_static "$TUVO_BENCH_STATIC"
fi

refused="$(grep -c ' 429 ' "$work/server.log" || true)"
[ "$refused" = 0 ] || echo "warning: the service refused $refused requests over its rate limit" >&2

python3 - "$results" <<'PY'
import json, statistics, sys
from pathlib import Path

results = Path(sys.argv[1])
rows = [
    ("help", "`tuvo --help` vs `curl --version`", ""),
    ("keys_file", "`tuvo keys list`", "trust file"),
    ("keys_dir", "`tuvo keys list`", "hashed directory"),
    ("describe_file", "`tuvo projects settings describe`", "trust file"),
    ("describe_dir", "`tuvo projects settings describe`", "hashed directory"),
]

def rss(name, program):
    path = results / f"{name}.{program}.rss"
    if not path.exists():
        return "–"
    values = [int(v) for v in path.read_text().split()]
    return f"{statistics.median(values) / 1024:.1f} MB"

programs = ("tuvo", "curl", "floor_static", "floor")
print("| Command | Trust | tuvo median | curl median | static floor median | shared floor median "
      "| tuvo / curl | tuvo / static floor | tuvo / shared floor | tuvo peak RSS | curl peak RSS "
      "| static floor peak RSS | shared floor peak RSS |")
print("|---|---|" + "---:|" * 11)
for name, label, trust in rows:
    times = {}
    for round_file in results.glob(f"{name}.*.json"):
        for result in json.loads(round_file.read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    timings = {command: statistics.median(values) for command, values in times.items()}
    tuvo = timings["tuvo"]
    medians = [f"{timings[p] * 1000:.2f} ms" if p in timings else "–" for p in programs]
    ratios = [f"{tuvo / timings[p]:.2f}" if p in timings else "–" for p in programs[1:]]
    cells = medians + ratios + [rss(name, p) for p in programs]
    print(f"| {label} | {trust} | " + " | ".join(cells) + " |")

def medians(pattern):
    times = {}
    for round_file in results.glob(pattern):
        for result in json.loads(round_file.read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    return {command: statistics.median(values) for command, values in times.items()}

if list(results.glob("static_help.*.json")):
    static_programs = ("tuvo", "tuvo_static", "floor_static", "floor_musl")
    print("\n| Command | Trust | tuvo (glibc) median | tuvo (static) median "
          "| static-OpenSSL floor (glibc) median | static floor (musl) median "
          "| static / glibc tuvo | static / static-OpenSSL floor | static / musl floor "
          "| tuvo (glibc) peak RSS | tuvo (static) peak RSS | static-OpenSSL floor peak RSS "
          "| musl floor peak RSS |")
    print("|---|---|" + "---:|" * 11)
    for name, label, trust in (("static_help", "`tuvo --help`", ""),
                               ("static_keys", "`tuvo keys list`", "trust file")):
        timings = medians(f"{name}.*.json")
        static = timings["tuvo_static"]
        cells = [f"{timings[p] * 1000:.2f} ms" if p in timings else "–" for p in static_programs]
        cells += [f"{static / timings[p]:.2f}" if p in timings else "–"
                  for p in ("tuvo", "floor_static", "floor_musl")]
        cells += [rss(name, p) for p in static_programs]
        print(f"| {label} | {trust} | " + " | ".join(cells) + " |")

rounds = list(results.glob("windows.*.json"))
if rounds:
    times = {}
    for round_file in rounds:
        for result in json.loads(round_file.read_text())["results"]:
            times.setdefault(result["command"], []).extend(result["times"])
    linux, windows, floor = (statistics.median(times[name])
                             for name in ("tuvo", "tuvo.exe", "floor.exe"))
    print("\n| Command | Trust | tuvo (Linux) median | tuvo.exe (Wine) median "
          "| Windows floor (Wine) median | tuvo.exe / Windows floor | tuvo.exe / tuvo |")
    print("|---|---|---:|---:|---:|---:|---:|")
    print(f"| `tuvo keys list` | trust file | {linux * 1000:.2f} ms | {windows * 1000:.2f} ms "
          f"| {floor * 1000:.2f} ms | {windows / floor:.2f} | {windows / linux:.2f} |")
PY
