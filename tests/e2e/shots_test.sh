#!/usr/bin/env bash
# Shots: clicks on the empty field and their misses, presses on flying targets and their
# hits with the new field colour, and "new" setting the counts back to zero.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
# Two spots that no target can reach while the field is empty. A press after the pointer
# moved from one to the other is never the second of a double-click, however soon it comes:
# the toolkit takes a move farther than a few pixels for the end of one.
readonly SPOT_X=400 SPOT_Y=300 OTHER_SPOT_X=440

MISSES=0

# Each case: name, button, clicks, misses it counts. After it, a plain left click must
# count exactly one more: that proves the case's own events were handled before it.
readonly -a EMPTY_FIELD_CASES=(
    "left-click 1 1 1"
    "double-click 1 2 1"
    "right-click 3 1 0"
    "middle-click 2 1 0"
)

check_empty_field() {
    local case name button clicks counted
    for case in "${EMPTY_FIELD_CASES[@]}"; do
        read -r name button clicks counted <<<"$case"
        click_field "$SPOT_X" "$SPOT_Y" "$button" "$clicks"
        MISSES=$((MISSES + counted))
        expect_counts "targets=0;hits=0;misses=$MISSES"
        click_field "$OTHER_SPOT_X" "$SPOT_Y" 1
        MISSES=$((MISSES + 1))
        expect_counts "targets=0;hits=0;misses=$MISSES"
        note "$name on the empty field: $counted miss(es)"
    done
}

top_row_colour() {
    screen background "$FIELD_X" "$FIELD_Y" "$FIELD_W" 1
}

# The field's whole top row, and only the field's, is in colour $1.
check_field_colour() {
    local colour=$1
    [[ $(top_row_colour) == "$colour" ]] || fail "the field's top row is not $colour"
    [[ $(screen count-unlike "$FIELD_X" "$FIELD_Y" "$FIELD_W" 1 "$colour") == 0 ]] ||
        fail "the field's top row is not all $colour"
    [[ $(screen pixel "$FIELD_X" $((FIELD_Y - 1)) 1 1) != "$colour" ]] ||
        fail "the colour reaches above the field"
}

# Of the targets in the latest shot, the first that is clear of the texts, alone in its
# rows, so a press near it can only hit it or the field, and far enough from the right edge
# that it cannot leave while the press is being judged.
lone_target() {
    field_targets | awk -v limit=$((FIELD_W - 300)) '
        { left[NR] = $1; top[NR] = $2; line[NR] = $0 }
        END {
            for (i = 1; i <= NR; i++) {
                if (left[i] >= limit || (top[i] < 60 && left[i] < 120)) continue
                alone = 1
                for (j = 1; j <= NR; j++)
                    if (j != i && top[j] > top[i] - 10 && top[j] < top[i] + 10) alone = 0
                if (alone) { print line[i]; exit }
            }
        }'
}

# A fresh shot shows a lone target, which it leaves in $LEFT and $TOP.
LEFT=0 TOP=0
lone_target_seen() {
    take_shot
    read -r LEFT TOP _ < <(lone_target)
}

# Presses button $1 on a flying target, aiming where it will be when the press lands, with
# the counts at hits $2 and misses $MISSES. The game's count tells a hit from a miss: a missed
# left press is a click on the empty field and counts in $MISSES; a missed right press counts
# nothing, so a right press that no hit follows within a few seconds missed. Leaves in $AIMED
# the target's top and in $TRIES how many presses it took. Presses that land late on a busy
# machine can miss until no target is left to aim at; then the volley flies out and another
# comes.
AIMED='' TRIES=0
shoot() {
    local button=$1 hits=$2 ahead
    local -a outcomes
    for ((TRIES = 1; TRIES <= 8; TRIES++)); do
        if ! wait_until 1 lone_target_seen; then
            note "no target of the volley is left to aim at: it flies out, and another comes"
            pull_volley_to_aim_at "hits=$hits;misses=$MISSES"
        fi
        # 100 px/s is 1 px for every 10 ms since the shot, plus a little for the press itself.
        ahead=$((($(now_ms) - SHOT_MS + 20) / 10))
        click_field $((LEFT + 10 + ahead)) $((TOP + 5)) "$button"
        AIMED=$TOP
        outcomes=("hits=$((hits + 1));misses=$MISSES")
        ((button != 1)) || outcomes+=("hits=$hits;misses=$((MISSES + 1))")
        if ! counts_within 5 "${outcomes[@]}"; then
            if ((button == 1)) || [[ $COUNTS != *";hits=$hits;misses=$MISSES" ]]; then
                fail "after a press the texts read '$COUNTS' over the accessibility bus"
            fi
        elif [[ $COUNTS == *";hits=$((hits + 1));"* ]]; then
            return 0
        else
            MISSES=$((MISSES + 1))
        fi
        note "press $TRIES missed the target at top $TOP"
    done
    fail "no press hit a target in $((TRIES - 1)) tries"
}

