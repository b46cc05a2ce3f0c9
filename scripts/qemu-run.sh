#!/bin/sh
# Runs a Linux arm64 program under qemu-user: qemu-run.sh PROGRAM [ARGUMENTS]. Its loader and its C
# and C++ runtimes come from the sysroot of Debian's cross compiler (/usr/aarch64-linux-gnu), the
# other libraries from Debian's arm64 packages (/usr/lib/aarch64-linux-gnu).
#
# A library preloaded through LD_PRELOAD (nss_wrapper, in the end-to-end tests) is named as the
# host's build of it: the program gets the arm64 build from the same multiarch package, and qemu
# itself gets none, so neither loader meets a library of the other architecture.
set -eu
sysroot=/usr/aarch64-linux-gnu
if [ -n "${LD_PRELOAD:-}" ]; then
  preload=$(printf '%s' "$LD_PRELOAD" | sed "s|/$(uname -m)-linux-gnu/|/aarch64-linux-gnu/|g")
  exec env -u LD_PRELOAD qemu-aarch64 -L "$sysroot" -E "LD_PRELOAD=$preload" "$@"
fi
exec qemu-aarch64 -L "$sysroot" "$@"
