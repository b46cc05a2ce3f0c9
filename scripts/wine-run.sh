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
# The wineserver makes the sockets of the programs it serves, in its own network namespace: one
# kept up from a run in another namespace (unshare -n) would give every program here that
# namespace's network, where nothing listens. Such a server is stopped before one is started here.
server_in_other_network() {
  ours=$(readlink /proc/self/ns/net)
  for process in /proc/[0-9]*; do
    # A process may end between the listing and a read of its files, which are then gone.
    { read -r name <"$process/comm"; } 2>/dev/null || continue
    case $name in wineserver*) ;; *) continue ;; esac
    { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    [ "$(readlink "$process/ns/net" 2>/dev/null)" != "$ours" ] && return 0
  done
  return 1
}
# One program at a time starts the server. A fresh server's background services (wineboot makes
# the prefix the first time, and starts them) get no output of ours: a test runner would wait on
# them for the end of its pipe, and no hold on the lock. wineserver exits with status 2 when one
# is already up.
(
  flock 9
  if server_in_other_network; then
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
  fi
  if wineserver -p60 </dev/null >/dev/null 2>&1 9>&-; then
    wine wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$WINEPREFIX/.start-lock"
exec wine "$@"
