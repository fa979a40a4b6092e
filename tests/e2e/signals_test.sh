#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the game with targets in flight as its close button does:
# the window goes and the exit code is 0.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

check_signal() {
    local signal=$1
    game_start "$PROGRAM"
    press_keys alt+p
    expect_volley_in_flight
    kill -s "$signal" "$GAME_PID"
    wait_game_exit
    ((GAME_EXIT == 0)) || fail "SIG$signal with targets in flight gave exit code $GAME_EXIT"
    ! xdotool search --name "^${TITLE}\$" >/dev/null || fail "the window is still there after SIG$signal"
    note "SIG$signal with targets in flight: window closed, exit code 0"
}

session_start
for signal in TERM INT HUP; do
    check_signal "$signal"
done
echo PASS
