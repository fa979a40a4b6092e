#!/usr/bin/env bash
# The game uses the session's message bus where there is one, and never starts one of its
# own: without a bus it launches nothing, writes nothing and leaves nothing running, even
# with dbus-launch installed, which the bus library would otherwise call.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

command -v dbus-launch >/dev/null || fail "dbus-launch is not installed, so nothing would be launched anyway"

session_start
# LeakSanitizer cannot run under a tracer, so a sanitizer build leaves leaks to the other tests.
# With -I 2 a SIGTERM ends strace and, through it, the game, as the cleanup needs; strace -o
# would otherwise block it. With --seccomp-bpf it stops the game only at the calls it records,
# so that the traced game keeps its pace on a busy machine.
cat >"$WORK/traced" <<TRACED
#!/usr/bin/env bash
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec strace -f --seccomp-bpf -qq -I 2 -e trace=execve,connect,openat,creat,mkdir -o "$WORK/trace" "$PROGRAM"
TRACED
chmod +x "$WORK/traced"

# A short game in a fresh home folder, ended by Alt+F4.
play_traced() {
    rm -rf "${WORK:?}/home" "$WORK/trace"
    mkdir "$WORK/home"
    HOME="$WORK/home" game_start "$WORK/traced"
    press_keys alt+p
    expect_volley_in_flight
    press_keys alt+F4
    wait_game_exit 20
    ((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
}

bus_connections() {
    grep -E 'connect\(' "$WORK/trace" | grep -v ' = -1 ' | grep -vF "/tmp/.X11-unix/X${DISPLAY#:}" || true
}

check_no_bus() {
    play_traced
    local programs
    programs=$(grep -E 'execve\(' "$WORK/trace" | grep -v ' = -1 ' | grep -vF "\"$PROGRAM\"" || true)
    [[ -z $programs ]] || fail "the game started programs: $programs"
    local written
    written=$(find "$WORK/home" -mindepth 1)
    [[ -z $written ]] || fail "the game wrote into its home folder: $written"
    local connections
    connections=$(bus_connections)
    [[ -z $connections ]] || fail "connected to more than the display: $connections"
    local left
    left=$(strays | while read -r pid; do ps -o pid=,args= -p "$pid" || true; done)
    [[ -z $left ]] || fail "processes left behind: $left"
    note "no bus: nothing launched, nothing written, nothing left running"
}

# $1 names the socket; with $2 "address" the game is told where it is.
check_bus() {
    local socket=$1 how=$2
    start_session_bus "$socket"
    if [[ $how == address ]]; then
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket"
    fi
    play_traced
    unset DBUS_SESSION_BUS_ADDRESS
    stop_session_bus
    local connections
    connections=$(bus_connections)
    grep -qF "$socket" <<<"$connections" || fail "the game did not use the bus at $socket ($how): $connections"
    note "bus by $how: the game connected to $socket"
}

check_no_bus
check_bus "$WORK/session.bus" address
check_bus "$XDG_RUNTIME_DIR/bus" "runtime folder"
echo PASS
