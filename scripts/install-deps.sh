#!/usr/bin/env bash
# Installs the Debian packages that tuvo needs for one purpose:
#
#   scripts/install-deps.sh demo   building tuvo and tuvo-server (without the unit tests) and running
#                                  the demo: compiler, CMake, Ninja, the libraries of the Linux build
#                                  and the service, openssl, curl and nss_wrapper
#   scripts/install-deps.sh test   (the default) everything: the demo's packages and those of the
#                                  tests, the fuzz targets, the benchmarks, the Debian packages, the
#                                  Windows build under Wine and the arm64 build under qemu-user
#
# For the Windows and arm64 builds, test also makes the archive's source packages reachable
# (scripts/build-windows-deps.sh, scripts/build-arm64-deps.sh) and adds the arm64 architecture.
set -euo pipefail

purpose="${1:-test}"

demo_packages=(
  build-essential cmake ninja-build pkg-config
  libssl-dev libboost-dev nlohmann-json3-dev libyaml-cpp-dev
  libtomlplusplus-dev libutf8proc-dev libsqlite3-dev
  libnss-wrapper openssl curl
)
test_packages=(
  "${demo_packages[@]}" clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev  # the HTTPS transport's tests answer it with this library's server
  python3 python3-pytest python3-pexpect
  clang-14 libclang-rt-14-dev hyperfine wrk time
  valgrind  # bench/code_order.sh: where the timed commands run
  unicode-data  # SpecialCasing.txt, for scripts/gen-upper-case-table.py
  unicode-cldr-core tzdata  # windowsZones.xml and the zones, for scripts/gen-windows-zone-table.py
  man-db groff-base mandoc zsh fish  # the installation test: man page and shell completion
  dpkg-dev lintian  # the Debian package: dependencies from the linked libraries, and its check
  g++-mingw-w64-x86-64-posix wine64 wine  # tuvo.exe, built and tested under Wine
  wixl msitools  # tuvo.exe's Windows Installer package
  # tuvo for Linux on arm64: the cross compiler, Debian's arm64 libraries beside the host's
  # (multiarch), and qemu-user with the C++ runtime to run the arm64 tests
  g++-aarch64-linux-gnu libssl-dev:arm64 libutf8proc-dev:arm64 libsqlite3-dev:arm64
  libcpp-httplib-dev:arm64 libnss-wrapper:arm64 qemu-user libstdc++6:arm64
)

case "$purpose" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: $0 [demo|test]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The Windows and arm64 builds compile yaml-cpp (and utf8proc) from their Debian source packages,
# so the archive that serves the binary packages must serve its sources too: a deb-src twin of
# each Debian entry, added once.
source_list=/etc/apt/sources.list.d/debian-src.sources
need_update=false
if [ "$purpose" = test ] &&
  ! apt-cache showsrc utf8proc 2>/dev/null | grep -q '^Package: utf8proc$'; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee "$source_list" >/dev/null
  else
    source_list=/etc/apt/sources.list.d/debian-src.list
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | "${sudo_cmd[@]}" tee "$source_list" >/dev/null
  fi
  need_update=true
fi

# The arm64 libraries install beside the host's once dpkg takes that architecture.
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  need_update=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || $need_update; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
[ ${#missing[@]} -eq 0 ] && exit 0
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
