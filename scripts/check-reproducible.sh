#!/usr/bin/env bash
# Checks that tuvo's artefacts are reproducible: made twice, they are the same bytes.
#
#   scripts/check-reproducible.sh          the release flow's check: clones the current commit twice
#                                          into two temporary folders and runs scripts/package.sh in
#                                          each, the second later, with another umask, time zone
#                                          and (where a UTS namespace can be made) host name; then
#                                          compares the two build/dist folders
#   scripts/check-reproducible.sh --quick  the test suite's: packages and signs (with throwaway
#                                          identities) the test suite's builds (scripts/package.sh
#                                          --test-builds, no compiling) into build/test-dist and
#                                          again, so, into a temporary folder, and compares them;
#                                          then checks the binaries in them: no build path or host
#                                          name in them, tuvo.exe's PE time stamp the release's
#                                          time, the MSI's product code the one derived from the
#                                          version
#   scripts/check-reproducible.sh --compare DIR1 DIR2
#                                          compares two folders of artefacts
#
# The comparison prints each artefact with its SHA-256 and, for any that differ (or are in one
# folder only), what diffoscope finds between the two; it fails then.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--quick | --compare DIR1 DIR2]" >&2
  exit 2
}

# compare DIR1 DIR2: the artefacts of DIR1 with their SHA-256; fails if DIR2's are not the same.
# The OpenPGP signature of the checksums is left out: it holds the time it was made at, and what it
# signs, SHA256SUMS, is compared.
compare() {
  local first=$1 second=$2 name differ=0
  echo "==> artefacts (SHA-256), $first against $second:"
  (cd "$first" && sha256sum -- *)
  for name in $({ ls "$first"; ls "$second"; } | grep -vxF SHA256SUMS.asc | sort -u); do
    if [ ! -f "$first/$name" ] || [ ! -f "$second/$name" ]; then
      echo "!! $name: in one folder only" >&2
      differ=1
    elif ! cmp -s "$first/$name" "$second/$name"; then
      echo "!! $name differs:" >&2
      diffoscope --no-progress "$first/$name" "$second/$name" >&2 || true
      differ=1
    fi
  done
  [ "$differ" -eq 0 ] && echo "==> the two builds are the same, byte for byte"
  return "$differ"
}

# logged LOG COMMAND...: runs COMMAND with its output in LOG; when it fails, shows the end of LOG.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; return 1; }
}

# in_other_place COMMAND...: runs COMMAND with another umask and time zone, and another host name
# where this machine lets a UTS namespace be made.
in_other_place() {
  local -a host_wrapper=()
  if unshare --uts true 2>/dev/null; then
    host_wrapper=(unshare --uts sh -c 'hostname tuvo-check-second && exec "$@"' sh)
  else
    echo "==> no UTS namespace here: the second run has this machine's host name" >&2
  fi
  (umask 077 && TZ=Pacific/Kiritimati "${host_wrapper[@]}" "$@")
}

# pe_time_stamp FILE: the time stamp in a PE file's COFF header.
pe_time_stamp() {
  local header
  header="$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')"
  od -An -tu4 -j"$((header + 8))" -N4 "$1" | tr -d ' '
}

