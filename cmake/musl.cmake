# Builds static programs for Linux with clang and lld against musl and LLVM's C++ runtime (libc++,
# libc++abi, libunwind): a program that needs nothing from the system it runs on but the kernel.
# Included by the toolchain file of an architecture, which sets tuvo_musl_arch.
#
# The sysroot (C library, C++ runtime and the libraries the program links) is made by
# scripts/build-musl-deps.sh, once per machine, into a cache outside the build tree; the script
# names it. While the script itself builds the sysroot's libraries with this file, it names the
# sysroot in TUVO_MUSL_SYSROOT instead. The environment also carries it into CMake's test projects.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${tuvo_musl_arch})
set(tuvo_musl_triple ${tuvo_musl_arch}-linux-musl)

if(NOT DEFINED ENV{TUVO_MUSL_SYSROOT})
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-musl-deps.sh ${tuvo_musl_arch}
                  OUTPUT_VARIABLE musl_sysroot OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{TUVO_MUSL_SYSROOT} ${musl_sysroot})
endif()
set(CMAKE_SYSROOT $ENV{TUVO_MUSL_SYSROOT})

set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
# LLVM's binary tools read and write objects of every architecture (the host's binutils only its).
set(CMAKE_AR llvm-ar-16)
set(CMAKE_RANLIB llvm-ranlib-16)
set(CMAKE_STRIP llvm-strip-16)
set(CMAKE_OBJCOPY llvm-objcopy-16)
set(CMAKE_C_COMPILER_TARGET ${tuvo_musl_triple})
set(CMAKE_CXX_COMPILER_TARGET ${tuvo_musl_triple})
# The C++ runtime's unwinder has assembly sources: they are built for the target too.
set(CMAKE_ASM_COMPILER_TARGET ${tuvo_musl_triple})
# The sysroot as the GCC installation too: clang would otherwise take the start files and headers
# of an installed GCC (a cross GCC's bring glibc's). libc++'s headers come from the sysroot only
# (never the host's LLVM installation); the link names libc++ below.
set(musl_flags "--gcc-toolchain=${CMAKE_SYSROOT} -fPIE")
set(CMAKE_C_FLAGS_INIT "${musl_flags}")
set(CMAKE_CXX_FLAGS_INIT "${musl_flags} -nostdinc++ -isystem ${CMAKE_SYSROOT}/usr/include/c++/v1")
# Every program is a static position-independent executable: musl relocates it itself at start.
# The link is given the compile flags too, whose header options it has no use for.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fuse-ld=lld -static-pie -stdlib=libc++ --rtlib=compiler-rt --unwindlib=libunwind")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wno-unused-command-line-argument")
# The sysroot's allocator and memory functions in place of musl's (build-musl-deps.sh says why).
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " ${CMAKE_SYSROOT}/usr/lib/mimalloc.o ${CMAKE_SYSROOT}/usr/lib/memory_functions.o")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_SYSROOT}/usr/lib/pkgconfig)
set(OPENSSL_USE_STATIC_LIBS TRUE)

# The build links everything statically by itself; the project's own tuning of a glibc link
# (which libraries to take as archives, packed relocations, the code layout) does not apply.
set(TUVO_FULLY_STATIC ON)
