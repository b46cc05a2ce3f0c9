#!/usr/bin/env bash
# Builds the Linux packages of the static program for x86-64 and arm64 (the linux-static-release
# and linux-static-arm64-release presets, against the production API): for each, the Debian
# package, checked with lintian (failing on any error or warning), the RPM package, checked with
# rpmlint (failing on any error or warning), and tuvo-<version>-linux-<arch>.tar.gz. Then the
# Windows zip and the Windows Installer package from the windows-release preset. Prints the paths
# of the packages, the zip and the installer last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

packages=()
linux_packages() {
  local preset=$1 build="build/$1"
  # Afresh: the sysroot may have been made anew since this folder was configured.
  cmake --preset "$preset" --fresh >/dev/null
  cmake --build --preset "$preset"
  rm -f "$build"/tuvo_*.deb "$build"/tuvo-*.rpm "$build"/tuvo-*-linux-*.tar.gz
  (cd "$build" && cpack >/dev/null)
  local deb rpm
  deb="$(ls "$build"/tuvo_*.deb)"
  rpm="$(ls "$build"/tuvo-*.rpm)"
  lintian --fail-on error,warning "$deb"
  # rpmlint says "0 errors, 0 warnings" and ends well only when it found nothing.
  rpmlint -c packaging/rpmlint.toml "$rpm" | tee "$build/rpmlint.log"
  grep -q ' 0 errors, 0 warnings' "$build/rpmlint.log"
  packages+=("$deb" "$rpm" "$(ls "$build"/tuvo-*-linux-*.tar.gz)")
}

linux_packages linux-static-release
linux_packages linux-static-arm64-release

cmake --preset windows-release >/dev/null
rm -f build/windows-release/tuvo-*-win64.zip
cmake --build --preset windows-release --target package
zip=$(ls build/windows-release/tuvo-*-win64.zip)
rm -f build/windows-release/tuvo-*-win64.msi
cmake --build --preset windows-release --target msi
msi=$(ls build/windows-release/tuvo-*-win64.msi)

printf '%s\n' "${packages[@]}"
echo "$zip"
echo "$msi"
