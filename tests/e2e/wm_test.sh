#!/usr/bin/env bash
# The game under the window manager named by $1 (none for none), as players run it: where the
# window manager floats it, the window opens at an outer size of 696 x 480, its frame included,
# centred on the screen; where it tiles it, the window keeps the tiler's geometry and the game
# stops asking for another. Then a volley flies, and SIGTERM ends the game with exit code 0.
# shellcheck source-path=SCRIPTDIR source=session.sh
E2E_WINDOW_MANAGER=$1
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$2
readonly OUTER_WIDTH=696 OUTER_HEIGHT=480

# Where i3 put the client, "x y width height" on the screen, from its own account of the tree,
# and "floating" when it floats the window instead.
i3_placed_geometry() {
    i3-msg -t get_tree | "$PYTHON" -c '
import json, sys

def find(node):
    if node.get("window") == int(sys.argv[1]):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
    return None

node = find(json.load(sys.stdin))
if node is None:
    sys.exit("no container holds the window")
if node["floating"].endswith("_on"):
    print("floating")
else:
    outer, inner = node["rect"], node["window_rect"]
    print(outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"])
' "$((WINDOW))"
}

check_floating_place() {
    local left=$1 right=$2 top=$3 bottom=$4
    local outer_w=$((left + CLIENT_W + right)) outer_h=$((top + CLIENT_H + bottom))
    local x=$((CLIENT_X - left)) y=$((CLIENT_Y - top))
    ((outer_w == OUTER_WIDTH && outer_h == OUTER_HEIGHT)) ||
        fail "outer size ${outer_w}x${outer_h}: client ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y, frame $left $right $top $bottom"
    local centre_x=$(((SCREEN_WIDTH - OUTER_WIDTH) / 2)) centre_y=$(((SCREEN_HEIGHT - OUTER_HEIGHT) / 2))
    ((x == centre_x && y == centre_y)) ||
        fail "the ${outer_w}x${outer_h} frame stands at +$x+$y, not centred at +$centre_x+$centre_y"
    PLACE="outer ${outer_w}x${outer_h}+$x+$y, centred"
}

# The tiler's geometry holds through a quiet spell in which the game asks the X server nothing:
# a game that fought the tiler over the size would still be asking.
check_tiled_place() {
    local given
    given=$(i3_placed_geometry)
    [[ $given != floating ]] || fail "i3 floats the window instead of tiling it"
    [[ "$CLIENT_X $CLIENT_Y $CLIENT_W $CLIENT_H" == "$given" ]] ||
        fail "the client is ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y, where i3 tiled it at $given (x y width height)"
    check_quiet "tiled"
    read_client_geometry
    [[ "$CLIENT_X $CLIENT_Y $CLIENT_W $CLIENT_H" == "$given" ]] ||
        fail "the window left the tiler's $given for ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y"
    PLACE="client ${CLIENT_W}x${CLIENT_H}+$CLIENT_X+$CLIENT_Y, tiled as i3 placed it"
}

session_start
game_start "$PROGRAM"
read -r left right top bottom < <(frame_extents)
PLACE=''
if [[ $E2E_WINDOW_MANAGER == i3 ]]; then
    check_tiled_place
else
    check_floating_place "$left" "$right" "$top" "$bottom"
fi
note "$E2E_WINDOW_MANAGER: $PLACE, frame extents $left $right $top $bottom"

press_keys alt+p
expect_volley_in_flight
note "a volley in flight"

kill -s TERM "$GAME_PID"
wait_game_exit
((GAME_EXIT == 0)) || fail "SIGTERM gave exit code $GAME_EXIT"
note "SIGTERM: exit code 0, after ${SECONDS} s"
echo PASS
