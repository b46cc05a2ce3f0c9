#!/usr/bin/env bash
# The arm64 build's short end-to-end run: the end-to-end tests marked `arm64` (help pages, `keys
# list`, the wizard's API-key path) against build/linux-arm64's tuvo under qemu-user
# (scripts/qemu-run.sh), with build/dev's tuvo-server, an x86-64 program, as the service on the
# arm64 build's endpoint port. Both builds must exist. Arguments go to pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

arm64=$PWD/build/linux-arm64 dev=$PWD/build/dev
endpoint=$(sed -n 's/^TUVO_ENDPOINT_SERVER:STRING=//p' "$arm64/CMakeCache.txt")

TUVO_BIN=$arm64/tuvo TUVO_EMULATOR=$PWD/scripts/qemu-run.sh \
  TUVO_SERVER_BIN=$dev/server/tuvo-server TUVO_ENDPOINT_SERVER=$endpoint \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider -m arm64 tests/e2e "$@"
