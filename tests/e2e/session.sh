# shellcheck shell=bash disable=SC2034  # the tests read the variables set here
# Sourced by every end-to-end test: a private X server with a window manager, the game
# in it, and the ways to drive it and read its pixels back.
#
# Screen positions in field coordinates (x, y) are relative to the top-left pixel of
# the play field, the client area below the menu bar.

set -euo pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly E2E_DIR
# The window's caption, which CTest passes on from the build.
readonly TITLE=${VELLISK_CAPTION:?is set by CTest from the build: run the test through ctest}
# A test may ask for a wider screen before it sources this file.
readonly SCREEN_WIDTH=${E2E_SCREEN_WIDTH:-1280} SCREEN_HEIGHT=1024
# The screen reader needs only the standard library; the system's own interpreter has it.
readonly PYTHON=/usr/bin/python3

WORK=''
XVFB_PID='' WM_PID='' GAME_PID='' BUS_PID=''
WINDOW=''
CLIENT_X=0 CLIENT_Y=0 CLIENT_W=0 CLIENT_H=0
FIELD_X=0 FIELD_Y=0 FIELD_W=0 FIELD_H=0
SHOT='' SHOT_MS=0

# shellcheck source-path=SCRIPTDIR source=../support/waiting.sh
source "$E2E_DIR/../support/waiting.sh"

# How long a process of the test's has to end after SIGTERM before it is killed.
readonly STOP_SECONDS=20

process_gone() {
    local state
    state=$(ps -o stat= -p "$1") || return 0
    [[ $state == Z* ]]
}

# Ends process $1, one that this script started, with SIGTERM, and with SIGKILL once it
# has had STOP_SECONDS to go; returns 1 when it had to be killed.
stop_process() {
    local pid=$1 ended=0
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || true
    if ! wait_until "$STOP_SECONDS" process_gone "$pid"; then
        kill -s KILL "$pid" 2>/dev/null || true
        ended=1
    fi
    wait "$pid" 2>/dev/null || true
    return "$ended"
}

# Ends the game if it still runs; a game that does not end on SIGTERM fails the test, which
# may already have printed PASS.
stop_game() {
    [[ -n $GAME_PID ]] || return 0
    local pid=$GAME_PID
    GAME_PID=''
    stop_process "$pid" && return 0
    echo "FAIL: the game had not ended ${STOP_SECONDS} s after SIGTERM and was killed" >&2
    return 1
}

# Ends the session with the status of the script, or with $1 where given.
session_end() {
    local status=${1:-$?}
    if [[ -n $GAME_PID ]] && game_gone; then
        local code=0
        wait "$GAME_PID" || code=$?
        echo "the game had ended by itself, exit code $code" >&2
        GAME_PID=''
    fi
    stop_game || status=1
    stop_session_bus
    stop_process "$WM_PID" || true
    stop_process "$XVFB_PID" || true
    if ((status != 0)) && [[ -s $WORK/game.log ]]; then
        echo "--- game output:" >&2
        cat "$WORK/game.log" >&2
        # E2E_ARTIFACTS names a folder that keeps the last screenshot of a failed test.
        if [[ -n ${E2E_ARTIFACTS:-} && -s $SHOT ]]; then
            cp "$SHOT" "$E2E_ARTIFACTS/$(basename "$0" .sh)-$$.${SHOT##*.}"
        fi
    fi
    # A service of the session that was told to end may still be writing in the folder as it
    # goes, as Orca's speech server does.
    wait_until 10 work_removed || echo "the work folder $WORK could not be removed" >&2
    exit "$status"
}

work_removed() {
    rm -rf "$WORK" 2>/dev/null
    [[ ! -e $WORK ]]
}

# A window manager runs: the root names a window that names itself, as a window manager
# that has gone leaves the root's word behind but not its window; and it has said what it
# supports, which it does after naming itself.
window_manager_ready() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # *//p')
    [[ -n $id ]] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -qF "# $id" &&
        xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_ACTIVE_WINDOW'
}