# Once the last volley has left, however long a busy machine took over it, pulls a volley of
# five onto the empty field, the other counts at $1, and waits until a shot shows a lone
# target. Now and then every target of a volley shares its rows with another; that volley
# flies out and another is pulled, so that the counts stay exact.
pull_volley_to_aim_at() {
    local counts=$1 volley
    for ((volley = 1; volley <= 3; volley++)); do
        expect_counts "targets=0;$counts" 30
        press_keys alt+p
        expect_counts "targets=5;$counts"
        wait_until 1 lone_target_seen && return 0
        note "no target of volley $volley is alone in its rows: it flies out, and another comes"
    done
    fail "no target to aim at in $((volley - 1)) volleys"
}

field_recoloured() {
    take_shot
    [[ $(top_row_colour) != "$1" ]]
}

widen_window() {
    xdotool windowsize "$WINDOW" $((SCREEN_WIDTH - 10)) 480
    GEOMETRY=''
    wait_until 20 widened || fail "the window did not settle wider than 1000 pixels: seen $GEOMETRIES_SEEN"
    expect_menu_painted "after widening"
}

widened() {
    client_geometry_settled && ((CLIENT_W > 1000))
}

# A hit by each button; a missed left press is a click on the empty field, and counts.
check_hits() {
    local button colour previous hits=0
    previous=$(top_row_colour)
    for button in 3 1; do
        # A fresh volley for each shot, so there is time to aim before the targets leave.
        pull_volley_to_aim_at "hits=$hits;misses=$MISSES"
        shoot "$button" "$hits"
        hits=$((hits + 1))
        expect_counts "targets=4;hits=$hits;misses=$MISSES"
        # The count can reach the accessibility bus before the new colour reaches the screen.
        wait_until 5 field_recoloured "$previous" || fail "the field kept its colour $previous after a hit"
        colour=$(top_row_colour)
        check_field_colour "$colour"
        note "button $button hit the target at top $AIMED in $TRIES press(es); field now $colour"
        previous=$colour
    done
}

# "new" zeroes the counts but leaves the targets flying and the colour as it is; as the
# five of a volley pulled just before leave the field, they count the targets below zero.
check_new() {
    local colour
    # The earlier targets leave first, so that exactly one volley flies at "new".
    expect_counts "targets=0;hits=2;misses=$MISSES" 30
    take_shot
    colour=$(top_row_colour)
    press_keys alt+p alt+n
    expect_counts "targets=0;hits=0;misses=0"
    take_shot
    check_field_colour "$colour"
    expect_counts "targets=-5;hits=0;misses=0" 20
    note "new: counts zeroed, colour kept, the five targets in flight count down to -5"
}

session_start accessible
game_start "$PROGRAM"
expect_counts "targets=0;hits=0;misses=0"
take_shot
start_colour=$(top_row_colour)
check_empty_field
take_shot
check_field_colour "$start_colour"
press_keys alt+n
MISSES=0
expect_counts "targets=0;hits=0;misses=0"
# A field as wide as the screen keeps each volley in flight for six seconds or more, so
# that a busy machine can still aim and read the counts before any target leaves.
widen_window
check_hits
check_new
echo PASS
