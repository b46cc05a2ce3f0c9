#!/bin/sh
# Runs a Linux arm64 program under qemu-user: qemu-run.sh PROGRAM [ARGUMENTS]. The arm64 root is
# the system's own, through multiarch: Debian's arm64 C library gives the loader
# (/lib/ld-linux-aarch64.so.1) and every library lives in /usr/lib/aarch64-linux-gnu. The cross
# compiler's sysroot (/usr/aarch64-linux-gnu) is no root to run in: its loader would find the
# multiarch C library first (the loader's cache lists it) and a loader and a C library of two
# builds hang at the first thread.
#
# A library preloaded through LD_PRELOAD (nss_wrapper, in the end-to-end tests) is named as the
# host's build of it: the program gets the arm64 build from the same multiarch package, and qemu
# itself gets none, so neither loader meets a library of the other architecture.
set -eu
if [ -n "${LD_PRELOAD:-}" ]; then
  preload=$(printf '%s' "$LD_PRELOAD" | sed "s|/$(gcc -print-multiarch)/|/aarch64-linux-gnu/|g")
  exec env -u LD_PRELOAD qemu-aarch64 -L / -E "LD_PRELOAD=$preload" "$@"
fi
exec qemu-aarch64 -L / "$@"