no_window_manager() {
    ! window_manager_ready
}

x_server_answers() {
    xprop -root >/dev/null 2>&1
}

# Starts Xvfb on a display number of its own choosing; a server that does not answer
# is replaced. With -noreset it keeps its state when its first client leaves, so the
# next one cannot find it in the middle of a reset. Its frame buffer is a file, which a
# watcher can read without waiting on the server.
SCREEN_FILE=''
start_x_server() {
    local cookie=$1
    : >"$WORK/display"
    Xvfb -displayfd 3 -auth "$WORK/server.auth" -nolisten tcp -noreset -fbdir "$WORK" \
        -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    wait_until 20 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    DISPLAY=":$(head -n 1 "$WORK/display")"
    SCREEN_FILE="$WORK/Xvfb_screen0"
    XAUTHORITY="$WORK/client.auth"
    export DISPLAY XAUTHORITY
    xauth -q add "$DISPLAY" . "$cookie" 2>/dev/null
    wait_until 5 x_server_answers && return 0
    stop_process "$XVFB_PID" || true
    XVFB_PID=''
    return 1
}

# Every process below $1, by the kernel's parent links.
descendants_of() {
    ps -e -o pid=,ppid= | awk -v root="$1" '
        { parent[$1] = $2 }
        END {
            for (pid in parent) {
                up = parent[pid]
                while (up != root && up in parent && up > 1) up = parent[up]
                if (up == root) print pid
            }
        }'
}

# Whether process $1 runs in this test's session, by the runtime folder in its environment.
in_our_session() {
    tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
}

# Processes of this test's session that this script did not start: what a program left
# running after it ended.
strays() {
    local -A ours=()
    local pid environ
    for pid in $$ $(descendants_of $$); do
        ours[$pid]=1
    done
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [[ -z ${ours[$pid]:-} ]] || continue
        if in_our_session "$pid"; then
            echo "$pid"
        fi
    done
}

# Stops the session bus and what it started for us, such as the accessibility bus.
stop_session_bus() {
    [[ -n $BUS_PID ]] || return 0
    local services pid
    services=$(descendants_of "$BUS_PID")
    stop_process "$BUS_PID" || true
    BUS_PID=''
    for pid in $services; do
        if in_our_session "$pid"; then
            kill "$pid" 2>/dev/null || true
        fi
    done
}

# A session bus of the test's own, listening on the socket $1, for the rest of the session.
start_session_bus() {
    local socket=$1
    dbus-daemon --session --nofork --address="unix:path=$socket" >"$WORK/bus.log" 2>&1 &
    BUS_PID=$!
    wait_until 20 test -S "$socket" || fail "no session bus: $(cat "$WORK/bus.log")"
}

# The game's session as the test makes it: a runtime folder of its own and no session bus,
# unless the test starts one.
session_environment() {
    XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    unset DBUS_SESSION_BUS_ADDRESS
    private_fonts
}

# The fonts that the project installs, fonts-dejavu-core's, and no other that the machine
# has: another family, which a desktop package may bring along, changes the size of the
# game's texts and the window managers' titles. The system's settings still decide how
# they are drawn.
private_fonts() {
    local name accepted=''
    for name in DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold DejaVuSerif DejaVuSerif-Bold; do
        accepted+="<glob>*/$name.ttf</glob>"
    done
    FONTCONFIG_FILE="$WORK/fonts.conf"
    cat >"$FONTCONFIG_FILE" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
    <include>/etc/fonts/fonts.conf</include>
    <reset-dirs/>
    <dir>/usr/share/fonts/truetype/dejavu</dir>
    <selectfont>
        <rejectfont><glob>*</glob></rejectfont>
        <acceptfont>$accepted</acceptfont>
    </selectfont>
</fontconfig>
EOF
    export FONTCONFIG_FILE
}

atspi() {
    "$PYTHON" "$E2E_DIR/atspi.py" "$@"
}

