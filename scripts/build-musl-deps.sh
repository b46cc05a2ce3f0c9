#!/usr/bin/env bash
# Builds the sysroot of the static Linux program for one architecture (x86_64 or aarch64): musl's
# headers, start files and static C library from Debian's musl-dev (of that architecture, through
# multiarch), the kernel's headers from linux-libc-dev, LLVM's C++ runtime (libc++, libc++abi,
# libunwind) and the memory functions of LLVM's C library from Debian's llvm-toolchain-16 source
# package, the allocator (mimalloc), OpenSSL,
# yaml-cpp and utf8proc from the Debian source packages of the versions installed here,
# GoogleTest from /usr/src/googletest, and the header-only libraries (nlohmann/json, toml++,
# cpp-httplib's single header from its source) beside them. Everything is a static archive: the
# sysroot holds no shared library, so no link can bind one.
#
# Usage: build-musl-deps.sh ARCH [directory]
# Prints the sysroot's path (the only output on standard output). By default the sysroot lives in
# ${XDG_CACHE_HOME:-~/.cache}/tuvo/musl-ARCH-KEY, KEY a hash of this recipe and of the versions of
# the packages it builds from: later runs, other checkouts and CI on the same machine reuse it, and
# a changed recipe or an upgraded package makes a new one (the stale one is removed). Sources are
# unpacked once into the cache's src/, shared by both architectures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/cross-deps.sh"

arch="${1:-}"
case "$arch" in
  x86_64) debian_arch=amd64 ;;
  aarch64) debian_arch=arm64 ;;
  *) echo "usage: $0 x86_64|aarch64 [directory]" >&2; exit 2 ;;
esac
triple="$arch-linux-musl"
toolchain="$root/cmake/$triple.cmake"
gnu_triple="$(dpkg-architecture -a "$debian_arch" -q DEB_HOST_MULTIARCH 2>/dev/null)"

# What the sysroot is made of, and so what its key hashes.
recipe=("$0" "$root/scripts/cross-deps.sh" "$root/cmake/musl.cmake" "$toolchain")
packages=(clang-16 lld-16 llvm-16 "libclang-rt-16-dev:$debian_arch" "musl-dev:$debian_arch"
  "linux-libc-dev:$debian_arch" libssl-dev libyaml-cpp-dev libutf8proc-dev googletest
  libcpp-httplib-dev nlohmann-json3-dev libtomlplusplus-dev libmimalloc-dev)
key="$({ cat "${recipe[@]}"; dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' \
  "${packages[@]}"; } | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/tuvo"
directory="${2:-$cache/musl-$arch-$key}"
sysroot="$directory/prefix"

# Only the sysroot's path goes to standard output; the build's messages go to standard error.
exec 3>&1 1>&2

build_llvm_runtimes() {
  local source_dir=$1
  # No C++ runtime can be linked before this one exists: the build's checks compile only. The
  # checks that look for a C library function by linking would then find anything, so the one
  # that musl lacks is named.
  cross_build llvm-runtimes "$source_dir/runtimes" \
    -DLLVM_ENABLE_RUNTIMES="libcxx;libcxxabi;libunwind" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
    -DLIBCXX_HAS_MUSL_LIBC=ON -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXX_USE_COMPILER_RT=ON \
    -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=ON -DLIBCXX_INCLUDE_TESTS=OFF -DLIBCXX_INCLUDE_BENCHMARKS=OFF \
    -DLIBCXX_INCLUDE_DOCS=OFF -DLIBCXXABI_ENABLE_SHARED=OFF -DLIBCXXABI_USE_COMPILER_RT=ON \
    -DLIBCXXABI_USE_LLVM_UNWINDER=ON -DLIBCXXABI_INCLUDE_TESTS=OFF \
    -DLIBCXXABI_HAS_CXA_THREAD_ATEXIT_IMPL=OFF -DLIBUNWIND_ENABLE_SHARED=OFF \
    -DLIBUNWIND_USE_COMPILER_RT=ON -DLIBUNWIND_INCLUDE_TESTS=OFF -DLIBUNWIND_INCLUDE_DOCS=OFF
}

# OpenSSL's own build, with the compiler and flags of the toolchain. Its configuration and trust
# files are looked for under /etc/ssl, where the distributions that keep one put them, and its
# folders of loadable parts (which a build without them never opens) are named as on a system,
# never as a path of the build machine.
build_openssl() {
  local source_dir=$1 build="$deps/build/openssl" target
  echo "==> $cross_label deps: openssl"
  [ -n "$source_dir" ] && [ -d "$source_dir" ] || {
    echo "$cross_label deps: no source of openssl (apt-get source failed?)" >&2
    exit 1
  }
  case "$arch" in
    x86_64) target=linux-x86_64-clang ;;
    aarch64) target=linux-aarch64 ;;
  esac
  mkdir -p "$build"
  (cd "$build" &&
    "$source_dir/Configure" "$target" no-shared no-module no-dso no-tests \
      --prefix="$install_dir" --libdir=lib --openssldir=/etc/ssl \
      CC=clang-16 AR=llvm-ar-16 RANLIB=llvm-ranlib-16 CFLAGS="--target=$triple --sysroot=$sysroot --gcc-toolchain=$sysroot -fPIC -O2 $CFLAGS" \
      >/dev/null &&
    make -s -j"$(nproc)" ENGINESDIR=/usr/lib/engines-3 MODULESDIR=/usr/lib/ossl-modules \
      build_libs >/dev/null &&
    make -s install_dev >/dev/null)
}

