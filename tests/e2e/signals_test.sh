#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the game as its close button does, with exit code 0: while
# it is still starting, and with targets in flight, when the window goes with it.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

# The server's ends of the connections to this display, those it has not taken in yet
# included, and its listening sockets.
x_server_ends() {
    awk -v path="/tmp/.X11-unix/X${DISPLAY#:}" '$8 == path || $8 == "@" path {n++} END {print n + 0}' /proc/net/unix
}

X_ENDS_BEFORE=0
game_waits_on_the_x_server() {
    (($(x_server_ends) > X_ENDS_BEFORE))
}

# The X server is held still while the game starts, so that its start-up stops at its first
# word with the server, inside the making of the application object, and the signal comes
# then, however fast the machine: as a logout can come while a busy server keeps it waiting.
check_signal_while_starting() {
    local signal=$1
    kill -s STOP "$XVFB_PID"
    X_ENDS_BEFORE=$(x_server_ends)
    "$PROGRAM" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    local waiting=0
    wait_until 30 game_waits_on_the_x_server || waiting=1
    kill -s "$signal" "$GAME_PID"
    kill -s CONT "$XVFB_PID"
    ((waiting == 0)) || fail "the game never called on the X server"
    wait_game_exit 30
    ((GAME_EXIT == 0)) || fail "SIG$signal while the game was starting gave exit code $GAME_EXIT"
    note "SIG$signal while Qt waited for the X server: exit code 0"
}

check_signal_in_play() {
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
    check_signal_while_starting "$signal"
done
for signal in TERM INT HUP; do
    check_signal_in_play "$signal"
done
echo PASS
