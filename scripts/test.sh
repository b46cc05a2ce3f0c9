#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: the unit and end-to-end suites in the
# dev build and again under AddressSanitizer + UndefinedBehaviorSanitizer, then a short bounded
# run of each fuzz target. Fails when any step fails.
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

if [ -f fuzz/CMakeLists.txt ]; then
  echo "==> fuzz: short bounded run of every target"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  ./scripts/fuzz.sh "${TUVO_FUZZ_SECONDS:-20}"
fi
