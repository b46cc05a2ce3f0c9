#!/usr/bin/env bash
# Builds the Debian package from the release preset (the production API) and checks it with
# lintian; fails on any lintian error or warning. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release
rm -f build/release/tuvo_*.deb
(cd build/release && cpack -G DEB)

package=$(ls build/release/tuvo_*_amd64.deb)
lintian --fail-on error,warning "$package"
echo "$package"
