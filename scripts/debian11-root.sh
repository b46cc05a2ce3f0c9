#!/usr/bin/env bash
# Makes a minimal Debian 11 (bullseye) root, once per machine, for the static program's smoke run
# (scripts/smoke-static.sh): a system older than the one that builds, whose C library
# (glibc 2.31) the glibc build cannot start on. Kept in ${XDG_CACHE_HOME:-~/.cache}/tuvo, keyed by
# this recipe and debootstrap's version; prints the root's path (the only output on standard
# output).
set -euo pipefail
# The mirror this machine's apt uses, from its sources in either format (a machine may have only
# /etc/apt/sources.list), else Debian's own.
mirror="$({ sed -n 's/^URIs: *\(http[^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources
  sed -n 's/^deb *\(\[[^]]*\]\)\? *\(http[^ ]*\/debian\) .*/\2/p' /etc/apt/sources.list; } 2>/dev/null |
  head -n 1 || true)"
mirror="${mirror:-http://deb.debian.org/debian}"
key="$({ cat "$0"; dpkg-query -W -f='${Version}' debootstrap; } | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tuvo"
root="$cache/debian11-$key"
exec 3>&1 1>&2
mkdir -p "$cache"
exec 9>"$cache/debian11.lock"
flock 9
if [ ! -f "$root/.complete" ]; then
  rm -rf "$cache"/debian11-*/
  echo "==> debian 11 root: debootstrap --variant=minbase bullseye"
  debootstrap --variant=minbase bullseye "$root.partial" "$mirror" >/dev/null
  mv "$root.partial" "$root"
  touch "$root/.complete"
fi
echo "$root" >&3
