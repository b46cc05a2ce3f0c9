#!/usr/bin/env bash
# Installs every Debian package that building, running and testing tuvo needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libssl-dev libcpp-httplib-dev nlohmann-json3-dev libyaml-cpp-dev
  libtomlplusplus-dev libutf8proc-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pytest python3-pexpect libnss-wrapper openssl
  clang-14 libclang-rt-14-dev hyperfine wrk curl time
  unicode-data  # SpecialCasing.txt, for scripts/gen-upper-case-table.py
  man-db groff-base mandoc zsh fish  # the installation test: man page and shell completion
  dpkg-dev lintian  # the Debian package: dependencies from the linked libraries, and its check
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