# A session bus with the accessibility bus behind it, which the game joins as it starts, so
# that the test reads the counts as a screen reader does.
ACCESSIBLE=0
start_accessibility() {
    start_session_bus "$XDG_RUNTIME_DIR/bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    # Without a desktop that turns accessibility on, Qt waits to be asked; this asks.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    ACCESSIBLE=1
}

# A fresh X server with the window manager that E2E_WINDOW_MANAGER names, openbox unless it
# names one; none when it is "none". With "accessible" in $1 the game is read over the
# accessibility bus as well.
# shellcheck disable=SC2120  # the accessibility bus is optional
session_start() {
    WORK=$(mktemp -d)
    trap session_end EXIT
    session_environment
    if [[ ${1:-} == accessible ]]; then
        start_accessibility
    fi
    # A cookie of our own keeps other people's clients on this shared machine, which may
    # guess the display number, from reaching our server.
    local cookie attempt
    cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
    xauth -q -f "$WORK/server.auth" add :0 . "$cookie" 2>/dev/null
    for attempt in 1 2 3; do
        start_x_server "$cookie" && break
        ((attempt < 3)) || fail "no X server answered"
    done
    if [[ ${E2E_WINDOW_MANAGER:-openbox} != none ]]; then
        start_window_manager "${E2E_WINDOW_MANAGER:-openbox}"
    fi
    note "X session on $DISPLAY"
}

# Starts the window manager named by $1, openbox unless named, with the rest of the arguments,
# and waits until it runs. It has a home of its own in the work folder, where it finds none of
# the player's settings; those that read their settings from a session bus get one.
start_window_manager() {
    local name=${1:-openbox}
    (($# == 0)) || shift
    wait_until 10 no_window_manager || fail "another window manager still runs"
    local home="$WORK/wm-home" command
    case $name in
    openbox | xfwm4 | icewm | fluxbox) command=("$name") ;;
    kwin) command=(kwin_x11) ;;
    mutter) command=(mutter --x11) ;;
    # The system's file starts a bar and a dialog that asks the player to write a file.
    i3) command=(i3 -c "$E2E_DIR/i3.config") ;;
    *) fail "no window manager named '$name'" ;;
    esac
    rm -rf "$home"
    mkdir -p "$home/.config" "$home/.local/share" "$home/.cache"
    local environment=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
        XDG_CACHE_HOME="$home/.cache" GSETTINGS_BACKEND=memory)
    case $name in
    kwin | mutter | xfwm4)
        [[ -n $BUS_PID ]] || start_session_bus "$XDG_RUNTIME_DIR/bus"
        environment+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus")
        ;;
    esac
    env "${environment[@]}" "${command[@]}" "$@" >"$WORK/$name.log" 2>&1 &
    WM_PID=$!
    wait_until 30 window_manager_ready || fail "$name did not start: $(cat "$WORK/$name.log")"
}

read_client_geometry() {
    local info
    info=$(xwininfo -id "$WINDOW")
    CLIENT_X=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    CLIENT_Y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    CLIENT_W=$(awk '/Width:/ {print $2}' <<<"$info")
    CLIENT_H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Frame extents as "left right top bottom", nothing while the window is not framed: the window
# manager's word where it gives one, and otherwise how the client lies in the root's child that
# holds it, its frame. Without a window manager the window is its own frame.
frame_extents() {
    if [[ -z $WM_PID ]]; then
        echo "0 0 0 0"
    elif xprop -root _NET_SUPPORTED | grep -q '_NET_FRAME_EXTENTS'; then
        xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','
    else
        extents_in_frame_window
    fi
}

# "x y width height" of window $1, its border included.
outer_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 }
        END { print x - b, y - b, w + 2 * b, h + 2 * b }'
}

extents_in_frame_window() {
    local root frame=$WINDOW parent
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    while parent=$(xwininfo -children -id "$frame" | awk '/Parent window id:/ {print $4}') &&
        [[ -n $parent && $parent != "$root" ]]; do
        frame=$parent
    done
    [[ -n $parent && $frame != "$WINDOW" ]] || return 0
    local x y w h fx fy fw fh
    read -r x y w h < <(outer_geometry "$WINDOW")
    read -r fx fy fw fh < <(outer_geometry "$frame")
    echo "$((x - fx)) $((fx + fw - x - w)) $((y - fy)) $((fy + fh - y - h))"
}

