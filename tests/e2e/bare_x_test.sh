#!/usr/bin/env bash
# Without a window manager the window is its own frame: 696 x 480, centred, fitted at once,
# and then quiet on the X connection while idle. A window manager that starts afterwards
# frames it, and the game fits its outer size to that frame once.
# shellcheck source-path=SCRIPTDIR source=session.sh
E2E_WINDOW_MANAGER=none
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

check_place() {
    local left right top bottom
    read -r left right top bottom < <(frame_extents)
    local outer_w=$((left + CLIENT_W + right)) outer_h=$((top + CLIENT_H + bottom))
    local x=$((CLIENT_X - left)) y=$((CLIENT_Y - top))
    ((outer_w == 696 && outer_h == 480)) ||
        fail "$1: outer size ${outer_w}x${outer_h}: client ${CLIENT_W}x${CLIENT_H}, frame $left $right $top $bottom"
    ((x == (SCREEN_WIDTH - 696) / 2 && y == (SCREEN_HEIGHT - 480) / 2)) ||
        fail "$1: the frame stands at +$x+$y, not centred"
    note "$1: frame ${outer_w}x${outer_h}+$x+$y (extents $left $right $top $bottom)"
}


session_start accessible
game_start "$PROGRAM"
! window_manager_ready || fail "a window manager runs"
check_place "no window manager"
expect_counts "targets=0;hits=0;misses=0"
check_quiet

# A window manager arrives, as when the game starts before the desktop's own is up.
start_window_manager
GEOMETRY='' GEOMETRIES_SEEN=''
wait_until 20 client_geometry_settled || fail "the window did not settle in its new frame: seen $GEOMETRIES_SEEN"
[[ $(frame_extents) != "0 0 0 0" ]] || fail "the window manager gave the window no frame"
check_place "window manager started later"
check_quiet
kill -s TERM "$GAME_PID"
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
echo PASS
