#!/usr/bin/env bash
# The end-to-end tests of the static program, with build/dev's tuvo-server as the service on the
# static build's endpoint port. Every run of the program is in a mount namespace of its own whose
# /etc/passwd is the test's account record (the harness's TUVO_STATIC): nss_wrapper cannot reach a
# static program.
#
#   e2e-static.sh [ARGUMENTS]           every Linux test against build/linux-static's tuvo
#   e2e-static.sh --arm64 [ARGUMENTS]   the tests marked `arm64` (help pages, `keys list`, the
#                                       wizard's API-key path) against build/linux-static-arm64's
#                                       tuvo under qemu-user
#
# Both builds named must exist. Other arguments go to pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$PWD/build/linux-static emulator=() marker=()
if [ "${1:-}" = --arm64 ]; then
  shift
  build=$PWD/build/linux-static-arm64 emulator=(qemu-aarch64) marker=(-m arm64)
fi
# The build's own view of its tests (tests/CMakeLists.txt), but for the service.
while IFS= read -r setting; do export "${setting?}"; done <"$build/e2e.env"

TUVO_STATIC=1 TUVO_EMULATOR="${emulator[*]}" TUVO_SERVER_BIN=$PWD/build/dev/server/tuvo-server \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider "${marker[@]}" tests/e2e "$@"