# The game moves itself once the frame is known; this tells when it has stopped moving: every
# reading over the last SETTLED_MS, the polls of wait_until, found the same geometry, frame
# extents included. The caller sets GEOMETRY to '' before it waits. The fitted geometry alone
# is no end: the game still answers its last move and resize for a moment, which a check of
# its quiet that followed at once would see. GEOMETRIES_SEEN keeps each new geometry with the
# time since the game's start that it was first seen at, for the failure.
readonly SETTLED_MS=1000
GEOMETRY='' GEOMETRY_SINCE_MS=0 GEOMETRIES_SEEN='' GAME_STARTED_MS=0
client_geometry_settled() {
    local before=$GEOMETRY
    read_client_geometry
    GEOMETRY="$CLIENT_X $CLIENT_Y $CLIENT_W $CLIENT_H $(frame_extents)"
    if [[ $before != "$GEOMETRY" ]]; then
        GEOMETRY_SINCE_MS=$(now_ms)
        GEOMETRIES_SEEN+="${GEOMETRIES_SEEN:+, }'$GEOMETRY' at $((GEOMETRY_SINCE_MS - GAME_STARTED_MS)) ms"
    fi
    [[ $GEOMETRY != *' ' ]] && (($(now_ms) - GEOMETRY_SINCE_MS >= SETTLED_MS))
}

# Runs the screen reader on the latest shot; arguments after the command are a region
# in screen pixels and its extras.
screen() {
    "$PYTHON" "$E2E_DIR/screen.py" "$1" "$SHOT" "${@:2}"
}

# The menu bar ends in a line of its own colour; the field starts on the row below it.
find_field() {
    local row
    row=$(screen column-break $((CLIENT_X + CLIENT_W - 5)) "$CLIENT_Y" 1 $((CLIENT_H / 2)))
    ((row > 0)) || return 1
    FIELD_X=$CLIENT_X FIELD_Y=$((CLIENT_Y + row + 1))
    FIELD_W=$CLIENT_W FIELD_H=$((CLIENT_H - row - 1))
}

# The previous game's window may have had the same id, so the window manager's word that
# it is active is not enough: the X server's input focus must be on it. Without a window
# manager the focus is set directly.
focus_window() {
    if [[ -n $WM_PID ]]; then
        xdotool windowactivate "$WINDOW"
    else
        xdotool windowfocus "$WINDOW"
    fi
}

has_focus() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$WINDOW" ]]
}

# The same field top in two readings in a row, the polls of wait_until, so that a half-painted
# window does not count.
FIELD_TOP_SEEN=''
menu_painted() {
    local before=$FIELD_TOP_SEEN
    FIELD_TOP_SEEN=''
    take_shot
    find_field || return 1
    FIELD_TOP_SEEN=$FIELD_Y
    [[ $FIELD_Y == "$before" ]]
}

# Waits until the menu bar is painted; $1 says after what, for the failure.
expect_menu_painted() {
    FIELD_TOP_SEEN=''
    wait_until 20 menu_painted || fail "no menu bar found $1"
}

# Starts the game and waits until its window is placed and painted.
# The game's window, in $WINDOW, once there is one. A search that meets a window going away, as
# window managers make and drop their own while they start, fails with it and is made again.
game_window_found() {
    WINDOW=$(xdotool search --name "^${TITLE}\$" 2>/dev/null | head -n 1)
    [[ -n $WINDOW ]]
}

