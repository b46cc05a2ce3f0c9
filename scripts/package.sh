#!/usr/bin/env bash
# Builds the Debian packages, amd64 from the release preset and arm64 from the linux-arm64-release
# preset (both against the production API), and checks each with lintian, failing on any lintian
# error or warning; then the Windows zip and the Windows Installer package from the
# windows-release preset. Prints the paths of the packages, the zip and the installer last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

# Builds a preset, makes its tuvo_<version>_<architecture>.deb and checks it.
packages=()
debian_package() {
  local preset=$1 architecture=$2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  rm -f "build/$preset"/tuvo_*.deb
  (cd "build/$preset" && cpack -G DEB)
  packages+=("$(ls "build/$preset"/tuvo_*_"$architecture".deb)")
  lintian --fail-on error,warning "${packages[-1]}"
}

debian_package release amd64
debian_package linux-arm64-release arm64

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
