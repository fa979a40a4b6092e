#!/usr/bin/env bash
# A window manager that starts in the same instant as the game, as a session's autostart
# does it, may drop the game's first request to be mapped; the game is seen all the same,
# framed by that window manager, every time.
# shellcheck source-path=SCRIPTDIR source=session.sh
E2E_WINDOW_MANAGER=none
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
# About half the starts lose the request where nothing asks again.
readonly TRIES=6

viewable() {
    xwininfo -id "$WINDOW" 2>/dev/null | grep -q 'Map State: IsViewable'
}

framed() {
    xprop -id "$WINDOW" WM_STATE 2>/dev/null | grep -q 'window state: Normal'
}

session_start
for ((try = 1; try <= TRIES; try++)); do
    openbox >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    "$PROGRAM" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    wait_until 30 game_window_found || fail "try $try: no window titled '$TITLE'"
    wait_until 30 window_manager_ready || fail "try $try: openbox did not start"
    wait_until 30 viewable || fail "try $try: the window was never mapped"
    wait_until 30 framed || fail "try $try: openbox did not take the window in"
    kill -s TERM "$GAME_PID"
    wait_game_exit
    ((GAME_EXIT == 0)) || fail "try $try: the game ended with $GAME_EXIT"
    stop_process "$WM_PID"
    WM_PID=''
    wait_until 10 no_window_manager || fail "openbox did not go"
done
note "$TRIES starts beside a window manager starting with them, each window mapped and framed"
echo PASS
