#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: the unit and end-to-end suites in the
# dev build and again under AddressSanitizer + UndefinedBehaviorSanitizer, tuvo.exe's unit tests
# and the end-to-end tests that hold for it (against the tuvo.exe of the Windows zip, with the dev
# build's tuvo-server on the presets' endpoint port), the installer's round trip and the signing
# round trip (throwaway identities, checked, and refused once changed) under Wine, the static
# program's unit tests for x86-64 and arm64 (under qemu-user), its end-to-end tests
# (against the dev build's tuvo-server; arm64's a short run) and its smoke run in an empty and a
# Debian 11 root; then packs those builds twice into the release artefacts and compares them byte
# for byte (scripts/check-reproducible.sh --quick, which leaves them in build/test-dist), installs
# and upgrades them from signed APT and RPM repositories made of them (scripts/e2e-repos.sh), and
# a short bounded run of each fuzz target. Fails when any step fails.
#
# The fuzz run uses a fixed seed, so it tries the same inputs every time and a commit's verdict
# does not depend on a lucky draw. Exploring from fresh seeds is the job of longer fuzz.sh runs.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

for preset in dev asan; do
  echo "==> $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "==> $preset: test"
  ctest --preset "$preset"
done

# tuvo.exe's output, redirected, is byte for byte the Linux build's: line feeds, no carriage
# returns. Each program finds a configuration file in its user's home, so no wizard starts: the
# Linux one in a scratch home that nss_wrapper makes the account's, tuvo.exe in the Wine profile,
# where the Windows tests put one.
same_output_as_linux() {
  local scratch
  scratch="$(mktemp -d)"
  touch "$scratch/.tuvo-io.yaml"
  echo "tuvo:x:$(id -u):$(id -g)::$scratch:/bin/sh" >"$scratch/passwd"
  echo "tuvo:x:$(id -g):" >"$scratch/group"
  for args in "--help" "nosuch"; do
    LD_PRELOAD="/usr/lib/$(gcc -print-multiarch)/libnss_wrapper.so" \
      NSS_WRAPPER_PASSWD="$scratch/passwd" NSS_WRAPPER_GROUP="$scratch/group" HOME="$scratch" \
      build/dev/tuvo $args >"$scratch/linux" 2>&1 && status=0 || status=$?
    echo "exit $status" >>"$scratch/linux"
    ./scripts/wine-run.sh build/windows/wine build/windows/tuvo.exe $args >"$scratch/windows" 2>&1 \
      && status=0 || status=$?
    echo "exit $status" >>"$scratch/windows"
    cmp "$scratch/linux" "$scratch/windows" || { rm -rf "$scratch"; return 1; }
  done
  rm -rf "$scratch"
}

windows_start=$SECONDS
echo "==> windows: build"
cmake --preset windows >/dev/null
cmake --build --preset windows
echo "==> windows: test (under Wine)"
ctest --preset windows
echo "==> windows: tuvo.exe writes what the Linux build writes"
same_output_as_linux
e2e_start=$SECONDS
echo "==> windows: end-to-end tests of the zip's tuvo.exe (under Wine)"
./scripts/e2e-windows.sh
echo "==> windows: end-to-end tests done in $((SECONDS - e2e_start)) s"
installer_start=$SECONDS
echo "==> windows: installer round trip (under Wine)"
./scripts/e2e-windows-installer.sh
echo "==> windows: installer round trip done in $((SECONDS - installer_start)) s"
signing_start=$SECONDS
echo "==> windows: signing round trip (osslsigncode, gpg, and WinVerifyTrust under Wine)"
./scripts/e2e-signing.sh
echo "==> windows: signing round trip done in $((SECONDS - signing_start)) s"
echo "==> windows: done in $((SECONDS - windows_start)) s"

# The static program: its unit tests (arm64's under qemu-user), the end-to-end tests (x86-64: all
# that hold on Linux; arm64: the short run), and its smoke run in an empty and a Debian 11 root.
for preset in linux-static linux-static-arm64; do
  leg_start=$SECONDS
  echo "==> $preset: build"
  # Afresh: the sysroot may have been made anew since this folder was configured.
  cmake --preset "$preset" --fresh >/dev/null
  cmake --build --preset "$preset"
  echo "==> $preset: test"
  ctest --preset "$preset"
  echo "==> $preset: done in $((SECONDS - leg_start)) s"
done
leg_start=$SECONDS
echo "==> linux-static: end-to-end tests"
./scripts/e2e-static.sh
echo "==> linux-static-arm64: end-to-end run (under qemu-user)"
./scripts/e2e-static.sh --arm64
echo "==> static: end-to-end tests done in $((SECONDS - leg_start)) s"
leg_start=$SECONDS
echo "==> static: smoke run in an empty root and in Debian 11"
./scripts/smoke-static.sh
echo "==> static: smoke run done in $((SECONDS - leg_start)) s"

leg_start=$SECONDS
echo "==> packages: the test builds packed twice are the same"
./scripts/check-reproducible.sh --quick
echo "==> packages: installed and upgraded from signed APT and RPM repositories"
./scripts/e2e-repos.sh build/test-dist
echo "==> packages: done in $((SECONDS - leg_start)) s"

echo "==> fuzz: short bounded run of every target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
TUVO_FUZZ_SEED="${TUVO_FUZZ_SEED:-1}" ./scripts/fuzz.sh "${TUVO_FUZZ_SECONDS:-20}"
