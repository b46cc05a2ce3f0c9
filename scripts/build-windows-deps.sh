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
deps="$(realpath -m "${1:-$root/build/windows-deps}")"
prefix="$deps/prefix"
stamp="$prefix/.complete"
[ -f "$stamp" ] && exit 0

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
rm -rf "$deps"
mkdir -p "$deps/src" "$prefix/include"

# Run as root, apt would hand the download to its user _apt, which cannot write here, and say so.
apt_options=()
[ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)

# Fetches and unpacks (with Debian's patches) the source package that built a binary package here.
fetch_source() {
  local source_package=$1 binary_package=$2 version
  # Of this machine's architecture: a cross build may have installed the package's twin for
  # another one beside it.
  version="$(dpkg-query -W -f='${source:Version}' "$binary_package:$(dpkg --print-architecture)")"
  (cd "$deps/src" &&
    apt-get source -qq "${apt_options[@]}" --only-source "$source_package=$version" >/dev/null)
  find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$source_package-*" -print -quit
}

cross_build() {
  local name=$1 source_dir=$2
  shift 2
  echo "==> windows deps: $name"
  cmake -S "$source_dir" -B "$deps/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build/$name" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}

cross_build yaml-cpp "$(fetch_source yaml-cpp libyaml-cpp-dev)" \
  -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
cross_build utf8proc "$(fetch_source utf8proc libutf8proc-dev)" -DUTF8PROC_ENABLE_TESTING=OFF
cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=ON

ln -s /usr/include/nlohmann /usr/include/toml++ "$prefix/include/"
touch "$stamp"
