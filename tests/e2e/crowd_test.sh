#!/usr/bin/env bash
# A crowded field: 20,000 volleys, 100,000 targets, fly in a window as wide as a wide
# screen, and closing it then ends the game at once with exit code 0.
# On a field 4,000 pixels wide a target flies for 20 seconds or more, longer than the
# volleys take to arrive, so all of them are in flight at the close.
export E2E_SCREEN_WIDTH=4000
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
readonly VOLLEYS=20000

session_start
game_start "$PROGRAM"
xdotool windowsize "$WINDOW" $((SCREEN_WIDTH - 10)) 500
wide() {
    read_client_geometry
    ((CLIENT_W > 3900))
}
wait_until 20 wide || fail "the window is only $CLIENT_W pixels wide"
started=$(now_ms)
xdotool key --delay 0 --repeat "$VOLLEYS" alt+p
# The window manager looks at every key on its way, so the last volleys reach the game
# only once it has caught up; the close is timed from there.
CPU_READINGS=()
wait_until 60 window_manager_idle || fail "the window manager never caught up with the keys"
pulled=$(now_ms)
take_shot
find_field || fail "the window did not survive the volleys"
press_keys alt+F4
asked=$(now_ms)
# Under the sanitizers the volleys still queued behind the keys can take a good while.
wait_game_exit 90
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
note "$VOLLEYS volleys pulled in $((pulled - started)) ms; closed $(($(now_ms) - asked)) ms after Alt+F4"
echo PASS
