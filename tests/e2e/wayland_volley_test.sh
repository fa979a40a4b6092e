#!/usr/bin/env bash
# "pull", pressed through the accessibility bus, puts five targets in the left half of the
# field, which fly to the right; the game ends with exit code 0 while they fly.
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1
# The machine is shared, so ticks can come late; the speed only has to be about right.
readonly MIN_SPEED=50 MAX_SPEED=150

check_launch() {
    local before announced left top fill count=0
    before=$(now_ms)
    announced=$(atspi await-name "targets = 5" 20 press pull) || fail "pull was not announced: $announced"
    expect_counters "targets=5;hits=0;misses=0"
    local flown=$(((SHOT_MS - before) * MAX_SPEED / 1000 + 5))
    while read -r left top fill; do
        count=$((count + 1))
        ((left >= 0 && left < FIELD_W / 2 + flown)) || fail "target at left $left, not in the left half"
        ((top >= 1 && top <= FIELD_H - 10)) || fail "target at top $top, outside the field"
    done < <(field_targets)
    ((count == 5)) || fail "pull shows $count targets"
    note "pull: announced, five targets in the left half"
}

# Two shots apart: every target has moved right along its own row, by whole 5-pixel steps.
# A busy machine can take long enough over the shots that a target reaches the right edge,
# so a target counts as found again when it is, or when it may have flown out of sight.
check_flight() {
    local -A start_left=()
    local left top fill start_ms speed matched=0 may_leave=0 reach
    take_shot
    while read -r left top fill; do
        start_left["$top:$fill"]=$left
    done < <(field_targets)
    start_ms=$SHOT_MS
    sleep 1
    take_shot
    for left in "${start_left[@]}"; do
        reach=$((left + (SHOT_MS - start_ms) * MAX_SPEED / 1000 + 5 + 20))
        ((reach <= FIELD_W)) || may_leave=$((may_leave + 1))
    done
    while read -r left top fill; do
        [[ -n ${start_left["$top:$fill"]:-} ]] || fail "target at $left,$top ($fill) was not there before"
        local moved=$((left - start_left["$top:$fill"]))
        ((moved > 0 && moved % 5 == 0)) || fail "target at top $top moved by $moved"
        speed=$((moved * 1000 / (SHOT_MS - start_ms)))
        ((speed >= MIN_SPEED && speed <= MAX_SPEED)) || fail "target at top $top flies at $speed px/s"
        matched=$((matched + 1))
    done < <(field_targets)
    ((matched <= 5 && matched + may_leave >= 5)) ||
        fail "only $matched of 5 targets found again, $may_leave of them near the right edge"
    note "flight: five targets to the right at about 100 px/s ($speed px/s for the last)"
}

wayland_session_start
wayland_game_start "$PROGRAM"
take_shot
[[ -z $(field_targets) ]] || fail "targets on the field before any pull"
check_launch
check_flight
close_game
note "closed with targets in flight, exit code 0"
echo PASS