game_start() {
    local program=$1
    "$program" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    GAME_STARTED_MS=$(now_ms)
    wait_until 30 game_window_found || fail "no window titled '$TITLE'"
    GEOMETRY='' GEOMETRIES_SEEN=''
    # The geometry ends in the frame extents, which are missing while no window manager has
    # taken the window in.
    wait_until 20 client_geometry_settled ||
        fail "the window did not settle: seen $GEOMETRIES_SEEN (x y width height and the frame's left right top bottom)"
    expect_menu_painted "as the game started"
    focus_window
    wait_until 10 has_focus || fail "the window did not get the input focus"
    if ((ACCESSIBLE)); then
        atspi wait-app 30 || fail "the game did not come up on the accessibility bus"
    fi
    note "window $WINDOW, client ${CLIENT_W}x${CLIENT_H}+${CLIENT_X}+${CLIENT_Y}, field from y $FIELD_Y"
}

# Process $1 has caught up with its work: it used under a tenth of a core over the last 0.3
# seconds of readings, the polls of wait_until, kept as "milliseconds ticks" each; the caller
# empties CPU_READINGS before it waits.
CPU_READINGS=()
process_idle() {
    local now ticks i at then_ticks
    now=$(now_ms)
    ticks=$(awk '{print $14 + $15}' "/proc/$1/stat")
    CPU_READINGS+=("$now $ticks")
    for ((i = ${#CPU_READINGS[@]} - 1; i >= 0; i--)); do
        read -r at then_ticks <<<"${CPU_READINGS[i]}"
        if ((now - at >= 300)); then
            ((ticks - then_ticks <= $(getconf CLK_TCK) * 3 / 100))
            return
        fi
    done
    return 1
}

# The window manager has caught up with its input.
window_manager_idle() {
    process_idle "$WM_PID"
}

game_gone() {
    process_gone "$GAME_PID"
}

# Waits up to $1 seconds (10 unless given) for the game to end by itself and puts its
# exit code in $GAME_EXIT.
GAME_EXIT=''
# shellcheck disable=SC2120  # the time is optional
wait_game_exit() {
    wait_until "${1:-10}" game_gone || fail "the game did not end"
    GAME_EXIT=0
    wait "$GAME_PID" || GAME_EXIT=$?
    GAME_PID=''
}

# Requests the game writes to its X connection over $1 seconds, "requests wake-ups": the
# wake-ups are the waits of its event loop that came to an end, which nothing should end
# while the game idles.
X_TRAFFIC=''
x_traffic_while_idle() {
    local seconds=$1 trace="$WORK/idle.trace"
    rm -f "$trace"
    timeout -s INT "$seconds" strace -f -yy -e trace=write,writev,sendmsg,sendto,poll,ppoll \
        -p "$GAME_PID" -o "$trace" 2>"$WORK/strace.log" || true
    # An idle game leaves the trace empty, so strace's own word tells that it watched.
    grep -q "Process $GAME_PID attached" "$WORK/strace.log" ||
        fail "strace could not watch the game: $(cat "$WORK/strace.log")"
    # The X server's ends of its connections, by socket inode.
    local -A server_end=()
    local inode
    while read -r inode; do
        server_end[$inode]=1
    done < <(awk '$8 ~ /\.X11-unix\// {print $7}' /proc/net/unix)
    local requests=0 wakeups=0 line peer
    while read -r line; do
        if [[ $line =~ ^[0-9]+\ +(\<\.\.\.\ )?p?poll.*\)\ +=\ +[0-9]+ ]]; then
            wakeups=$((wakeups + 1))
        elif [[ $line =~ ^[0-9]+\ +[a-z]+\([0-9]+\<UNIX-STREAM:\[[0-9]+-\>([0-9]+) ]]; then
            peer=${BASH_REMATCH[1]}
            [[ -z ${server_end[$peer]:-} ]] || requests=$((requests + 1))
        fi
    done <"$trace"
    X_TRAFFIC="$requests $wakeups"
}

# The game, idling for 3 s with no target in flight, neither wakes nor sends the X server
# anything; $1 names the moment in the note.
# shellcheck disable=SC2120  # the name is optional
check_quiet() {
    local requests wakeups
    x_traffic_while_idle 3
    read -r requests wakeups <<<"$X_TRAFFIC"
    ((requests == 0)) || fail "${1:-idle}: $requests writes to the X server in 3 s of idling ($wakeups wake-ups)"
    ((wakeups == 0)) || fail "${1:-idle}: woke $wakeups times in 3 s of idling"
    note "${1:-idle}: idle for 3 s, no wake-up, no X traffic"
}

# Copies the X server's frame buffer into $SHOT and notes in $SHOT_MS when: a file read, which
# a busy server cannot hold up as it would a screenshot taken through it.
take_shot() {
    SHOT="$WORK/shot.xwd"
    local before
    before=$(now_ms)
    cp "$SCREEN_FILE" "$SHOT"
    SHOT_MS=$(((before + $(now_ms)) / 2))
}

# Sends keys to the game's window, which has the focus.
press_keys() {
    xdotool key "$@"
}

# Clicks the menu item whose caption is the n-th word of the menu bar (1 for "new").
click_menu_item() {
    local n=$1 first last
    take_shot
    read -r first last < <(screen words "$CLIENT_X" "$CLIENT_Y" "$CLIENT_W" $((FIELD_Y - CLIENT_Y - 1)) | sed -n "${n}p")
    [[ -n ${last:-} ]] || fail "menu item $n not found"
    xdotool mousemove $((CLIENT_X + (first + last) / 2)) $((CLIENT_Y + (FIELD_Y - CLIENT_Y) / 2)) click 1
}

# Clicks button $3 (1 left, 2 middle, 3 right) $4 times at field point ($1, $2).
click_field() {
    local x=$1 y=$2 button=${3:-1} repeat=${4:-1}
    xdotool mousemove $((FIELD_X + x)) $((FIELD_Y + y)) \
        click --repeat "$repeat" --delay 60 "$button"
}

# Targets in the latest shot, one "left top fill" line each, in field coordinates.
field_targets() {
    screen targets "$FIELD_X" "$FIELD_Y" "$FIELD_W" "$FIELD_H"
}

field_background() {
    screen background "$FIELD_X" "$FIELD_Y" "$FIELD_W" "$FIELD_H"
}

# Waits up to $2 seconds (15 unless given) until the three texts read $1 over the accessibility
# bus, e.g. "targets=0;hits=0;misses=0", or as one of the further arguments does; a line may
# name fewer counts, which are all it asks about. COUNTS keeps the last reading, all three.
COUNTS=''
counts_within() {
    local seconds=$1
    shift
    COUNTS=$(atspi await-counts "$seconds" "$@")
}

expect_counts() {
    counts_within "${2:-15}" "$1" || fail "the texts read '$COUNTS' over the accessibility bus, expected '$1'"
}

# The three texts as painted in the latest shot, read by OCR, as one line in the form above.
read_painted_counts() {
    screen ink-map "$FIELD_X" $((FIELD_Y + 4)) 160 52 4 >"$WORK/labels.pgm"
    # One thread: tesseract's spinning OpenMP threads take several times as long on a busy
    # machine.
    OMP_THREAD_LIMIT=1 tesseract "$WORK/labels.pgm" - --psm 6 -c tessedit_char_whitelist='aeghimrst=-0123456789 ' 2>/dev/null | tr -d ' \r' | grep -v '^$' | paste -sd ';'
}

PAINTED=''
painted_counts_are() {
    take_shot
    PAINTED=$(read_painted_counts)
    [[ $PAINTED == "$1" ]]
}

# Waits until the painted texts read $1, for a test of what is painted; the counts themselves
# are read over the accessibility bus. A reading takes a second or two on a busy machine.
expect_painted_counts() {
    wait_until "${2:-15}" painted_counts_are "$1" || fail "the painted texts read '$PAINTED', expected '$1'"
}

# A volley is in flight while its targets show on the field.
volley_in_flight() {
    take_shot
    [[ -n $(field_targets) ]]
}

expect_volley_in_flight() {
    wait_until 15 volley_in_flight || fail "no target of a volley seen on the field"
}
