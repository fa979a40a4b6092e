#!/usr/bin/env bash
# The game writes nothing of its own: over a short game it opens no file for writing and
# connects to nothing but the X server (and the session bus, where the toolkit uses one).
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

session_start
# LeakSanitizer cannot run under a tracer, so a sanitizer build leaves leaks to the other tests.
# With -I 2 a SIGTERM ends strace and, through it, the game, as the cleanup needs; strace -o
# would otherwise block it. With --seccomp-bpf it stops the game only at the calls it records,
# so that the traced game keeps its pace on a busy machine.
cat >"$WORK/traced" <<TRACED
#!/usr/bin/env bash
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec strace -f --seccomp-bpf -qq -I 2 -e trace=open,openat,openat2,creat,connect -o "$WORK/trace" "$PROGRAM"
TRACED
chmod +x "$WORK/traced"
game_start "$WORK/traced"
press_keys alt+p
expect_volley_in_flight
first_seen=$(field_targets)
# The volley flies on from where it was first seen: the game has played a while.
volley_flown() {
    take_shot
    [[ $(field_targets) != "$first_seen" ]]
}
click_field 600 300
wait_until 10 volley_flown || fail "the volley did not fly on"
press_keys alt+n
press_keys alt+F4
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"

# Opening /dev/null read-write is how a library silences a stream, not a write of ours.
writes=$(grep -E '(open|openat|openat2|creat)\(' "$WORK/trace" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(' |
    grep -v '"/dev/null"' | grep -v ' = -1 ' || true)
[[ -z $writes ]] || fail "opened for writing: $writes"

display_socket="/tmp/.X11-unix/X${DISPLAY#:}"
connections=$(grep -E 'connect\(' "$WORK/trace" | grep -v ' = -1 ' || true)
[[ -n $connections ]] || fail "no connection seen at all, so the trace saw nothing"
strangers=$(grep -vF "$display_socket" <<<"$connections" | grep -v 'bus' || true)
[[ -z $strangers ]] || fail "connected to more than the display: $strangers"
note "$(grep -c 'open' "$WORK/trace") opens, none for writing; connections: $(wc -l <<<"$connections"), all to the display"
echo PASS
