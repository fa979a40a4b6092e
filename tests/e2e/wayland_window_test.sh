#!/usr/bin/env bash
# The game as a native Wayland client: it gives the compositor a 696 x 480 window, frame
# included, shows the menu and the three texts, names them on the accessibility bus, and
# ends with exit code 0.
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1

# The last window geometry the game gave the compositor, from the protocol log.
check_geometry() {
    local geometry
    geometry=$(grep -o 'xdg_surface@[0-9]*\.set_window_geometry([^)]*)' "$WORK/game.log" | tail -n 1)
    [[ -n $geometry ]] || fail "the game never set its window geometry: not a native Wayland client?"
    [[ $geometry == *'set_window_geometry(0, 0, 696, 480)' ]] || fail "window geometry: $geometry"
    ((OUTER_W == 696 && OUTER_H == 480)) || fail "the screen shows the window ${OUTER_W}x${OUTER_H}"
    note "geometry: $geometry; on screen ${OUTER_W}x${OUTER_H}"
}

check_names() {
    local names
    names=$(atspi texts | cut -f2 | paste -sd ';')
    [[ $names == "targets = 0;hits = 0;misses = 0;0 targets in flight" ]] ||
        fail "the accessibility bus reads '$names'"
    note "accessibility bus: $names"
}

wayland_session_start
wayland_game_start "$PROGRAM" WAYLAND_DEBUG=client
check_geometry
expect_counters "targets=0;hits=0;misses=0"
note "texts on screen: $COUNTERS"
check_names
close_game
note "closed with exit code 0"
echo PASS
