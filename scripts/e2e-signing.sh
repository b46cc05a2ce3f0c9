#!/usr/bin/env bash
# The signing round trip: makes build/windows's Windows Installer package (and with it the
# stripped tuvo.exe it holds) and the test programs, then runs tests/release, which signs copies of
# them with throwaway identities made in the run, writes and signs their checksums, and verifies
# each signature (with osslsigncode, gpg, sha256sum and, under Wine in a prefix of its own,
# WinVerifyTrust), also on changed copies. Arguments go to pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=$PWD/build/windows
cmake --build "$windows" --target msi root_store verify_trust
TUVO_WINDOWS_BUILD=$windows /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/release "$@"