# The program's allocator: mimalloc in its secure mode (guard pages, encoded free lists,
# randomised allocation), one object that takes the place of malloc and its kin. musl's own
# allocator maps and unmaps memory some 200 times in one TLS handshake, which makes a signed call a
# quarter slower than on glibc. Its aligned_alloc is replaced too (mimalloc's source does that on
# glibc only), since the C++ runtime frees the exceptions it allocates with it. Built first: every
# program the toolchain links holds it.
build_mimalloc() {
  local source_dir=$1
  echo "==> $cross_label deps: mimalloc"
  [ -n "$source_dir" ] && [ -d "$source_dir" ] || {
    echo "$cross_label deps: no source of mimalloc (apt-get source failed?)" >&2
    exit 1
  }
  clang-16 --target="$triple" --sysroot="$sysroot" --gcc-toolchain="$sysroot" -fPIE -O2 $CFLAGS \
    -Wno-deprecated-pragma -Wno-static-in-inline -DNDEBUG -DMI_MALLOC_OVERRIDE -DMI_SECURE=4 \
    -D__USE_ISOC11=1 -I "$source_dir/include" -c "$source_dir/src/static.c" \
    -o "$install_dir/lib/mimalloc.o"
}

# The memory functions (memcpy, memmove, memset, memcmp, bcmp) of LLVM's C library, from the same
# source as the C++ runtime, in place of musl's: musl's x86-64 memcpy copies with `rep movsq`,
# whose start costs more than the short copies the program makes by the hundred thousand (a
# quarter of the time it takes to list 100,000 keys). One object, which every program the
# toolchain links holds, as it holds the allocator.
build_memory_functions() {
  local source_dir=$1 build="$deps/build/memory" objects=() name
  echo "==> $cross_label deps: memory functions"
  mkdir -p "$build"
  for name in memcpy memmove memset memcmp bcmp; do
    clang++-16 --target="$triple" --sysroot="$sysroot" -std=c++17 -fPIE -O2 $CXXFLAGS \
      -ffreestanding -fno-builtin -fno-exceptions -fno-rtti -DLLVM_LIBC_PUBLIC_PACKAGING \
      -I "$source_dir/libc" -c "$source_dir/libc/src/string/$name.cpp" -o "$build/$name.o"
    objects+=("$build/$name.o")
  done
  ld.lld-16 -r "${objects[@]}" -o "$install_dir/lib/memory_functions.o"
}

# cpp-httplib is a single header upstream, whose OpenSSL support a definition turns on: the HTTPS
# transport's tests serve it. Debian's package compiles it; its source keeps the header.
install_httplib() {
  local source_dir=$1
  cp "$source_dir/httplib.h" "$install_dir/include/"
  cat >"$install_dir/lib/pkgconfig/cpp-httplib.pc" <<EOF
Name: cpp-httplib
Description: A C++ HTTP/HTTPS server and client library (header only)
Version: $(dpkg-query -W -f='${Version}' libcpp-httplib-dev:"$(dpkg --print-architecture)")
Requires: openssl
Cflags: -DCPPHTTPLIB_OPENSSL_SUPPORT
EOF
}

build_sysroot() {
  mkdir -p "$cache/src"
  local stale
  for stale in "$cache/musl-$arch"-*; do
    [ "$stale" != "$directory" ] && rm -rf "$stale"
  done
  sources="$cache/src"
  cross_deps_begin "musl $arch" "$toolchain" "$directory" usr
  # The C library as static archives and start files only: a libc.so here would let a link bind
  # the C library dynamically.
  cp -r "/usr/include/$triple/." "$install_dir/include/"
  mkdir -p "$install_dir/lib/pkgconfig"
  cp "/usr/lib/$triple"/*.a "/usr/lib/$triple"/*.o "$install_dir/lib/"
  cp -r /usr/include/linux /usr/include/asm-generic "$install_dir/include/"
  cp -r "/usr/include/$gnu_triple/asm" "$install_dir/include/"
  ln -s /usr/include/nlohmann /usr/include/toml++ "$install_dir/include/"
  mkdir -p "$install_dir/share/cmake"
  ln -s /usr/share/cmake/nlohmann_json "$install_dir/share/cmake/"

  # The toolchain file takes the sysroot being built from here, instead of asking this script.
  export TUVO_MUSL_SYSROOT="$sysroot"
  # Source files are named from the cache, whose place depends on the builder's home: the names
  # that assertions leave in the libraries, and so in the program, are the same for every builder.
  export CFLAGS="-ffile-prefix-map=$cache/=" CXXFLAGS="-ffile-prefix-map=$cache/="
  build_mimalloc "$(fetch_source mimalloc libmimalloc-dev)"
  local llvm_source
  llvm_source="$(fetch_source llvm-toolchain-16 clang-16)"
  build_memory_functions "$llvm_source"
  build_llvm_runtimes "$llvm_source"
  build_openssl "$(fetch_source openssl libssl-dev)"
  cross_build yaml-cpp "$(fetch_source yaml-cpp libyaml-cpp-dev)" \
    -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF -DYAML_CPP_BUILD_CONTRIB=OFF
  cross_build utf8proc "$(fetch_source utf8proc libutf8proc-dev)" -DUTF8PROC_ENABLE_TESTING=OFF
  cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON
  install_httplib "$(fetch_source cpp-httplib libcpp-httplib-dev)"
  # What is built is kept; how it was built is not.
  rm -rf "$deps/build"
  cross_deps_end
}

mkdir -p "$cache"
# One build of a sysroot at a time: two configures may ask at once.
exec 9>"$cache/musl-$arch.lock"
flock 9
[ -f "$sysroot/.complete" ] || build_sysroot
echo "$sysroot" >&3
