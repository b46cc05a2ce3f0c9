#!/usr/bin/env bash
# The installer round trip under Wine: makes build/windows's Windows Installer package and runs
# tests/installer, which installs it, upgrades it, refuses a downgrade and uninstalls it in a Wine
# prefix of its own (build/windows/installer-wine, made afresh), so the other Windows tests never
# see an installed copy. Arguments go to pytest.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=$PWD/build/windows
cmake --build "$windows" --target msi launch
TUVO_WINDOWS_BUILD=$windows /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/installer "$@"
