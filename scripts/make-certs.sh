#!/usr/bin/env bash
# Makes a local certificate authority and a server certificate for localhost and 127.0.0.1,
# for running tuvo-server and pointing the development client at it (SSL_CERT_FILE=DIR/ca.pem).
#
#   scripts/make-certs.sh DIR
#
# Writes DIR/ca.pem, DIR/ca.key, DIR/server.pem and DIR/server.key (keys readable by their
# owner only). Idempotent: files that exist, verify and stay valid for another day are kept;
# otherwise the missing or stale parts are made again.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
dir=$1
mkdir -p "$dir"
umask 077

ca_key=$dir/ca.key ca_cert=$dir/ca.pem
server_key=$dir/server.key server_cert=$dir/server.pem
day=86400

# True when the certificate exists, is valid for another day and its key is there.
usable() {
  [ -s "$1" ] && [ -s "$2" ] && openssl x509 -in "$1" -noout -checkend "$day" >/dev/null 2>&1
}

if ! usable "$ca_cert" "$ca_key"; then
  openssl ecparam -name prime256v1 -genkey -noout -out "$ca_key"
  openssl req -x509 -new -key "$ca_key" -sha256 -days 3650 -subj "/CN=tuvo local CA" \
    -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out "$ca_cert"
  rm -f "$server_cert"  # signed by the old authority, if any
fi

if ! usable "$server_cert" "$server_key" ||
   ! openssl verify -CAfile "$ca_cert" "$server_cert" >/dev/null 2>&1; then
  openssl ecparam -name prime256v1 -genkey -noout -out "$server_key"
  extensions=$(mktemp)
  trap 'rm -f "$extensions" "$dir/server.csr"' EXIT
  cat >"$extensions" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1
EXT
  openssl req -new -key "$server_key" -subj "/CN=localhost" -out "$dir/server.csr"
  openssl x509 -req -in "$dir/server.csr" -CA "$ca_cert" -CAkey "$ca_key" \
    -set_serial "0x$(openssl rand -hex 16)" \
    -days 825 -sha256 -extfile "$extensions" -out "$server_cert" 2>/dev/null
fi

chmod 600 "$ca_key" "$server_key"
chmod 644 "$ca_cert" "$server_cert"
