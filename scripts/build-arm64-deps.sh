#!/usr/bin/env bash
# Cross-compiles for Linux arm64 the libraries whose Debian development packages install for one
# architecture at a time (libyaml-cpp-dev, libgtest-dev) into a prefix: yaml-cpp from its source
# package of the very version the native build uses (apt-get source), GoogleTest from
# /usr/src/googletest. The arm64 build takes everything else as it is: OpenSSL, utf8proc, SQLite and
# cpp-httplib from Debian's arm64 packages (multiarch), the header-only libraries from /usr/include.
#
# Usage: build-arm64-deps.sh [directory]   (default: build/arm64-deps)
# The prefix is <directory>/prefix. A completed prefix is kept: later runs do nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cross-deps.sh"

cross_deps_begin arm64 "$root/cmake/aarch64-linux-gnu.cmake" "${1:-$root/build/arm64-deps}"
cross_build yaml-cpp "$(fetch_source yaml-cpp libyaml-cpp-dev)" \
  -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON
cross_deps_end
