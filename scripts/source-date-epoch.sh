#!/usr/bin/env bash
# Prints the time that the release's artefacts carry, in seconds since the epoch: the date of the
# latest packaging/changelog entry, or SOURCE_DATE_EPOCH when the environment sets it (a rebuild
# of a release, or a check that the time leaves no trace).
#
#   scripts/source-date-epoch.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
    echo "$0: SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" >&2
    exit 1
  fi
  echo "$SOURCE_DATE_EPOCH"
  exit 0
fi
dpkg-parsechangelog -l packaging/changelog -S Timestamp
