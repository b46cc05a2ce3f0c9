#!/usr/bin/env bash
# Builds the Debian package from the release preset (the production API) and checks it with
# lintian, failing on any lintian error or warning; then the Windows zip and the Windows Installer
# package from the windows-release preset. Prints the paths of the three last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/tuvo_*.deb
(cd build/release && cpack -G DEB)

package=$(ls build/release/tuvo_*_amd64.deb)
lintian --fail-on error,warning "$package"

cmake --preset windows-release >/dev/null
rm -f build/windows-release/tuvo-*-win64.zip
cmake --build --preset windows-release --target package
zip=$(ls build/windows-release/tuvo-*-win64.zip)
rm -f build/windows-release/tuvo-*-win64.msi
cmake --build --preset windows-release --target msi
msi=$(ls build/windows-release/tuvo-*-win64.msi)

echo "$package"
echo "$zip"
echo "$msi"
