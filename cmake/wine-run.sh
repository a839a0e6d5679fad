#!/usr/bin/env bash
# Runs one Windows program under Wine with the build's own prefix (first argument), so that a
# first start never waits on an installer dialog and never touches the user's ~/.wine.
set -e
export WINEPREFIX="$1"
shift
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
