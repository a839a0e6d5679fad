# shellcheck shell=bash
# Sourced by run.sh: the slots that the runs of one build take, so that they go at once. A slot is
# a Wine prefix of its own, made once from the build's prefix in milliseconds (its files linked, its
# registry copied), with a wine server and a virtual display of its own (session.sh). A run takes
# the first slot that no other run holds, by the slot's lock, which this shell alone holds (no
# program started below inherits it, 9>&-): so a run that is killed never leaves it held, and each
# run has its own stored settings and its own windows. A run waits only when as many runs as the
# machine has cores (or as a play of many scores asked for) are under way. The build's prefix
# itself is the slot "home", where --keep-settings keeps the dialog settings from one such run to
# the next; those runs take it in turn.

slot=""

# clone_prefix FROM TO: a prefix of its own, its files linked and the files that Wine writes (the
# registry, the prefix's update mark) copied, so that nothing written in the copy reaches FROM.
# Wine's server is keyed on the prefix folder, so the copy gets one of its own.
clone_prefix() {
    local from=$1 to=$2 file
    rm -rf "$to"
    cp -al "$from" "$to" || return 1
    for file in system.reg user.reg userdef.reg .update-timestamp; do
        if [ -f "$from/$file" ]; then cp --remove-destination "$from/$file" "$to/$file" || return 1; fi
    done
}

# The build's prefix, created once and quietly, with the server it needs already started, so that
# no program's output ever goes to a server that Wine would start on its own; runs that start at
# once on a fresh machine create it once.
make_prefix() {
    [ -f "$base_prefix/system.reg" ] && return 0
    exec 8>"$pool/prefix.lock"
    flock 8
    if [ ! -f "$base_prefix/system.reg" ]; then
        say "creating the Wine prefix $base_prefix"
        WINEPREFIX=$base_prefix create_prefix
    fi
    exec 8>&-
}

create_prefix() {
    export WINEPREFIX
    wineserver -p"$kept_for" </dev/null >/dev/null 2>&1 8>&- 9>&- || true
    env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1 8>&- 9>&- || true
    # Without a window manager, Wine would wait on every hidden window for one to answer. A crash
    # prints its backtrace and ends the program instead of waiting in a dialog.
    if ! { wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f &&
           wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f; } \
         </dev/null >/dev/null 2>&1 8>&- 9>&-; then
        say "the Wine prefix $WINEPREFIX cannot be set up"
        exit 1
    fi
    # This Wine looks for its own TrueType fonts (Marlett for the caption buttons, Tahoma behind
    # "MS Shell Dlg") beside the system's fonts rather than where fonts-wine puts them; in the
    # prefix's Fonts folder it finds them.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" f
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        for f in /usr/share/wine/fonts/*.ttf; do [ -e "$fonts/${f##*/}" ] || ln -s "$f" "$fonts/"; done
    fi
    # Its desktop has no display; a run starts a server whose desktop has one.
    wineserver -k </dev/null >/dev/null 2>&1 8>&- 9>&- || true
}

# pick_slot home|N: this shell's prefix and session are the slot's from now on.
pick_slot() {
    slot=$1
    if [ "$slot" = home ]; then
        session=$pool
        WINEPREFIX=$base_prefix
    else
        session=$pool/slot-$slot
        WINEPREFIX=$session/prefix
    fi
    export WINEPREFIX
    [ -d "$session" ] || mkdir -p "$session"
}

# The slot's own prefix, made again when the build's prefix is newer than it.
make_slot() {
    [ "$slot" != home ] || return 0
    if [ -f "$WINEPREFIX/system.reg" ] && [ "$session/made" -nt "$base_prefix/.update-timestamp" ]; then return 0; fi
    stop_session
    clone_prefix "$base_prefix" "$WINEPREFIX" || { say "the Wine prefix $WINEPREFIX cannot be made"; exit 1; }
    touch "$session/made"
}

# How many slots the runs of this build may hold at once: one a core, or as many as a play of many
# scores asked for. Asked only when the first slot is held: a run alone needs no count.
slot_limit() {
    local cores
    cores=$(nproc)
    echo $((${scores_jobs:-0} > cores ? scores_jobs : cores))
}

# take_slot [home]: a slot for this run, held on descriptor 9 until release_slot, with its prefix
# made; what a run that was killed in it left is cleared first.
take_slot() {
    local limit k said=""
    make_prefix
    if [ "${1:-}" = home ]; then
        pick_slot home
        exec 9>"$session/lock"
        # A keeper holds the lock for a moment when it ends its display.
        if ! flock -w 0.5 9; then
            say "waiting for the other run of this build that keeps its settings to end"
            flock 9
        fi
    else
        limit=1
        for ((k = 1; ; k = k % limit + 1)); do
            pick_slot "$k"
            exec 9>"$session/lock"
            flock -n 9 && break
            [ $limit != 1 ] || limit=$(slot_limit)
            if [ $k = "$limit" ]; then
                [ -n "$said" ] || say "waiting for one of the $limit runs of this build under way to end"
                said=1
                sleep 0.05
            fi
        done
    fi
    clear_killed_run
    make_slot
}

release_slot() {
    exec 9>&-
    slot=""
}

# What a run that was killed left in its slot: its host, which ends by itself (as_child), and its
# own folder.
clear_killed_run() {
    local pid folder
    if [ -s "$session/host" ]; then
        pid=$(cat "$session/host" 2>/dev/null) || pid=""
        if [ -n "$pid" ] && grep -qa 'FINALE\|\.exe' "/proc/$pid/cmdline" 2>/dev/null; then
            say "waiting for the host of a run that was killed to end"
            while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
        fi
        : >"$session/host"
    fi
    for folder in "$session"/run.*; do
        [ -d "$folder" ] && ! kill -0 "${folder##*.}" 2>/dev/null && rm -rf "$folder"
    done
    return 0
}

# Every slot's kept server and display ended, each in its turn, so that the next run starts cold.
stop_sessions() {
    local folder
    for folder in "$pool" "$pool"/slot-*; do
        [ -d "$folder" ] || continue
        if [ "$folder" = "$pool" ]; then take_slot home; else take_slot_named "${folder##*/slot-}"; fi
        stop_session
        release_slot
    done
}

# take_slot_named N: slot N, whoever holds it now.
take_slot_named() {
    pick_slot "$1"
    exec 9>"$session/lock"
    flock 9
}
