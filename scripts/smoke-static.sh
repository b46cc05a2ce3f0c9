#!/usr/bin/env bash
# The static program where it will run, for each architecture named (x86_64, aarch64; default
# both): build/linux-static's and build/linux-static-arm64's tuvo in an empty root and in a
# Debian 11 root (scripts/debian11-root.sh), the arm64 one under qemu-user, whose static build is
# put into the root beside it to play the processor. In each root, `tuvo --help` (the root holding
# nothing else), then a signed `keys list` against build/dev's tuvo-server with the service's
# authority only in the root's /etc/ssl/certs/ca-certificates.crt: no hashed links, no variables.
# The empty root gets /etc/hosts too, to find localhost. Each root is an overlay in a mount
# namespace of its own, so the cached Debian root is never written. Prints each command and what
# it printed; fails when a run does not end as it should.
set -euo pipefail
cd "$(dirname "$0")/.."

architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(x86_64 aarch64)
server=$PWD/build/dev/server/tuvo-server
port=18443

scratch="$(mktemp -d)"
server_pid=
cleanup() {
  [ -z "$server_pid" ] || { kill "$server_pid" && wait "$server_pid"; } || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The service, with a fresh authority and one account.
./scripts/make-certs.sh "$scratch/certs" >/dev/null
export TUVO_SERVER_PBKDF2_ITERATIONS=1000
read -r key secret < <("$server" create-account --db "$scratch/db" --company smoke \
  --email smoke@example.test --password correct-horse-9 --plan io.pro)
"$server" serve --listen "127.0.0.1:$port" --db "$scratch/db" --cert "$scratch/certs/server.pem" \
  --key "$scratch/certs/server.key" --outbox "$scratch/outbox" >"$scratch/service.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  curl -sf --cacert "$scratch/certs/ca.pem" "https://localhost:$port/settings_describe" \
    >/dev/null && break
  sleep 0.1
done

# Runs a command in ROOT, laid over by an overlay whose upper layer is UPPER, as root's shell
# would there; shows the command and its output, and gives its exit status.
in_root() {
  local root=$1 upper=$2
  shift 2
  echo "\$ chroot $root $*"
  mkdir -p "$upper.work" "$upper.merged"
  unshare --mount --propagation private sh -c '
    mount -t overlay overlay -o "lowerdir=$1,upperdir=$2,workdir=$2.work" "$2.merged"
    root=$2.merged
    shift 2
    exec env -i HOME=/root PATH=/usr/bin:/bin "$0" "$root" "$@"' "$(command -v chroot)" "$root" "$upper" "$@" \
    </dev/null >"$scratch/out" 2>&1 && status=0 || status=$?
  sed 's/^/  /' "$scratch/out"
  echo "  (exit $status)"
  return "$status"
}

smoke() {
  local arch=$1 name=$2 root=$3 build emulator=() host_emulator=()
  case "$arch" in
    x86_64) build=build/linux-static ;;
    aarch64) build=build/linux-static-arm64 emulator=(/qemu-aarch64-static) host_emulator=(qemu-aarch64) ;;
  esac
  local upper="$scratch/$arch-${name// /-}"
  echo "==> static $arch in $name"
  mkdir -p "$upper"
  cp "$build/tuvo" "$upper/tuvo"
  [ ${#emulator[@]} -eq 0 ] || cp /usr/bin/qemu-aarch64-static "$upper/"
  in_root "$root" "$upper" "${emulator[@]}" /tuvo --help
  # The help page as the program writes it outside the root.
  env -i HOME=/nonexistent "${host_emulator[@]}" "$build/tuvo" --help | cmp - "$scratch/out"

  mkdir -p "$upper/etc/ssl/certs" "$upper/root"
  cp "$scratch/certs/ca.pem" "$upper/etc/ssl/certs/ca-certificates.crt"
  [ -e "$root/etc/hosts" ] || echo "127.0.0.1 localhost" >"$upper/etc/hosts"
  printf 'company: smoke\nkey: %s\nsecret: %s\n' "$key" "$secret" >"$upper/root/.tuvo-io.yaml"
  in_root "$root" "$upper" "${emulator[@]}" /tuvo keys list
  grep -q "$key" "$scratch/out" && ! grep -q Oops "$scratch/out"
}

mkdir -p "$scratch/empty"
debian11="$(./scripts/debian11-root.sh)"
for arch in "${architectures[@]}"; do
  smoke "$arch" "an empty root" "$scratch/empty"
  smoke "$arch" "Debian 11" "$debian11"
done
