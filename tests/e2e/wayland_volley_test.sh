#!/usr/bin/env bash
# "pull", pressed through the accessibility bus, puts five targets in the left half of the
# field, which fly to the right; the game ends with exit code 0 while they fly.
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1
# The timer moves a target 5 pixels every 50 ms; this is the most that can be seen of it.
readonly MAX_SPEED=150

# Targets in the latest shot by row and fill, "top:fill" -> left.
declare -A LAUNCHED=()
# When the launch shot was asked for: no later than the moment it shows.
LAUNCH_MS=0

check_launch() {
    local before announced left top fill
    before=$(now_ms)
    announced=$(atspi await-name "targets = 5" 20 press pull) || fail "pull was not announced: $announced"
    expect_counters "targets=5;hits=0;misses=0"
    local flown=$(((SHOT_END_MS - before) * MAX_SPEED / 1000 + 5))
    while read -r left top fill; do
        ((left >= 0 && left < FIELD_W / 2 + flown)) || fail "target at left $left, not in the left half"
        ((top >= 1 && top <= FIELD_H - 10)) || fail "target at top $top, outside the field"
        LAUNCHED["$top:$fill"]=$left
    done < <(field_targets)
    LAUNCH_MS=$SHOT_BEGIN_MS
    ((${#LAUNCHED[@]} == 5)) || fail "pull shows ${#LAUNCHED[@]} targets"
    note "pull: announced, five targets in the left half"
}

# The next shot: every target still there has moved right along its own row by whole
# 5-pixel steps, no faster than the timer allows; one that is gone was close enough to the
# right edge to have left. A busy machine only slows the ticks down.
check_flight() {
    local left top fill key moved elapsed matched=0
    take_shot
    # The most time that can lie between the two pictures.
    elapsed=$((SHOT_END_MS - LAUNCH_MS))
    local -A seen=()
    while read -r left top fill; do
        key="$top:$fill"
        [[ -n ${LAUNCHED[$key]:-} ]] || fail "target at $left,$top ($fill) was not there at the launch"
        moved=$((left - LAUNCHED[$key]))
        ((moved > 0 && moved % 5 == 0)) || fail "target at top $top moved by $moved in $elapsed ms"
        ((moved <= elapsed * MAX_SPEED / 1000 + 5)) || fail "target at top $top moved $moved px in $elapsed ms"
        seen[$key]=1
        matched=$((matched + 1))
    done < <(field_targets)
    ((matched > 0)) || fail "no target found again after $elapsed ms"
    for key in "${!LAUNCHED[@]}"; do
        [[ -z ${seen[$key]:-} ]] || continue
        ((LAUNCHED[$key] + elapsed * MAX_SPEED / 1000 + 20 >= FIELD_W)) ||
            fail "target ${key%%:*} vanished from left ${LAUNCHED[$key]} within $elapsed ms"
    done
    note "flight: $matched of 5 targets further right after $elapsed ms, by whole steps"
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
