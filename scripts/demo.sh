#!/usr/bin/env bash
# Builds tuvo and tuvo-server, starts the service on loopback with a fresh database, and walks the
# client through its first-run wizard (registering a new account) and its commands, showing each
# screen. Everything lives in a throwaway directory: the user's own ~/.tuvo-io.yaml is never read
# or written (the client sees a temporary home through HOME and through the account record).
#
#   scripts/demo.sh                 answers the wizard from redirected input
#   scripts/demo.sh --interactive   lets you answer the wizard yourself
set -euo pipefail
cd "$(dirname "$0")/.."

interactive=false
[ "${1:-}" = "--interactive" ] && interactive=true

./scripts/install-deps.sh demo
cmake --preset demo >/dev/null
cmake --build --preset demo

build=build/demo
work=$(mktemp -d)
home="$work/home"
mkdir -p "$home" "$work/outbox"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

./scripts/make-certs.sh "$work/certs" >/dev/null
"$build/server/tuvo-server" serve --listen 127.0.0.1:18443 --db "$work/tuvo.db" \
  --cert "$work/certs/server.pem" --key "$work/certs/server.key" --outbox "$work/outbox" \
  2>"$work/server.log" &
server_pid=$!
# A loaded machine can take a while to start it; the demo does not go on without it.
answered=false
for _ in $(seq 300); do
  if curl -s --cacert "$work/certs/ca.pem" https://localhost:18443/v1/settings_describe >/dev/null
  then
    answered=true
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! $answered; then
  echo "demo.sh: tuvo-server did not answer on localhost:18443; its log:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# The client's view of the world: a temporary home, also in the account record.
printf '%s:x:%s:%s:demo:%s:/bin/sh\n' "$(id -un)" "$(id -u)" "$(id -g)" "$home" >"$work/passwd"
printf '%s:x:%s:\n' "$(id -gn)" "$(id -g)" >"$work/group"
tuvo() {
  env -i PATH="$PATH" TERM="${TERM:-xterm}" TZ="${TZ:-UTC}" HOME="$home" \
    SSL_CERT_FILE="$work/certs/ca.pem" \
    NSS_WRAPPER_PASSWD="$work/passwd" NSS_WRAPPER_GROUP="$work/group" \
    LD_PRELOAD=libnss_wrapper.so "$build/tuvo" "$@"
}
step() { printf '\n\033[1;33m$ tuvo %s\033[0m\n' "$*"; }

code=$("$build/server/tuvo-server" invite --db "$work/tuvo.db" --outbox "$work/outbox" \
  --email demo@example.com --name "Demo User")
echo "Invitation created; the verification code mailed to demo@example.com is: $code"

step "(first run: the setup wizard registers a new account)"
if $interactive; then
  echo "Answer yes to 'Are you creating a new account', then enter the code $code."
  tuvo
else
  printf 'y\n%s\ny\ndemo-co\ncorrect horse battery\ncorrect horse battery\n' "$code" | tuvo
fi
# Every later step needs the account; without it they would all fall into the wizard.
if [ ! -f "$home/.tuvo-io.yaml" ]; then
  echo "demo.sh: the sign-up did not complete (does localhost resolve here? see /etc/hosts)" >&2
  exit 1
fi

for args in "status" "keys create demo key" "keys list" "projects create Forum" "projects list" \
  "projects settings describe" "projects settings get forum" \
  "projects settings set forum public true" "projects settings set forum display_name Forum" \
  "projects settings get forum public"; do
  step "$args"
  # shellcheck disable=SC2086
  tuvo $args </dev/null
done
