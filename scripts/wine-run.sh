#!/bin/sh
# Runs a Windows program under Wine in the given prefix: wine-run.sh PREFIX PROGRAM [ARGUMENTS].
# Headless and quiet, with one wineserver kept up between programs (for a minute after the last
# one ends): without it every start pays for a fresh server and start-up races fail some runs.
set -eu
export WINEPREFIX="$(realpath -m "$1")"
shift
# Wine links the prefix's Desktop and Documents to HOME and writes menu entries there: it gets a
# home inside the prefix, so that nothing touches the user's own.
export HOME="$WINEPREFIX/home"
export WINEDEBUG=-all DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# Wine reads the Unix command line in the locale's encoding.
export LC_ALL=C.UTF-8
mkdir -p "$HOME"
# One program at a time starts the server. A fresh server's background services (wineboot makes
# the prefix the first time, and starts them) get no output of ours: a test runner would wait on
# them for the end of its pipe, and no hold on the lock. wineserver exits with status 2 when one
# is already up.
(
  flock 9
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.start-lock"
exec wine "$@"
