# shellcheck shell=bash disable=SC2034  # the tests read the variables set here
# Sourced by the Wayland end-to-end tests: a private headless Wayland compositor, a session
# bus with the accessibility bus, the game as a native Wayland client, driven through the
# accessibility bus (a Wayland client cannot inject input) and read back from the
# compositor's screenshots, or, under mutter, which takes screenshots only for GNOME Shell,
# from the game's protocol log and the accessibility bus. The X11 suite's helpers stand in
# for the rest.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

readonly SOCKET=vellisk-e2e
# The compositor: weston, or mutter, GNOME's.
readonly COMPOSITOR=${VELLISK_COMPOSITOR:-weston}
COMPOSITOR_PID=''
OUTER_X=0 OUTER_Y=0 OUTER_W=0 OUTER_H=0
# When the latest screenshot was asked for and when it came: it was taken in between.
SHOT_BEGIN_MS=0 SHOT_END_MS=0

wayland_session_end() {
    local status=$?
    # The game goes before its compositor, which it would otherwise see go.
    if [[ -n $GAME_PID ]] && ! game_gone; then
        stop_game || status=1
    fi
    stop_process "$COMPOSITOR_PID" || true
    session_end "$status"
}

# It answers a client, and has a screen to show windows on.
compositor_answers() {
    [[ -S $XDG_RUNTIME_DIR/$SOCKET ]] || return 1
    local info=weston-info
    # Weston's own tool became wayland-info after Debian 12.
    if command -v wayland-info >/dev/null; then
        info=wayland-info
    fi
    "$info" 2>/dev/null | grep -q "'wl_output'"
}

# The compositor of $VELLISK_COMPOSITOR, a session bus and the accessibility bus.
wayland_session_start() {
    WORK=$(mktemp -d)
    trap wayland_session_end EXIT
    session_environment
    unset DISPLAY QT_QPA_PLATFORM
    case $COMPOSITOR in
    weston) start_weston ;;
    mutter) start_mutter ;;
    *) fail "no compositor named '$COMPOSITOR' (weston, mutter)" ;;
    esac
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    # Without a desktop that turns accessibility on, Qt waits to be asked; this asks.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    note "Wayland session on $WAYLAND_DISPLAY, $COMPOSITOR"
}

# Weston on no hardware, with --debug for its screenshooter, on a black desktop without a
# panel, so that the one window on it is all that is not black. Its animations are off: the
# desktop's fade-in at start darkens every colour by a step or two for as long as a busy
# machine takes to end it, and no target would have its own fill in a shot taken meanwhile.
start_weston() {
    cat >"$WORK/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
    weston --backend=headless-backend.so --use-pixman --socket="$SOCKET" \
        --width="$SCREEN_WIDTH" --height="$SCREEN_HEIGHT" --debug --config="$WORK/weston.ini" \
        >"$WORK/weston.log" 2>&1 &
    COMPOSITOR_PID=$!
    export WAYLAND_DISPLAY=$SOCKET
    # The game paints into shared memory; without the EGL buffer integration, which it never
    # uses, Mesa's software driver is not loaded and unloaded at exit, where a sanitizer
    # build's leak check finds what it kept in a library that is gone.
    export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=shm-only
    wait_until 20 compositor_answers || fail "weston did not start: $(cat "$WORK/weston.log")"
    start_session_bus "$XDG_RUNTIME_DIR/bus"
}

# Mutter on no hardware, with one virtual monitor and no X server, as GNOME's compositor
# without its shell. It needs the session bus from its start; its settings stay in memory
# and its configuration folder is the test's, so that no one's desktop settings or monitors
# play a part. The EGL buffer integration stays, unlike under weston: Qt 6.4 draws no frame
# without one, and the frame is what mutter's configures get wrong.
start_mutter() {
    start_session_bus "$XDG_RUNTIME_DIR/bus"
    mkdir "$WORK/config"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus" GSETTINGS_BACKEND=memory \
        XDG_CONFIG_HOME="$WORK/config" mutter --headless --wayland --no-x11 \
        --virtual-monitor "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" --wayland-display "$SOCKET" \
        >"$WORK/mutter.log" 2>&1 &
    COMPOSITOR_PID=$!
    export WAYLAND_DISPLAY=$SOCKET
    wait_until 30 compositor_answers || fail "mutter did not start: $(cat "$WORK/mutter.log")"
}

# From the game's protocol log (WAYLAND_DEBUG=client): the last window geometry it gave the
# compositor, "x y width height", frame included, and the last toplevel configure the
# compositor sent it, "width height states", the states in bytes (a configure that
# activates the window has one, 4 bytes), with 0 0 for a size left to the game. The log
# names an object interface@id up to libwayland 1.22 (Debian 12), interface#id after.
last_window_geometry() {
    { grep -o 'xdg_surface[@#][0-9]*\.set_window_geometry([^)]*)' "$WORK/game.log" || true; } |
        tail -n 1 | sed 's/.*(\(.*\))/\1/; s/,//g'
}

last_configure() {
    local configure='xdg_toplevel[@#][0-9]*\.configure([0-9]*, [0-9]*, array\[[0-9]*\])'
    { grep -o "$configure" "$WORK/game.log" || true; } | tail -n 1 |
        sed 's/.*(\([0-9]*\), \([0-9]*\), array\[\([0-9]*\)\])/\1 \2 \3/'
}

