#!/usr/bin/env bash
# The game as a native Wayland client: it gives the compositor a 696 x 480 window, frame
# included, which the compositor keeps, shows the menu and the three texts, names them on the
# accessibility bus, and ends with exit code 0. Under weston the texts are read on the
# screen; under mutter, which takes no screenshots without GNOME Shell, from the places the
# accessibility bus gives them.
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1

# The three texts lie inside the field, one under another. The accessibility bus gives their
# places from the client's corner, as Qt takes its window to stand at 0, 0 on Wayland.
check_text_places() {
    local role name place x y width height bottom=0 places=''
    while IFS=$'\t' read -r role name place; do
        [[ $role == label ]] || continue
        read -r x y width height <<<"$place"
        x=$((x - (FIELD_X - CLIENT_X))) y=$((y - (FIELD_Y - CLIENT_Y)))
        ((x >= 0 && x + width <= FIELD_W && y >= bottom && y + height <= FIELD_H &&
            width > 0 && height > 0)) ||
            fail "'$name' at $x,$y ${width}x${height} in the field, not in it under the text before"
        bottom=$((y + height))
        places+="${places:+, }'$name' at $x,$y"
    done < <(atspi texts)
    [[ -n $places ]] || fail "no text on the accessibility bus"
    note "texts in the field: $places"
}

wayland_session_start
wayland_game_start "$PROGRAM" WAYLAND_DEBUG=client
check_outer_size
check_names "targets = 0;hits = 0;misses = 0;0 targets in flight"
if [[ $COMPOSITOR == weston ]]; then
    expect_painted_counts "targets=0;hits=0;misses=0"
    note "texts on screen: $PAINTED"
else
    check_text_places
fi
close_game
note "closed with exit code 0"
echo PASS
