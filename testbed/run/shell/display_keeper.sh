#!/usr/bin/env bash
# One slot's virtual display, kept for as long as the slot's wine server lives (session.sh starts it
# in a session of its own, so that Ctrl-C or a timeout that ends a run leaves it to serve the next
# one). The X server picks a display number no other has (-displayfd), so keepers started at once
# never meet; its cookie is the slot's own. When the display is ready, SESSION/display names it and
# its authority file. It ends only once the server has ended and no run holds the slot: it takes
# the slot's lock to end, so a run that holds the slot never finds its display gone.
# WINEPREFIX names the slot's prefix.
#   display_keeper.sh SESSION
set -u
session=$1
auth=$session/display.auth
number=$session/display.number
waiting=""
cookie=$(mcookie)
rm -f "$auth" "$auth.server" "$number"
# The server takes the cookie whatever number it gets; a client finds it by the number.
xauth -q -f "$auth.server" add :0 . "$cookie" 2>/dev/null
setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$auth.server" -screen 0 1280x1024x24 -nolisten tcp \
    3>"$number" </dev/null >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" $waiting 2>/dev/null; rm -f "$number" "$auth.server"' EXIT
trap 'exit 143' TERM INT HUP
# A server that lives is waited for: on a loaded machine its start can take many seconds.
for _ in $(seq 3000); do
    [ -s "$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || exit 1
    sleep 0.02
done
read -r display <"$number" && [ -n "$display" ] || exit 1
xauth -q -f "$auth" add ":$display" . "$cookie" 2>/dev/null
printf ':%s\n%s\n' "$display" "$auth" >"$session/display.new" && mv -f "$session/display.new" "$session/display"

while :; do
    wineserver -w &
    waiting=$!
    wait "$waiting"
    waiting=""
    exec 8>"$session/lock"
    flock 8
    # A run that held the slot meanwhile may have left a server kept; then it is this one's to wait for.
    if timeout 1 wineserver -w; then break; fi
    exec 8>&-
done
rm -f "$session/display"
