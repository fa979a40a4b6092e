# shellcheck shell=bash disable=SC2034  # the tests read the variables set here
# Sourced by the Wayland end-to-end tests: a private headless Wayland compositor, a session
# bus with the accessibility bus, the game as a native Wayland client, driven through the
# accessibility bus (a Wayland client cannot inject input) and read back from the
# compositor's screenshots. The X11 suite's helpers stand in for the rest.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

readonly SOCKET=vellisk-e2e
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

compositor_answers() {
    [[ -S $XDG_RUNTIME_DIR/$SOCKET ]] && weston-info >/dev/null 2>&1
}

atspi() {
    "$PYTHON" "$E2E_DIR/atspi.py" "$@"
}

# Weston on no hardware, with --debug for its screenshooter, on a black desktop without a
# panel, so that the one window on it is all that is not black. Its animations are off: the
# desktop's fade-in at start darkens every colour by a step or two for as long as a busy
# machine takes to end it, and no target would have its own fill in a shot taken meanwhile.
wayland_session_start() {
    WORK=$(mktemp -d)
    trap wayland_session_end EXIT
    session_environment
    unset DISPLAY QT_QPA_PLATFORM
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
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    # Without a desktop that turns accessibility on, Qt waits to be asked; this asks.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    note "Wayland session on $WAYLAND_DISPLAY"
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

# Starts the game and waits until its window is on the bus and painted on the screen.
wayland_game_start() {
    local program=$1
    shift
    env "$@" "$program" >"$WORK/game.log" 2>&1 &
    GAME_PID=$!
    atspi wait-app 30 || fail "the game did not come up on the accessibility bus"
    rm -f "$WORK/previous.ppm"
    wait_until 20 window_on_screen || fail "no window on the screen, or not one that kept still"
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
