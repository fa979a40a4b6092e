#!/usr/bin/env bash
# "pull", pressed through the accessibility bus, puts five targets in the left half of the
# field, which fly to the right; the game ends with exit code 0 while they fly.
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1
# The timer moves a target 5 pixels every 50 ms; this is the most that can be seen of it.
readonly MAX_SPEED=150

# Targets in the launch shot by row and fill, "top:fill" -> left.
declare -A LAUNCHED=()
# When the launch shot was asked for: no later than the moment it shows.
LAUNCH_MS=0
# When "pull" was asked for.
PULLED_MS=0
# Targets found again and the time they had, for the notes.
MATCHED=0 FLIGHT_MS=0

# A fresh shot shows five targets in the left half, as far right as they can have
# flown since the pull.
launch_shown() {
    local left top fill flown
    take_shot
    flown=$(((SHOT_END_MS - PULLED_MS) * MAX_SPEED / 1000 + 5))
    LAUNCHED=()
    while read -r left top fill; do
        ((left >= 0 && left < FIELD_W / 2 + flown)) || {
            MISMATCH="target at left $left, not in the left half"
            return 1
        }
        ((top >= 1 && top <= FIELD_H - 10)) || {
            MISMATCH="target at top $top, outside the field"
            return 1
        }
        LAUNCHED["$top:$fill"]=$left
    done < <(field_targets)
    LAUNCH_MS=$SHOT_BEGIN_MS
    ((${#LAUNCHED[@]} == 5)) || {
        MISMATCH="pull shows ${#LAUNCHED[@]} targets"
        return 1
    }
}

check_launch() {
    local announced
    PULLED_MS=$(now_ms)
    announced=$(atspi await-name "targets = 5" 20 press pull) || fail "pull was not announced: $announced"
    expect_counts "targets=5;hits=0;misses=0"
    agrees_within 3 launch_shown
    note "pull: announced, five targets in the left half"
}

# A fresh shot: every target still there has moved right along its own row by whole
# 5-pixel steps, no faster than the timer allows; one that is gone was close enough to the
# right edge to have left. A busy machine only slows the ticks down.
flight_shown() {
    local left top fill key moved elapsed
    take_shot
    # The most time that can lie between the two pictures.
    elapsed=$((SHOT_END_MS - LAUNCH_MS))
    local -A seen=()
    MATCHED=0
    while read -r left top fill; do
        key="$top:$fill"
        [[ -n ${LAUNCHED[$key]:-} ]] || {
            MISMATCH="target at $left,$top ($fill) was not there at the launch"
            return 1
        }
        moved=$((left - LAUNCHED[$key]))
        ((moved > 0 && moved % 5 == 0)) || {
            MISMATCH="target at top $top moved by $moved in $elapsed ms"
            return 1
        }
        ((moved <= elapsed * MAX_SPEED / 1000 + 5)) || {
            MISMATCH="target at top $top moved $moved px in $elapsed ms"
            return 1
        }
        seen[$key]=1
        MATCHED=$((MATCHED + 1))
    done < <(field_targets)
    ((MATCHED > 0)) || {
        MISMATCH="no target found again after $elapsed ms"
        return 1
    }
    for key in "${!LAUNCHED[@]}"; do
        [[ -z ${seen[$key]:-} ]] || continue
        ((LAUNCHED[$key] + elapsed * MAX_SPEED / 1000 + 20 >= FIELD_W)) || {
            MISMATCH="target ${key%%:*} vanished from left ${LAUNCHED[$key]} within $elapsed ms"
            return 1
        }
    done
    FLIGHT_MS=$elapsed
}

check_flight() {
    MATCHED=0 FLIGHT_MS=0
    agrees_within 3 flight_shown
    note "flight: $MATCHED of 5 targets further right after $FLIGHT_MS ms, by whole steps"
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
