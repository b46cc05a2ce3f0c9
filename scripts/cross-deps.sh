# The steps of a script that cross-compiles libraries from Debian's sources into a prefix for a
# cross build (build-windows-deps.sh, build-arm64-deps.sh). Sourced, under `set -euo pipefail`:
#
#   cross_deps_begin LABEL TOOLCHAIN DIRECTORY   starts the prefix DIRECTORY/prefix afresh, or ends
#                                                the script when a completed one is there already
#   fetch_source SOURCE_PACKAGE BINARY_PACKAGE   unpacks (with Debian's patches) the source package
#                                                of the version installed here; prints its folder
#   cross_build NAME SOURCE_DIR [CMAKE_OPTIONS]  builds one library with TOOLCHAIN into the prefix
#   cross_deps_end                               marks the prefix complete

cross_deps_begin() {
  cross_label=$1
  cross_toolchain=$2
  deps="$(realpath -m "$3")"
  prefix="$deps/prefix"
  [ -f "$prefix/.complete" ] && exit 0
  rm -rf "$deps"
  mkdir -p "$deps/src" "$prefix/include"
}

# Run as root, apt would hand the download to its user _apt, which cannot write here, and say so.
apt_options=()
[ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)

fetch_source() {
  local source_package=$1 binary_package=$2 version
  # The host's package: multiarch may have installed the same one for other architectures.
  version="$(dpkg-query -W -f='${source:Version}' "$binary_package:$(dpkg --print-architecture)")"
  (cd "$deps/src" &&
    apt-get source -qq "${apt_options[@]}" --only-source "$source_package=$version" >/dev/null)
  find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$source_package-*" -print -quit
}

cross_build() {
  local name=$1 source_dir=$2
  shift 2
  echo "==> $cross_label deps: $name"
  # A failed download leaves no source directory: say so rather than hand cmake an empty path.
  [ -n "$source_dir" ] && [ -d "$source_dir" ] || {
    echo "$cross_label deps: no source of $name (apt-get source failed?)" >&2
    exit 1
  }
  cmake -S "$source_dir" -B "$deps/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$cross_toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build/$name" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}

cross_deps_end() {
  touch "$prefix/.complete"
}
