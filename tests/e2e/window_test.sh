#!/usr/bin/env bash
# The window as it opens: title, outer size, place and the three texts; and its end.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
# The desktop entry that the build installs, from CMake.
readonly DESKTOP_ENTRY=${VELLISK_DESKTOP_ENTRY:?set VELLISK_DESKTOP_ENTRY to the installed desktop entry}

check_frame() {
    local title left right top bottom
    title=$(xdotool getwindowname "$WINDOW")
    [[ $title == "$TITLE" ]] || fail "title is '$title'"
    read -r left right top bottom < <(frame_extents)
    local outer_w=$((left + CLIENT_W + right)) outer_h=$((top + CLIENT_H + bottom))
    ((outer_w == 696 && outer_h == 480)) ||
        fail "outer size is ${outer_w}x${outer_h}: client ${CLIENT_W}x${CLIENT_H}, frame $left $right $top $bottom"
    local x=$((CLIENT_X - left)) y=$((CLIENT_Y - top))
    ((x == (SCREEN_WIDTH - 696) / 2 && y == (SCREEN_HEIGHT - 480) / 2)) ||
        fail "the frame stands at +$x+$y, not centred"
    note "frame ${outer_w}x${outer_h}+$x+$y, title '$title'"
}

# On X11 a dock matches the window to its launcher by the class in WM_CLASS.
check_wm_class() {
    local wm_class startup_class
    wm_class=$(xprop -id "$WINDOW" WM_CLASS)
    startup_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
    [[ -n $startup_class ]] || fail "$DESKTOP_ENTRY has no StartupWMClass"
    [[ $wm_class =~ ^WM_CLASS\(STRING\)\ =\ \"[^\"]*\",\ \"([^\"]*)\"$ ]] || fail "WM_CLASS is: $wm_class"
    [[ ${BASH_REMATCH[1]} == "$startup_class" ]] ||
        fail "WM_CLASS class '${BASH_REMATCH[1]}' is not StartupWMClass '$startup_class'"
    note "WM_CLASS class '${BASH_REMATCH[1]}' matches StartupWMClass"
}

# Each text is drawn from x = 8 inside its 13-pixel line: targets at y 8, hits 24, misses 40.
check_text_places() {
    local rows columns
    { read -r rows; read -r columns; } < <(screen ink-rows "$FIELD_X" "$FIELD_Y" 200 64)
    note "ink rows $rows, columns $columns"
    local -a bands
    read -r -a bands <<<"$rows"
    ((${#bands[@]} == 3)) || fail "expected three lines of text, found rows $rows"
    local i first last line_top
    for i in 0 1 2; do
        line_top=$((8 + 16 * i))
        first=${bands[i]%-*} last=${bands[i]#*-}
        ((first >= line_top && last < line_top + 13)) ||
            fail "text line $i spans rows $first-$last, outside $line_top-$((line_top + 12))"
    done
    first=${columns%%-*}
    ((first >= 8 && first <= 10)) || fail "text starts at column $first"
}

check_start() {
    game_start "$PROGRAM"
    check_frame
    check_wm_class
    expect_counts "targets=0;hits=0;misses=0"
    # The texts are painted as they read over the accessibility bus.
    expect_painted_counts "$COUNTS"
    check_text_places
    press_keys alt+F4
    wait_game_exit
}

# Alt+F4 ends the game at once with exit code 0, also while targets fly.
check_close() {
    local case=$1
    game_start "$PROGRAM"
    if [[ $case == in-flight ]]; then
        press_keys alt+p
        expect_volley_in_flight
    fi
    press_keys alt+F4
    wait_game_exit
    ((GAME_EXIT == 0)) || fail "closing ($case) gave exit code $GAME_EXIT"
    ! xdotool search --name "^${TITLE}\$" >/dev/null || fail "the window is still there ($case)"
    note "closed ($case) with exit code 0"
}

session_start accessible
check_start
for case in idle in-flight; do
    check_close "$case"
done
echo PASS
