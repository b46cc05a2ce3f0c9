#!/usr/bin/env bash
# Makes a local certificate authority and a server certificate for localhost and 127.0.0.1,
# for running tuvo-server and pointing the development client at it (SSL_CERT_FILE=DIR/ca.pem).
#
#   scripts/make-certs.sh DIR [HOST]
#
# Writes DIR/ca.pem, DIR/ca.key, DIR/server.pem and DIR/server.key (keys readable by their
# owner only). Idempotent: files that exist, verify and stay valid for another day are kept;
# otherwise the missing or stale parts are made again. With HOST the server certificate names that
# host instead of localhost and 127.0.0.1 (an authority put in DIR beforehand signs it).
#
# Every signature made here has both of its halves (r and s) at the curve's full 32 bytes. A
# valid ECDSA signature has a shorter half one time in 128, and Wine's crypt32 (8.0) rejects
# such a signature: tuvo.exe under Wine could not connect through a chain that held one.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 DIR [HOST]" >&2
  exit 2
fi
dir=$1 host=${2:-localhost}
mkdir -p "$dir"
umask 077

ca_key=$dir/ca.key ca_cert=$dir/ca.pem
server_key=$dir/server.key server_cert=$dir/server.pem
day=86400

# True when the certificate exists, is valid for another day, has a signature of full-length
# halves and its key is there.
usable() {
  [ -s "$1" ] && [ -s "$2" ] && openssl x509 -in "$1" -noout -checkend "$day" >/dev/null 2>&1 &&
    full_length_signature "$1"
}

# True when both integers of the certificate's signature (the last BIT STRING) take 32 bytes.
full_length_signature() {
  local at
  at=$(openssl asn1parse -in "$1" | sed -n 's/^ *\([0-9]*\):.*BIT STRING.*/\1/p' | tail -n1)
  [ "$(openssl asn1parse -in "$1" -strparse "$at" | grep -c 'INTEGER *:[0-9A-F]\{64\}$')" = 2 ]
}

# Runs a signing command again until the certificate it writes ($1) has full-length halves.
sign() {
  local certificate=$1
  shift
  "$@"
  while ! full_length_signature "$certificate"; do "$@"; done
}

if ! usable "$ca_cert" "$ca_key"; then
  openssl ecparam -name prime256v1 -genkey -noout -out "$ca_key"
  sign "$ca_cert" openssl req -x509 -new -key "$ca_key" -sha256 -days 3650 \
    -subj "/CN=tuvo local CA" -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" -out "$ca_cert"
  rm -f "$server_cert"  # signed by the old authority, if any
fi

if ! usable "$server_cert" "$server_key" ||
   ! openssl x509 -in "$server_cert" -noout -checkhost "$host" | grep -q "does match" ||
   ! openssl verify -CAfile "$ca_cert" "$server_cert" >/dev/null 2>&1; then
  openssl ecparam -name prime256v1 -genkey -noout -out "$server_key"
  extensions=$(mktemp)
  trap 'rm -f "$extensions" "$dir/server.csr"' EXIT
  cat >"$extensions" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
EXT
  # localhost is reached by its address too.
  if [ "$host" = localhost ]; then
    echo "subjectAltName=DNS:localhost,IP:127.0.0.1" >>"$extensions"
  else
    echo "subjectAltName=DNS:$host" >>"$extensions"
  fi
  openssl req -new -key "$server_key" -subj "/CN=$host" -out "$dir/server.csr"
  sign "$server_cert" openssl x509 -req -in "$dir/server.csr" -CA "$ca_cert" -CAkey "$ca_key" \
    -set_serial "0x$(openssl rand -hex 16)" \
    -days 825 -sha256 -extfile "$extensions" -out "$server_cert" 2>/dev/null
fi

chmod 600 "$ca_key" "$server_key"
chmod 644 "$ca_cert" "$server_cert"
