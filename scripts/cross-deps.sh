# The steps of a script that cross-compiles libraries from Debian's sources into a prefix for a
# cross build (build-windows-deps.sh, build-musl-deps.sh). Sourced, under `set -euo pipefail`:
#
#   cross_deps_begin LABEL TOOLCHAIN DIRECTORY [SUBDIR]
#                                                starts the prefix DIRECTORY/prefix afresh, or ends
#                                                the script when a completed one is there already;
#                                                libraries install into its SUBDIR (default: itself)
#   fetch_source SOURCE_PACKAGE BINARY_PACKAGE   unpacks (with Debian's patches) the source package
#                                                of the version installed here into $sources
#                                                (default DIRECTORY/src), once; prints its folder
#   cross_build NAME SOURCE_DIR [CMAKE_OPTIONS]  builds one library with TOOLCHAIN into the prefix
#   cross_deps_end                               marks the prefix complete

cross_deps_begin() {
  cross_label=$1
  cross_toolchain=$2
  deps="$(realpath -m "$3")"
  prefix="$deps/prefix"
  install_dir="$prefix${4:+/$4}"
  [ -f "$prefix/.complete" ] && exit 0
  rm -rf "$deps"
  sources="${sources:-$deps/src}"
  mkdir -p "$sources" "$install_dir/include"
}

# Run as root, apt would hand the download to its user _apt, which cannot write here, and say so.
apt_options=()
[ "$(id -u)" -eq 0 ] && apt_options=(-o APT::Sandbox::User=root)

fetch_source() {
  local source_package=$1 binary_package=$2 version upstream folder
  # The host's package: multiarch may have installed the same one for other architectures.
  version="$(dpkg-query -W -f='${source:Version}' "$binary_package:$(dpkg --print-architecture)")"
  upstream="${version#*:}"
  upstream="${upstream%-*}"
  folder="$sources/$source_package-$upstream"
  # One unpack at a time: the sources may be shared with a build for another architecture.
  (
    flock 8
    if [ ! -f "$folder/.unpacked" ]; then
      rm -rf "$folder"
      cd "$sources"
      { apt-get source -qq "${apt_options[@]}" --only-source "$source_package=$version" \
        >/dev/null 2>&1 || unpack_orig "$source_package" "$upstream" "$folder"; } &&
        touch "$folder/.unpacked"
    fi
  ) 8>"$sources/.lock"
  echo "$folder"
}

# The archive may serve a security update's binaries and upstream tarball before its .dsc; apt-get
# source then fails having fetched the tarball, which is the same upstream code without Debian's
# patches. Unpacks it into FOLDER, or fails as apt-get did.
unpack_orig() {
  local source_package=$1 upstream=$2 folder=$3 tarball
  tarball="$(ls "${source_package}_$upstream".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1)"
  [ -n "$tarball" ] || return 1
  echo "$cross_label deps: no Debian source of $source_package $upstream; its upstream tarball" >&2
  mkdir -p "$folder"
  tar -xf "$tarball" -C "$folder" --strip-components=1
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
    -DCMAKE_INSTALL_PREFIX="$install_dir" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build/$name" >/dev/null
  cmake --install "$deps/build/$name" >/dev/null
}

cross_deps_end() {
  touch "$prefix/.complete"
}