# Mutter has shown the window on its monitor and activated it, and the game has answered:
# a configure with a state came, the game acknowledged it and committed its answer.
# That configure repeats the size mutter saw last, which the game takes.
mutter_shows_window() {
    local log="$WORK/game.log" line serial
    grep -q 'wl_surface[@#][0-9]*\.enter(wl_output[@#]' "$log" || return 1
    line=$(grep -n 'xdg_toplevel[@#][0-9]*\.configure([0-9]*, [0-9]*, array\[[1-9]' "$log" |
        tail -n 1 | cut -d: -f1)
    [[ -n $line ]] || return 1
    serial=$(tail -n +"$line" "$log" | grep -m 1 -o 'xdg_surface[@#][0-9]*\.configure([0-9]*)' |
        sed 's/.*configure//')
    [[ -n $serial ]] || return 1
    line=$(grep -n -F "ack_configure$serial" "$log" | tail -n 1 | cut -d: -f1)
    [[ -n $line ]] && tail -n +"$line" "$log" | grep -q 'wl_surface[@#][0-9]*\.commit()'
}

# The outer size that the compositor and the game agree on: the game's last window geometry,
# mutter's last configure (unless it leaves the size to the game), and under weston the
# window on the screen.
check_outer_size() {
    local geometry configure
    geometry=$(last_window_geometry)
    configure=$(last_configure)
    [[ -n $geometry ]] || fail "the game never set its window geometry: not a native Wayland client?"
    [[ $geometry == '0 0 696 480' ]] || fail "window geometry: $geometry (x y width height)"
    [[ $configure == '0 0 '* || $configure == '696 480 '* ]] ||
        fail "$COMPOSITOR's last configure: $configure (width height states)"
    ((OUTER_W == 696 && OUTER_H == 480)) ||
        fail "the $COMPOSITOR window is ${OUTER_W}x${OUTER_H}"
    note "window geometry $geometry, $COMPOSITOR's last configure $configure (width height states)"
}

# The three texts and the field's name and description on the accessibility bus.
check_names() {
    local names
    names=$(atspi texts | cut -f2 | paste -sd ';')
    [[ $names == "$1" ]] || fail "the accessibility bus reads '$names'"
    note "accessibility bus: $names"
}

# The compositor's screenshot of the whole output, as a PPM in $SHOT.
take_shot() {
    SHOT="$WORK/shot.ppm"
    local before shots="$WORK/shots"
    rm -rf "$shots"
    mkdir "$shots"
    before=$(now_ms)
    (cd "$shots" && weston-screenshooter) || fail "weston-screenshooter failed"
    local png
    png=$(find "$shots" -name '*.png' | head -n 1)
    [[ -n $png ]] || fail "weston-screenshooter wrote no picture"
    SHOT_BEGIN_MS=$before SHOT_END_MS=$(now_ms)
    SHOT_MS=$(((SHOT_BEGIN_MS + SHOT_END_MS) / 2))
    convert "$png" -depth 8 "ppm:$SHOT"
}

# The window is the only thing on the black desktop: where it stands, frame included. It
# counts as shown once two shots in a row agree on every pixel, so that neither a frame on
# its way nor the compositor's first frames are taken for the window.
window_on_screen() {
    local previous="$WORK/previous.ppm" bounds
    take_shot
    bounds=$(screen bounds 0 0 "$SCREEN_WIDTH" "$SCREEN_HEIGHT" 0,0,0)
    [[ $bounds != none ]] || return 1
    read -r OUTER_X OUTER_Y OUTER_W OUTER_H <<<"$bounds"
    if [[ -s $previous ]] && cmp -s "$previous" "$SHOT"; then
        return 0
    fi
    cp "$SHOT" "$previous"
    return 1
}

# The client area and the field inside the frame that Qt draws on Wayland: the sides and
# the bottom of the frame are equally thick, the title bar takes the rest.
locate_field() {
    local kind frame_w frame_h field_x field_y
    { read -r kind frame_w frame_h; read -r kind field_x field_y FIELD_W FIELD_H; } < <(atspi geometry)
    local side=$(((OUTER_W - frame_w) / 2))
    CLIENT_W=$frame_w CLIENT_H=$frame_h
    CLIENT_X=$((OUTER_X + side)) CLIENT_Y=$((OUTER_Y + OUTER_H - side - frame_h))
    FIELD_X=$((CLIENT_X + field_x)) FIELD_Y=$((CLIENT_Y + field_y))
}

# Starts the game and waits until its window is on the bus and painted on the screen, or,
# under mutter, shown and activated. Mutter's window is read from the game's protocol log,
# and stands at 0, 0 in the positions found: a Wayland client is not told where it is.
wayland_game_start() {
    local program=$1
    shift
    if [[ $COMPOSITOR == mutter ]]; then
        set -- "$@" WAYLAND_DEBUG=client
    fi
    env "$@" "$program" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    atspi wait-app 30 || fail "the game did not come up on the accessibility bus"
    if [[ $COMPOSITOR == mutter ]]; then
        wait_until 20 mutter_shows_window || fail "mutter did not show and activate the window"
        OUTER_X=0 OUTER_Y=0
        read -r _ _ OUTER_W OUTER_H <<<"$(last_window_geometry)"
    else
        rm -f "$WORK/previous.ppm"
        wait_until 20 window_on_screen || fail "no window on the screen, or not one that kept still"
    fi
    locate_field
    note "window ${OUTER_W}x${OUTER_H}+$OUTER_X+$OUTER_Y, client ${CLIENT_W}x${CLIENT_H}, field ${FIELD_W}x${FIELD_H}+$FIELD_X+$FIELD_Y"
}

# A Wayland session ends its programs with SIGTERM, which closes the game's window as its
# close button does; neither this compositor nor the accessibility bus can close a window.
close_game() {
    kill -s TERM "$GAME_PID"
    wait_game_exit
    ((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
}
