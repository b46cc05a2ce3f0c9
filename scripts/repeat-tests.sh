#!/usr/bin/env bash
# Runs one leg of scripts/test.sh N times in a row and prints, for each test that failed at least
# once, its failures out of N: to find the tests whose verdict depends on luck.
#
#   scripts/repeat-tests.sh LEG N
#
# LEG is one of
#   dev, asan, windows, linux-static, linux-static-arm64
#                        the unit tests of that preset (ctest; for dev and asan without the
#                        end-to-end suite, which is the next leg; arm64's under qemu-user)
#   linux-e2e            the end-to-end tests of the dev build
#   windows-e2e          the end-to-end tests of the Windows zip's tuvo.exe (Wine)
#   installer            the installer round trip (Wine)
#   static-e2e           the end-to-end tests of the static program
#   static-arm64-e2e     the end-to-end run of the static arm64 program (qemu-user)
# The builds the leg needs are made first, once. Each run's results are kept as JUnit XML in
# build/repeat/LEG; a run ends even when tests fail, and the script then exits with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 LEG N (dev, asan, windows, linux-static, linux-static-arm64, linux-e2e," \
    "windows-e2e, installer, static-e2e, static-arm64-e2e)" >&2
  exit 2
fi
leg=$1 runs=$2

build() {
  for preset in "$@"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
  done
}

# One run of the leg, its results written to the JUnit file $1. The end-to-end legs hand the
# option to pytest through PYTEST_ADDOPTS, which also reaches the pytest that ctest starts.
run_leg() {
  local junit=$1
  case $leg in
    dev | asan) ctest --preset "$leg" -E '^e2e$' --output-junit "$junit" ;;
    windows | linux-static | linux-static-arm64) ctest --preset "$leg" --output-junit "$junit" ;;
    linux-e2e) PYTEST_ADDOPTS="--junitxml=$junit" ctest --preset dev -R '^e2e$' ;;
    windows-e2e) ./scripts/e2e-windows.sh --junitxml="$junit" ;;
    installer) ./scripts/e2e-windows-installer.sh --junitxml="$junit" ;;
    static-e2e) ./scripts/e2e-static.sh --junitxml="$junit" ;;
    static-arm64-e2e) ./scripts/e2e-static.sh --arm64 --junitxml="$junit" ;;
  esac
}

case $leg in
  dev | asan | windows | linux-static | linux-static-arm64) build "$leg" ;;
  linux-e2e) build dev ;;
  windows-e2e) build dev windows ;;
  installer) build windows ;;
  static-e2e) build dev linux-static ;;
  static-arm64-e2e) build dev linux-static-arm64 ;;
  *)
    echo "$0: unknown leg $leg" >&2
    exit 2
    ;;
esac

results=build/repeat/$leg
rm -rf "$results"
mkdir -p "$results"
for run in $(seq "$runs"); do
  start=$SECONDS
  run_leg "$PWD/$results/$run.xml" >"$results/$run.log" 2>&1 && status=0 || status=$?
  echo "==> $leg: run $run of $runs: exit $status in $((SECONDS - start)) s"
done

# The failures of each test over the runs, from the JUnit files: a test case with a failure or an
# error in it, or (ctest) with status "fail". A run that left no file counts as a failure of the
# whole leg.
/usr/bin/python3 - "$results" "$runs" <<'EOF'
import sys
import xml.etree.ElementTree as ElementTree
from collections import Counter
from pathlib import Path

results, runs = Path(sys.argv[1]), int(sys.argv[2])
failures = Counter()
for run in range(1, runs + 1):
    junit = results / f"{run}.xml"
    if not junit.exists():
        failures["(the run left no results: see its log)"] += 1
        continue
    for case in ElementTree.parse(junit).iter("testcase"):
        failed = case.get("status") == "fail" or any(
            child.tag in ("failure", "error") for child in case)
        if failed:
            name = case.get("name")
            classname = case.get("classname")
            failures[f"{classname}::{name}" if classname and classname != name else name] += 1
if not failures:
    print(f"no test failed in {runs} runs")
    sys.exit(0)
width = max(len(name) for name in failures)
for name, count in sorted(failures.items(), key=lambda item: (-item[1], item[0])):
    print(f"{name:<{width}}  {count}/{runs}")
sys.exit(1)
EOF
