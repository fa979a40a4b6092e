#!/usr/bin/env bash
# A crowded field: 20,000 volleys, about 100,000 targets, fly in a window as wide as the
# screen, and closing it then ends the game at once with exit code 0.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
readonly VOLLEYS=20000

session_start
game_start "$PROGRAM"
# The wider the field, the longer each target stays: at the screen's width even the
# first volleys are still in flight when the last one is pulled.
xdotool windowsize "$WINDOW" $((SCREEN_WIDTH - 10)) 500
sleep 0.5
started=$(now_ms)
xdotool key --delay 0 --repeat "$VOLLEYS" alt+p
pulled=$(now_ms)
take_shot
find_field || fail "the window did not survive the volleys"
read_client_geometry
((CLIENT_W > 1000)) || fail "the window is only $CLIENT_W pixels wide"
press_keys alt+F4
asked=$(now_ms)
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
note "$VOLLEYS volleys pulled in $((pulled - started)) ms; closed $(($(now_ms) - asked)) ms after Alt+F4"
echo PASS
