#!/usr/bin/env bash
# Makes throwaway signing identities for the signing tests, in DIR (made afresh by the caller):
#
#   tests/release/make-identities.sh DIR
#
#   DIR/root.pem       a code-signing root authority
#   DIR/signer.p12     a code-signing certificate it issued (extendedKeyUsage codeSigning) with its
#                      key, as PKCS#12 under a random password, and DIR/signer.password
#   DIR/gnupg/         a GNUPGHOME holding an Ed25519 OpenPGP key without a passphrase, whose
#                      fingerprint DIR/gpg-key holds
#
# The certificates are valid from 2000 on, so a signing time taken from any release's date falls
# inside them. The keys are RSA: an RSA signature (PKCS #1 v1.5) is the same for the same input,
# so signing a file twice gives the same bytes.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir=$(realpath "$1")
umask 077
ca=$dir/ca
mkdir -p "$ca/issued"
touch "$ca/index.txt"
cat >"$ca/openssl.cnf" <<CNF
[ca]
default_ca = throwaway
[throwaway]
database = $ca/index.txt
new_certs_dir = $ca/issued
rand_serial = yes
default_md = sha256
policy = anything
unique_subject = no
[anything]
commonName = supplied
[root]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF

# Issues a certificate for the request $1 into $2 with the extensions $3, signed by the root (or
# by its own key with -selfsign).
issue() {
  local request=$1 certificate=$2 extensions=$3
  shift 3
  openssl ca -batch -config "$ca/openssl.cnf" -extensions "$extensions" -notext \
    -startdate 20000101000000Z -enddate 20491231235959Z -in "$request" -out "$certificate" \
    "$@" 2>/dev/null
}

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$ca/root.key" 2>/dev/null
openssl req -new -key "$ca/root.key" -subj "/CN=tuvo throwaway code-signing root" \
  -out "$ca/root.csr"
issue "$ca/root.csr" "$dir/root.pem" root -selfsign -keyfile "$ca/root.key"

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$ca/signer.key" 2>/dev/null
openssl req -new -key "$ca/signer.key" -subj "/CN=Tuvo IO throwaway signer" -out "$ca/signer.csr"
issue "$ca/signer.csr" "$ca/signer.pem" signer -cert "$dir/root.pem" -keyfile "$ca/root.key"

openssl rand -hex 16 | tr -d '\n' >"$dir/signer.password"
openssl pkcs12 -export -inkey "$ca/signer.key" -in "$ca/signer.pem" -certfile "$dir/root.pem" \
  -name "Tuvo IO throwaway signer" -passout "file:$dir/signer.password" -out "$dir/signer.p12"

export GNUPGHOME=$dir/gnupg
mkdir -p "$GNUPGHOME"
gpg --batch --quiet --passphrase '' \
  --quick-gen-key "tuvo throwaway release key <release@tuvo.invalid>" ed25519 sign never 2>/dev/null
gpg --batch --with-colons --list-secret-keys 2>/dev/null |
  awk -F: '$1 == "fpr" { print $10; exit }' >"$dir/gpg-key"
