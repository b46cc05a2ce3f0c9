#!/usr/bin/env bash
# The Windows leg of the end-to-end tests: makes the Windows zip in build/windows, unpacks it into
# a temporary folder and runs the end-to-end tests that hold for tuvo.exe against the tuvo.exe in
# it, under Wine (prefix build/windows/e2e-wine), with build/dev's tuvo-server as the service.
# Both builds must exist; the port the tests use is the Windows build's endpoint. Arguments go to
# pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=$PWD/build/windows dev=$PWD/build/dev
prefix=$windows/e2e-wine

endpoint=$(sed -n 's/^TUVO_ENDPOINT_SERVER:STRING=//p' "$windows/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")

cmake --build "$windows" --target package
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
/usr/bin/python3 -m zipfile -e "$windows/tuvo-$version-win64.zip" "$unpacked"
exe=$unpacked/tuvo-$version-win64/tuvo.exe

TUVO_WINDOWS_EXE=$exe TUVO_WINE_PREFIX=$prefix \
  TUVO_WINDOWS_EXPLORER=$windows/tests/explorer.exe \
  TUVO_WINDOWS_LEGACY_CONSOLE_EXE=$windows/tests/tuvo_legacy_console.exe \
  TUVO_WINDOWS_ROOT_STORE=$windows/tests/root_store.exe \
  TUVO_SERVER_BIN=$dev/server/tuvo-server TUVO_ENDPOINT_SERVER=$endpoint \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e "$@"
