#!/usr/bin/env bash
# The window manager has the last word on the frame: a window it opens maximised stays
# maximised, and the player's own moves and resizes stay as the player left them; the game
# asks nothing more of the X server while it idles.
# shellcheck source-path=SCRIPTDIR source=session.sh
E2E_WINDOW_MANAGER=none
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1


maximised() {
    xprop -id "$WINDOW" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT.*_NET_WM_STATE_MAXIMIZED_HORZ\|_NET_WM_STATE_MAXIMIZED_HORZ.*_NET_WM_STATE_MAXIMIZED_VERT'
}

# The player's move and resize, through the window manager as a drag would.
check_players_own() {
    game_start "$PROGRAM"
    xdotool windowmove "$WINDOW" 40 50 windowsize "$WINDOW" 500 300
    GEOMETRY=''
    wait_until 20 client_geometry_settled || fail "the window did not settle after the move"
    ((CLIENT_W == 500 && CLIENT_H == 300)) || fail "the resize was undone: ${CLIENT_W}x${CLIENT_H}"
    local moved="$CLIENT_X $CLIENT_Y"
    check_quiet "moved and resized by the player"
    read_client_geometry
    [[ "$CLIENT_X $CLIENT_Y $CLIENT_W $CLIENT_H" == "$moved 500 300" ]] ||
        fail "the game moved the window back: ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y"
    note "moved and resized by the player: stays ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y"
    press_keys alt+F4
    wait_game_exit
}

check_maximised_start() {
    game_start "$PROGRAM"
    maximised || fail "the window manager did not maximise the window"
    local left right top bottom
    read -r left right top bottom < <(frame_extents)
    ((left + CLIENT_W + right == SCREEN_WIDTH && top + CLIENT_H + bottom <= SCREEN_HEIGHT)) ||
        fail "maximised, yet ${CLIENT_W}x${CLIENT_H} with frame $left $right $top $bottom"
    check_quiet "opened maximised"
    maximised || fail "the window is no longer maximised"
    note "opened maximised: stays ${CLIENT_W}x${CLIENT_H}"
    press_keys alt+F4
    wait_game_exit
}

session_start
start_window_manager
check_players_own
stop_process "$WM_PID"
WM_PID=''
# Openbox's own settings, with the rule that opens the game's window maximised.
sed "s|^<applications>\$|&<application title=\"$TITLE\"><maximized>yes</maximized></application>|" \
    /etc/xdg/openbox/rc.xml >"$WORK/maximising.xml"
grep -q '<maximized>yes' "$WORK/maximising.xml" || fail "no rule in the openbox settings"
start_window_manager openbox --config-file "$WORK/maximising.xml"
check_maximised_start
echo PASS
