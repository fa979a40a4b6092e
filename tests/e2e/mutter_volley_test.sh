#!/usr/bin/env bash
# Under mutter, read over the accessibility bus alone: "pull" puts five targets in flight,
# which leave the field at its right edge one by one, no sooner than the timer can fly them
# there, with no hit and no miss; the window keeps its outer size while the scroll bar comes
# and goes; the game ends with exit code 0 while a volley flies.
export VELLISK_COMPOSITOR=${VELLISK_COMPOSITOR:-mutter}
# shellcheck source-path=SCRIPTDIR source=wayland_session.sh
source "$(dirname "$0")/wayland_session.sh"
readonly PROGRAM=$1
# The timer moves a target 5 pixels every 50 ms; this is the most that can be seen of it.
readonly MAX_SPEED=150

# The score's names from the pull until the last target has left: the targets count falls
# from 5 to 0, by one or, where two leave at one tick, by more, and nothing else changes.
# A target starts in the left half and is gone within 20 pixels past the right edge, so the
# last one leaves no sooner than half the field's width at the timer's most speed.
check_flight() {
    local names pulled elapsed least count previous=6 counts=''
    least=$(((FIELD_W / 2 - 20) * 1000 / MAX_SPEED))
    pulled=$(now_ms)
    names=$(atspi await-name "targets = 0" 60 press pull) ||
        fail "the volley did not leave the field: $names"
    elapsed=$(($(now_ms) - pulled))
    while read -r count; do
        ((count < previous)) || fail "the targets count went from $previous to $count: $counts"
        previous=$count
        counts+="${counts:+ }$count"
    done < <(sed -n 's/^targets = \(-*[0-9]*\)$/\1/p' <<<"$names")
    [[ $counts == '5 '* && $counts == *' 0' ]] || fail "the targets count read $counts"
    ! grep -q -E '^(hits|misses) = ' <<<"$names" || fail "a hit or a miss counted: $names"
    ((elapsed >= least)) || fail "the volley left the field in $elapsed ms, sooner than $least ms"
    check_names "targets = 0;hits = 0;misses = 0;0 targets in flight"
    note "flight: targets $counts, the last gone $elapsed ms after the pull"
}

# A second volley, then SIGTERM while it flies.
check_close_in_flight() {
    local names flying
    names=$(atspi await-name "targets = 5" 20 press pull) || fail "pull was not announced: $names"
    flying=$(atspi texts | tail -n 1 | cut -f2)
    [[ $flying == [1-5]' targets in flight' || $flying == '1 target in flight' ]] ||
        fail "after the pull the field tells '$flying'"
    close_game
    note "closed with $flying, exit code 0"
}

wayland_session_start
wayland_game_start "$PROGRAM"
check_outer_size
check_flight
check_outer_size
check_close_in_flight
echo PASS
