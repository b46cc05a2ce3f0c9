# Cross-compiles for Linux on arm64 with Debian's cross compiler (g++-aarch64-linux-gnu), against
# Debian's arm64 libraries installed beside the host's through multiarch
# (/usr/lib/aarch64-linux-gnu), and runs the built programs (tests, test discovery, the build-time
# documentation tool) under qemu-user through scripts/qemu-run.sh.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config describes the arm64 packages, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

get_filename_component(qemu_run ${CMAKE_CURRENT_LIST_DIR}/../scripts/qemu-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu_run})
