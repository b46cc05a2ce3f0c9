#!/usr/bin/env bash
# Writes the checksums of a release folder's artefacts, and signs them when given a key:
#
#   [TUVO_SIGN_GPG_KEY=KEY] scripts/sign-checksums.sh DIR
#
# DIR/SHA256SUMS lists the SHA-256 of every file in DIR (not of its folders), by name, sorted,
# in the form that `sha256sum -c` checks from inside DIR. With TUVO_SIGN_GPG_KEY (a key of the
# caller's GNUPGHOME) DIR/SHA256SUMS.asc is its detached, ASCII-armoured OpenPGP signature, which
# `gpg --verify SHA256SUMS.asc SHA256SUMS` checks. Without it the checksums are written unsigned
# (and a signature of an earlier run is removed): it says so and succeeds.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
cd "$1"
sums=SHA256SUMS signature=SHA256SUMS.asc

artefacts=()
while IFS= read -r -d '' name; do
  artefacts+=("${name#./}")
done < <(find . -mindepth 1 -maxdepth 1 -type f ! -name "$sums" ! -name "$signature" -print0 |
  LC_ALL=C sort -z)
if [ ${#artefacts[@]} -eq 0 ]; then
  echo "$0: $1 holds no files to list" >&2
  exit 1
fi

rm -f "$signature"
listing=$(sha256sum -- "${artefacts[@]}")
echo "$listing" >"$sums"
echo "wrote $1/$sums (${#artefacts[@]} files)" >&2

if [ -z "${TUVO_SIGN_GPG_KEY:-}" ]; then
  echo "$sums is not signed: TUVO_SIGN_GPG_KEY is not set" >&2
  exit 0
fi
if ! gpg --batch --yes --local-user "$TUVO_SIGN_GPG_KEY" --armor --detach-sign \
    --output "$signature.new" "$sums"; then
  rm -f "$signature.new"
  echo "$0: cannot sign $sums with the key $TUVO_SIGN_GPG_KEY" >&2
  exit 1
fi
mv "$signature.new" "$signature"
echo "signed $1/$sums: $signature" >&2
