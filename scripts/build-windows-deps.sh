#!/usr/bin/env bash
# Cross-compiles the libraries that tuvo.exe and its unit tests link (yaml-cpp, utf8proc and
# GoogleTest) for x86_64 Windows into a prefix, from Debian's sources of the very versions the
# Linux build uses: yaml-cpp and utf8proc from their source packages (apt-get source), GoogleTest
# from /usr/src/googletest. The header-only nlohmann/json and toml++ are linked into the prefix's
# include directory, so the cross build sees them without seeing the host's other headers.
#
# Usage: build-windows-deps.sh [directory]   (default: build/windows-deps)
# The prefix is <directory>/prefix. A completed prefix is kept: later runs do nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cross-deps.sh"

cross_deps_begin windows "$root/cmake/mingw-w64-x86_64.cmake" "${1:-$root/build/windows-deps}"
cross_build yaml-cpp "$(fetch_source yaml-cpp libyaml-cpp-dev)" \
  -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
cross_build utf8proc "$(fetch_source utf8proc libutf8proc-dev)" -DUTF8PROC_ENABLE_TESTING=OFF
cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON

ln -s /usr/include/nlohmann /usr/include/toml++ "$prefix/include/"
cross_deps_end
