#!/usr/bin/env bash
# Times whole tuvo commands side by side with curl making the same requests, in one run:
#
#   tuvo --help                      vs  curl --version
#   tuvo keys list                   vs  curl, the same signed GET /v1/<company>/keys
#   tuvo projects settings describe  vs  curl, the same GET /v1/settings_describe
#
# each request pair twice: trusting the local authority through one PEM file (SSL_CERT_FILE for
# tuvo, --cacert for curl), and through the default trust set up as a hashed directory
# (SSL_CERT_DIR for both). Prints a Markdown table of median wall times, tuvo's ratio to curl and
# the median peak RSS of each command (from /usr/bin/time -v).
#
#   bench/commands.sh        TUVO_BENCH_RUNS sets the timed runs per command (default 40)
#
# Builds tuvo and tuvo-server in release mode against the local endpoint (localhost:18443) in
# build/bench-commands; TUVO_BENCH_BUILD names a release build directory to use as it is instead.
# Runs the service on the build's endpoint with a throwaway database. Both programs run with the same environment: a
# temporary home (through HOME and, with nss_wrapper, the account record), so the user's own
# ~/.tuvo-io.yaml is never read or written. curl gets the signature headers computed here with
# openssl just before each timing, as a script would.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${TUVO_BENCH_RUNS:-40}"
rss_runs=5
build="${TUVO_BENCH_BUILD:-}"

for tool in hyperfine curl openssl c_rehash python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "commands.sh: $tool is missing" >&2; exit 2; }
done

if [ -z "$build" ]; then
  build=build/bench-commands
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTUVO_ENDPOINT_SERVER=localhost:18443 \
    -DTUVO_BUILD_BENCH=ON -DTUVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target tuvo tuvo-server >/dev/null
fi
endpoint="$(sed -n 's/^TUVO_ENDPOINT_SERVER:STRING=//p' "$build/CMakeCache.txt")"
case "$endpoint" in
  localhost:* | 127.0.0.1:*) ;;
  *) echo "commands.sh: $build talks to $endpoint, not to a local service" >&2; exit 2 ;;
esac
# tuvo is found through PATH, so that hyperfine and /usr/bin/time run the same file.
PATH="$(realpath "$build"):$PATH"
server="$(realpath "$build/server/tuvo-server")"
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

results="$work/results"
mkdir -p "$results"

# compare NAME TRUST TUVO_ARGS CURL_ARGS: both commands timed in one hyperfine run. A short pause
# before each request (not timed) keeps the calls under the service's per-second rate limit.
compare() {
  local name="$1" trust="$2" tuvo_args="$3" curl_args="$4"
  local -a trust_env=()
  case "$trust" in
    file) trust_env=("${file_trust[@]}") ;;
    dir) trust_env=("${dir_trust[@]}") ;;
  esac
  local -a pause=()
  [ "$trust" != none ] && pause=(--prepare "sleep 0.02")
  env -i "${base_env[@]}" "${trust_env[@]}" hyperfine -N --style none --warmup 3 --runs "$runs" \
    "${pause[@]}" --export-json "$results/$name.json" \
    -n tuvo "tuvo $tuvo_args" -n curl "curl $curl_args" >/dev/null
  for program in tuvo curl; do
    local args="$tuvo_args"
    [ "$program" = curl ] && args="$curl_args"
    for _ in $(seq "$rss_runs"); do
      # shellcheck disable=SC2086
      env -i "${base_env[@]}" "${trust_env[@]}" /usr/bin/time -v "$program" $args \
        2>&1 >/dev/null | sed -n 's/^\tMaximum resident set size (kbytes): //p'
    done >"$results/$name.$program.rss"
  done
}

keys_url="https://$endpoint/v1/$company/keys"
describe_url="https://$endpoint/v1/settings_describe"
agent="-A tuvo/$version"

compare help none "--help" "--version"
compare keys_file file "keys list" "-sS --fail $agent --cacert $ca $(signed_headers) $keys_url"
compare keys_dir dir "keys list" "-sS --fail $agent $(signed_headers) $keys_url"
compare describe_file file "projects settings describe" "-sS --fail $agent --cacert $ca $describe_url"
compare describe_dir dir "projects settings describe" "-sS --fail $agent $describe_url"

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

def rss_mb(name, program):
    values = [int(v) for v in (results / f"{name}.{program}.rss").read_text().split()]
    return statistics.median(values) / 1024

print("| Command | Trust | tuvo median | curl median | tuvo / curl | tuvo peak RSS | curl peak RSS |")
print("|---|---|---:|---:|---:|---:|---:|")
for name, label, trust in rows:
    timings = {r["command"]: r for r in json.loads((results / f"{name}.json").read_text())["results"]}
    tuvo, curl = timings["tuvo"]["median"], timings["curl"]["median"]
    print(f"| {label} | {trust} | {tuvo * 1000:.2f} ms | {curl * 1000:.2f} ms | {tuvo / curl:.2f} "
          f"| {rss_mb(name, 'tuvo'):.1f} MB | {rss_mb(name, 'curl'):.1f} MB |")
PY