# check_binaries DIST: the programs in DIST's tar files and zip hold neither this clone's path,
# the static sysroot's, nor the host name (searched as a word, when it is long enough not to turn
# up in any binary by chance), tuvo.exe's PE time stamp is SOURCE_DATE_EPOCH, and the MSI's
# product code is the one derived from its version.
check_binaries() {
  local dist scratch host cache epoch failed=0 program path version expected actual
  dist="$(cd "$1" && pwd)"
  scratch="$(mktemp -d)"
  host="$(hostname)"
  # Where the static program's sysroot is built (scripts/build-musl-deps.sh).
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/tuvo"
  epoch="$(./scripts/source-date-epoch.sh)"
  for tarball in "$dist"/tuvo-*-linux-*.tar.gz; do
    tar -xzf "$tarball" -C "$scratch" bin/tuvo
    mv "$scratch/bin/tuvo" "$scratch/$(basename "$tarball" .tar.gz)"
  done
  (cd "$scratch" && unzip -q -j "$dist"/tuvo-*-win64.zip '*/tuvo.exe')
  for program in "$scratch"/tuvo-*-linux-* "$scratch/tuvo.exe"; do
    for path in "$PWD" "$cache"; do
      if strings -a "$program" | grep -qF "$path"; then
        echo "!! $(basename "$program") holds the build machine's path $path" >&2
        failed=1
      fi
    done
    if [ "${#host}" -ge 4 ] && strings -a "$program" | grep -qwF "$host"; then
      echo "!! $(basename "$program") holds the host name $host" >&2
      failed=1
    fi
  done
  [ "${#host}" -ge 4 ] || echo "==> the host name $host is too short to search the binaries for"
  actual="$(pe_time_stamp "$scratch/tuvo.exe")"
  if [ "$actual" != "$epoch" ]; then
    echo "!! tuvo.exe's PE time stamp is $actual, not $epoch (SOURCE_DATE_EPOCH)" >&2
    failed=1
  fi
  version="$(dpkg-parsechangelog -l packaging/changelog -SVersion)"
  expected="$(python3 -c 'import sys, uuid
print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), "product " + sys.argv[2])).upper())' \
    E0117370-9405-4411-A770-046314AA7053 "$version")"
  actual="$(msiinfo export "$dist/tuvo-$version-win64.msi" Property |
    sed -n 's/^ProductCode\t//p' | tr -d '\r')"
  if [ "$actual" != "$expected" ]; then
    echo "!! the MSI's product code is $actual, not $expected (derived from $version)" >&2
    failed=1
  fi
  rm -rf "$scratch"
  [ "$failed" -eq 0 ] && echo "==> the binaries hold no path of the build machine or host name;" \
    "tuvo.exe's time stamp and the MSI's product code are the release's"
  return "$failed"
}

quick() {
  local again status=0
  again="$(mktemp -d)"
  # Signed both times, with throwaway identities: a signed rebuild must be the same bytes too.
  mkdir "$again/identities"
  tests/release/make-identities.sh "$again/identities" >/dev/null
  (
    export GNUPGHOME="$again/identities/gnupg" TUVO_SIGN_PKCS12="$again/identities/signer.p12"
    TUVO_SIGN_PASSWORD="$(cat "$again/identities/signer.password")"
    TUVO_SIGN_GPG_KEY="$(cat "$again/identities/gpg-key")"
    export TUVO_SIGN_PASSWORD TUVO_SIGN_GPG_KEY
    logged "$again/first.log" ./scripts/package.sh --test-builds build/test-dist
    logged "$again/second.log" in_other_place ./scripts/package.sh --test-builds "$again/dist"
    gpgconf --homedir "$GNUPGHOME" --kill gpg-agent
  )
  compare build/test-dist "$again/dist" && check_binaries build/test-dist || status=$?
  rm -rf "$again"
  echo "==> the test builds' artefacts are in $PWD/build/test-dist"
  return "$status"
}

whole() {
  local commit first second status=0
  commit="$(git rev-parse HEAD)"
  [ -z "$(git status --porcelain --untracked-files=no)" ] ||
    echo "==> the working tree has changes: they are not in the commit that is checked" >&2
  first="$(mktemp -d -t tuvo-first.XXXXXX)"
  second="$(mktemp -d -t tuvo-second-build.XXXXXX)"
  for clone in "$first/tuvo" "$second/src/tuvo"; do
    git clone -q --no-checkout "$PWD" "$clone"
    git -C "$clone" checkout -q "$commit"
  done
  echo "==> $commit: first build, in $first/tuvo"
  logged "$first/package.log" "$first/tuvo/scripts/package.sh" || exit 1
  echo "==> second build, in $second/src/tuvo"
  logged "$second/package.log" in_other_place "$second/src/tuvo/scripts/package.sh" || exit 1
  compare "$first/tuvo/build/dist" "$second/src/tuvo/build/dist" || status=$?
  rm -rf "$first" "$second"
  return "$status"
}

case "${1:-}" in
  "") [ $# -eq 0 ] || usage; whole ;;
  --quick) [ $# -eq 1 ] || usage; quick ;;
  --compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
