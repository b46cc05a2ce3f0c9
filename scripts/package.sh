#!/usr/bin/env bash
# Makes tuvo's release artefacts in build/dist/ (cleared first):
#
#   scripts/package.sh                    builds the linux-static-release, linux-static-arm64-release
#                                         and windows-release presets (the production API) and
#                                         packages them; the Linux packages are checked with lintian
#                                         and rpmlint (failing on any error or warning)
#   scripts/package.sh --test-builds DIR  packages the test suite's builds as they are (build/
#                                         linux-static, build/linux-static-arm64, build/windows: the
#                                         local endpoint) into DIR instead, without building them
#                                         again or checking them with lintian and rpmlint
#
# For each Linux architecture: the Debian package tuvo_<version>_<arch>.deb, the RPM package
# tuvo-<version>-1.<arch>.rpm and tuvo-<version>-linux-<arch>.tar.gz; for Windows, the zip
# tuvo-<version>-win64.zip and the installer tuvo-<version>-win64.msi, both made from one staged,
# stripped tuvo.exe. Prints the artefacts' paths last.
#
# The artefacts are the same bytes wherever and whenever they are made from one commit: every time
# in them is SOURCE_DATE_EPOCH, the date of the latest packaging/changelog entry; owners are root,
# permissions do not depend on the umask, and archive members are in name order.
#
# Signs when given a signing identity through the environment (scripts/sign-authenticode.sh,
# scripts/sign-checksums.sh): TUVO_SIGN_PKCS12 and TUVO_SIGN_PASSWORD give tuvo.exe, before it goes
# into the zip and the installer, and the installer an Authenticode signature; TUVO_SIGN_GPG_KEY
# signs SHA256SUMS, the checksums of every artefact, written beside them. Says what it left
# unsigned.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "") dist=build/dist test_builds=false ;;
  --test-builds) [ $# -eq 2 ] || { echo "usage: $0 [--test-builds DIR]" >&2; exit 2; }
                 dist=$2 test_builds=true ;;
  *) echo "usage: $0 [--test-builds DIR]" >&2; exit 2 ;;
esac

./scripts/install-deps.sh

SOURCE_DATE_EPOCH="$(./scripts/source-date-epoch.sh)"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
rm -rf "$dist"
mkdir -p "$dist"

cache_value() {  # cache_value BUILD NAME: the value of NAME in BUILD's CMake cache
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# clamp_times DIR: DIR and everything in it take the time SOURCE_DATE_EPOCH.
clamp_times() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# install_stripped BUILD DESTDIR PREFIX COMPONENT...: the components' files, stripped, under
# DESTDIR/PREFIX, every one of them (folders too) with the time SOURCE_DATE_EPOCH.
install_stripped() {
  local build=$1 destdir=$2 prefix=$3 component
  shift 3
  rm -rf "$destdir"
  for component in "$@"; do
    DESTDIR="$destdir" cmake --install "$build" --strip --prefix "$prefix" \
      --component "$component" >/dev/null
  done
  clamp_times "$destdir"
}

# deb BUILD WORK: the Debian package, by dpkg-deb, which writes members in name order, owned by
# root, with times no later than SOURCE_DATE_EPOCH.
deb() {
  local build=$1 root=$2/deb size
  install_stripped "$build" "$root" /usr tuvo package lintian
  mkdir "$root/DEBIAN"
  (cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
  # The installed size in KiB, from the files' lengths (the file system's blocks vary).
  size="$(find "$root/usr" -type f -printf '%s\n' |
    awk '{ total += $1 } END { print int((total + 1023) / 1024) }')"
  sed "/^Maintainer:/a Installed-Size: $size" "$build/packaging/debian/control" \
    >"$root/DEBIAN/control"
  touch -d "@$SOURCE_DATE_EPOCH" "$root/DEBIAN" "$root/DEBIAN"/*
  dpkg-deb --root-owner-group -Zgzip -z9 --build "$root" "$dist" >/dev/null
}

# tarball BUILD WORK NAME: NAME.tar.gz, a prefix tree (bin/, share/) in name order, owned by root.
tarball() {
  local build=$1 tree=$2/tar name=$3
  install_stripped "$build" "$tree" / tuvo package
  (cd "$tree" && tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf - -- *) |
    gzip -9n >"$dist/$name.tar.gz"
}

# The packages of a static build, by the architecture's names: Debian's (amd64) in the .deb's, the
# kernel's (x86_64) in the others'.
linux_packages() {
  local build=$1 work=$1/release-files version machine deb_file rpm_file
  [ -f "$build/CPackConfig.cmake" ] && [ -f "$build/packaging/debian/control" ] || {
    echo "$build makes no packages: it is not a static build against the production API" >&2
    exit 1
  }
  version="$(cache_value "$build" CMAKE_PROJECT_VERSION)"
  machine="$(sed -n 's/^set(CPACK_RPM_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' \
    "$build/CPackConfig.cmake")"
  deb_file="$dist/tuvo_${version}_$(sed -n 's/^Architecture: //p' \
    "$build/packaging/debian/control").deb"
  rpm_file="$dist/tuvo-$version-1.$machine.rpm"
  deb "$build" "$work"
  tarball "$build" "$work" "tuvo-$version-linux-$machine"
  rm -f "$build"/tuvo-*.rpm
  (cd "$build" && cpack >/dev/null)
  mv "$build/${rpm_file##*/}" "$rpm_file"
  rm -rf "$work"
  $test_builds && return
  lintian --fail-on error,warning "$deb_file"
  # rpmlint says "0 errors, 0 warnings" and ends well only when it found nothing.
  rpmlint -c packaging/rpmlint.toml "$rpm_file" | tee "$build/rpmlint.log"
  grep -q ' 0 errors, 0 warnings' "$build/rpmlint.log"
}

# The zip and the installer hold the same stripped tuvo.exe, staged once; the zip holds one folder
# of its own name with tuvo.exe, README.txt and LICENSE.txt.
windows_packages() {
  local build=$1 work=$PWD/$1/release-files name staged
  name="tuvo-$(cache_value "$build" CMAKE_PROJECT_VERSION)-win64"
  staged="$work/files/$name"
  install_stripped "$build" "$work/files" "/$name" tuvo
  # Signed after stripping, which would take the signature out again; the signing touches the
  # file and its folder.
  ./scripts/sign-authenticode.sh "$staged/tuvo.exe"
  clamp_times "$work/files"
  (cd "$work/files" && find "$name" | sort | zip -X -9 -q "$work/$name.zip" -@)
  cmake -D "version=$(cache_value "$build" CMAKE_PROJECT_VERSION)" -D "staged=$staged" \
        -D "output=$work/$name.msi" -P packaging/windows/msi.cmake
  ./scripts/sign-authenticode.sh "$work/$name.msi"
  mv "$work/$name.zip" "$work/$name.msi" "$dist/"
  rm -rf "$work"
}

if $test_builds; then
  for build in build/linux-static build/linux-static-arm64; do
    # A cache option: the program is not compiled again.
    cmake -D TUVO_PACKAGE_ANY_ENDPOINT=ON "$build" >/dev/null
    linux_packages "$build"
  done
  windows_packages build/windows
else
  for preset in linux-static-release linux-static-arm64-release; do
    # Afresh: the sysroot may have been made anew since this folder was configured.
    cmake --preset "$preset" --fresh >/dev/null
    cmake --build --preset "$preset"
    linux_packages "build/$preset"
  done
  cmake --preset windows-release >/dev/null
  cmake --build --preset windows-release
  windows_packages build/windows-release
fi

./scripts/sign-checksums.sh "$dist"
ls -d "$dist"/*
