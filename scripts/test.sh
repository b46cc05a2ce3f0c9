#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: the unit and end-to-end suites in the
# dev build and again under AddressSanitizer + UndefinedBehaviorSanitizer, then a short bounded
# run of each fuzz target. Fails when any step fails.
#
# The fuzz run uses a fixed seed, so it tries the same inputs every time and a commit's verdict
# does not depend on a lucky draw. Exploring from fresh seeds is the job of longer fuzz.sh runs.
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

echo "==> fuzz: short bounded run of every target"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
TUVO_FUZZ_SEED="${TUVO_FUZZ_SEED:-1}" ./scripts/fuzz.sh "${TUVO_FUZZ_SECONDS:-20}"
