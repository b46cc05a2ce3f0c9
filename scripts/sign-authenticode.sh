#!/usr/bin/env bash
# Gives Windows programs and Windows Installer packages an Authenticode signature, in place:
#
#   TUVO_SIGN_PKCS12=signer.p12 TUVO_SIGN_PASSWORD=... scripts/sign-authenticode.sh FILE...
#
# TUVO_SIGN_PKCS12 names a PKCS#12 file with the code-signing certificate, its key and the chain up
# to the root; TUVO_SIGN_PASSWORD is its password, which osslsigncode reads from a pipe (never from
# its command line, which any user sees). The digest is SHA-256 and the signing time the release's
# (scripts/source-date-epoch.sh), so signing the same file again gives the same bytes when the key
# is RSA (an ECDSA signature is drawn afresh each time). A file that was signed is signed anew.
#
# Without either variable nothing is signed: it says so and succeeds. With one of the two only, or
# a signature that cannot be made, it fails and leaves the files as they were.
set -euo pipefail
scripts=$(dirname "$0")

if [ $# -eq 0 ]; then
  echo "usage: $0 FILE..." >&2
  exit 2
fi
for file in "$@"; do
  [ -f "$file" ] || { echo "$0: no such file: $file" >&2; exit 1; }
done

names=$(basename -a -- "$@" | sed -z 's/\n$//; s/\n/, /g')
pkcs12=${TUVO_SIGN_PKCS12:-} password=${TUVO_SIGN_PASSWORD:-}
if [ -z "$pkcs12" ] && [ -z "$password" ]; then
  [ $# -eq 1 ] && verb=is || verb=are
  echo "$names $verb not signed: TUVO_SIGN_PKCS12 is not set" >&2
  exit 0
fi
for variable in TUVO_SIGN_PKCS12 TUVO_SIGN_PASSWORD; do
  if [ -z "${!variable:-}" ]; then
    echo "$0: TUVO_SIGN_PKCS12 and TUVO_SIGN_PASSWORD go together: $variable is not set" >&2
    exit 1
  fi
done
[ -r "$pkcs12" ] || { echo "$0: cannot read TUVO_SIGN_PKCS12: $pkcs12" >&2; exit 1; }
signing_time=$("$scripts/source-date-epoch.sh")

# Every file is signed into a copy in a folder beside it first (osslsigncode writes only a new
# file), so that a failure leaves all as they were.
targets=("$@") folders=() signed=()
trap 'rm -rf "${folders[@]}"' EXIT
for file in "$@"; do
  folders+=("$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")")
  signed+=("${folders[-1]}/$(basename "$file")")
  # The password reaches osslsigncode through descriptor 3 only, not through its environment.
  if ! env -u TUVO_SIGN_PASSWORD osslsigncode sign -pkcs12 "$pkcs12" -readpass /dev/fd/3 \
      -h sha256 -n tuvo -i https://tuvo.io/ -time "$signing_time" -in "$file" -out "${signed[-1]}" \
      3< <(printf '%s' "$password") >/dev/null; then
    echo "$0: cannot sign $file with $pkcs12" >&2
    exit 1
  fi
  chmod --reference="$file" "${signed[-1]}"
done
for index in "${!signed[@]}"; do
  mv "${signed[index]}" "${targets[index]}"
  echo "signed ${targets[index]}" >&2
done
