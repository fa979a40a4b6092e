#!/usr/bin/env bash
# A window manager that comes late still gets the game's window fitted to an outer size of
# 696 x 480, its frame included, centred: one that starts after the game frames a window that
# fitted itself without a frame, and takes in one that is not mapped; one slow to map the
# window leaves its first paint late, and the fit, and the icon set after the first frame,
# follow that paint.
# shellcheck source-path=SCRIPTDIR source=session.sh
E2E_WINDOW_MANAGER=none
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
readonly OUTER_WIDTH=696 OUTER_HEIGHT=480

viewable() {
    xwininfo -id "$WINDOW" 2>/dev/null | grep -q 'Map State: IsViewable'
}

unmapped() {
    xwininfo -id "$WINDOW" 2>/dev/null | grep -q 'Map State: IsUnMapped'
}

framed() {
    xprop -id "$WINDOW" WM_STATE 2>/dev/null | grep -q 'window state: Normal'
}

# The game's own icon, which Qt gives in several sizes, where openbox gives a window without
# one a single icon of its own.
has_icon() {
    (($(xprop -id "$WINDOW" _NET_WM_ICON 2>/dev/null | grep -c 'Icon ([0-9]* x [0-9]*)') > 1))
}

# The game has caught up with what it had to do: it used under a tenth of a core over the
# last 0.3 seconds.
game_idle() {
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
    sleep 0.3
    after=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
    ((after - before <= $(getconf CLK_TCK) * 3 / 100))
}

# The window is framed, has kept still for a moment, and its frame is 696 x 480 at the
# centre; PLACE says where it stands either way.
PLACE=''
fitted_and_centred() {
    client_geometry_settled || return 1
    local left right top bottom
    read -r left right top bottom < <(frame_extents)
    local outer_w=$((left + CLIENT_W + right)) outer_h=$((top + CLIENT_H + bottom))
    local x=$((CLIENT_X - left)) y=$((CLIENT_Y - top))
    PLACE="outer ${outer_w}x${outer_h}+$x+$y, frame $left $right $top $bottom"
    ((top > 0 && outer_w == OUTER_WIDTH && outer_h == OUTER_HEIGHT &&
        x == (SCREEN_WIDTH - OUTER_WIDTH) / 2 && y == (SCREEN_HEIGHT - OUTER_HEIGHT) / 2))
}

expect_fitted() {
    GEOMETRY=''
    wait_until 30 fitted_and_centred ||
        fail "$1: not fitted to ${OUTER_WIDTH}x${OUTER_HEIGHT} at the centre: $PLACE"
    note "$1: $PLACE"
}

end_game_and_window_manager() {
    kill -s TERM "$GAME_PID"
    wait_game_exit
    ((GAME_EXIT == 0)) || fail "$1: the game ended with $GAME_EXIT"
    stop_process "$WM_PID" || true
    WM_PID=''
    wait_until 10 no_window_manager || fail "openbox did not go"
}

# The window fitted itself as its own frame; openbox, started then, puts its frame around the
# client where it stands, which changes the frame alone.
check_window_manager_after_the_game() {
    game_start "$PROGRAM"
    start_window_manager openbox
    wait_until 30 framed || fail "openbox did not take the window in"
    expect_fitted "openbox started after the game"
    end_game_and_window_manager "openbox started after the game"
}

# A window that is not mapped when a window manager starts, as when one that starts in the same
# instant drops the request to map it, is mapped again, and so taken in and fitted.
check_unmapped_when_a_window_manager_starts() {
    game_start "$PROGRAM"
    xdotool windowunmap "$WINDOW"
    wait_until 10 unmapped || fail "the window could not be unmapped"
    start_window_manager openbox
    wait_until 30 viewable || fail "the window was never mapped again"
    wait_until 30 framed || fail "openbox did not take the window in"
    expect_fitted "unmapped when openbox started"
    end_game_and_window_manager "unmapped when openbox started"
}

# Openbox, held still, cannot map the window: the game shows it and waits, unpainted, past the
# time after which it listens to the window manager; the first paint comes once openbox goes on.
check_first_paint_late() {
    start_window_manager openbox
    kill -s STOP "$WM_PID"
    "$PROGRAM" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    local held=0 early_icon=0
    { wait_until 30 game_window_found && wait_until 30 game_idle && unmapped; } || held=1
    ! has_icon || early_icon=1
    kill -s CONT "$WM_PID"
    ((held == 0)) || fail "the game's window did not wait unmapped for the held window manager"
    ((early_icon == 0)) || fail "the window had its icon before its first frame"
    wait_until 30 viewable || fail "the window was never mapped"
    expect_fitted "first painted late"
    wait_until 20 has_icon || fail "first painted late: the window never got its icon"
    note "first painted late: the icon set after the first frame"
    end_game_and_window_manager "first painted late"
}

session_start
check_window_manager_after_the_game
check_unmapped_when_a_window_manager_starts
check_first_paint_late
echo PASS
