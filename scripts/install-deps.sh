#!/usr/bin/env bash
# Installs the Debian packages that tuvo needs for one purpose:
#
#   scripts/install-deps.sh demo   building tuvo and tuvo-server (without the unit tests) and running
#                                  the demo: compiler, CMake, Ninja, the libraries of the Linux build
#                                  and the service, openssl, curl and nss_wrapper
#   scripts/install-deps.sh test   (the default) everything: the demo's packages and those of the
#                                  tests, the fuzz targets, the benchmarks, the packages and their
#                                  signatures, the Windows build under Wine and the static Linux
#                                  program (x86-64, and arm64 under qemu-user)
#
# For the Windows and static builds, test also makes the archive's source packages reachable
# (scripts/build-windows-deps.sh, scripts/build-musl-deps.sh) and adds the arm64 architecture.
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
  rpm rpmlint  # the RPM package, and its check
  # The signed APT and RPM repositories (scripts/publish-repos.sh) and their test
  # (scripts/e2e-repos.sh): the indices, OpenPGP signing, dnf to install from the RPM one, and
  # cpio to unpack an RPM package to rebuild it with a new version
  apt-utils createrepo-c gpg gpg-agent dnf cpio
  g++-mingw-w64-x86-64-posix wine64 wine  # tuvo.exe, built and tested under Wine
  wixl msitools  # tuvo.exe's Windows Installer package
  osslsigncode  # the Authenticode signatures of tuvo.exe and the MSI
  faketime  # a standing clock for wixl and msibuild, which write the time into the package
  zip  # the Windows zip, with fixed times and order
  git diffoscope-minimal  # scripts/check-reproducible.sh: two clones, and what differs
  # The static Linux program (scripts/build-musl-deps.sh): clang, lld and LLVM's binary tools,
  # compiler-rt and musl for x86-64 and arm64 (the arm64 ones beside the host's, through
  # multiarch), the arm64 kernel headers; qemu-user to run the arm64 tests, its static build to
  # run them in a bare root, and debootstrap for the Debian 11 root (scripts/smoke-static.sh)
  clang-16 lld-16 llvm-16 libclang-rt-16-dev libclang-rt-16-dev:arm64 musl-dev musl-dev:arm64
  linux-libc-dev:arm64 qemu-user qemu-user-static debootstrap file
  libmimalloc-dev  # the static program's allocator, built from this package's source
)

case "$purpose" in
  demo) packages=("${demo_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  *) echo "usage: $0 [demo|test]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The Windows and static builds compile their libraries from their Debian source packages,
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

# The arm64 C library and runtime install beside the host's once dpkg takes that architecture.
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
  need_update=true
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# The cross builds compile these from the source of the version installed here. A machine set up
# before a security update may hold a version the archive no longer has, and so no source of it:
# such a package is brought up to the archive's version.
built_from_source=(libssl-dev libyaml-cpp-dev libutf8proc-dev libcpp-httplib-dev libmimalloc-dev
  clang-16)
stale=()
if [ "$purpose" = test ]; then
  for p in "${built_from_source[@]}"; do
    installed="$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null)" || continue
    apt-cache madison "$p" | awk -F' [|] ' '{print $2}' | grep -qxF "$installed" || stale+=("$p")
  done
fi

if [ ${#missing[@]} -gt 0 ] || [ ${#stale[@]} -gt 0 ] || $need_update; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#stale[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends --only-upgrade "${stale[@]}"
fi
[ ${#missing[@]} -eq 0 ] && exit 0
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
