#!/bin/sh
# Runs a Windows program under Wine in the given prefix: wine-run.sh PREFIX PROGRAM [ARGUMENTS].
# Headless and quiet, with one wineserver kept up between programs (for a minute after the last
# one ends): without it every start pays for a fresh server and start-up races fail some runs.
# The first program to run in a new prefix creates it; programs starting alongside wait for that.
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
# Starts the server unless one is already up for this prefix (then it exits with status 2).
# Daemons get no inherited output: a test runner would wait on them for the end of its pipe.
wineserver -p60 </dev/null >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/.booted" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.booted" ]; then
      wine wineboot </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.booted"
    fi
  ) 9>"$WINEPREFIX/.boot-lock"
fi
exec wine "$@"
