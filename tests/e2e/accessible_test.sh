#!/usr/bin/env bash
# A screen reader's view over the accessibility bus: the field, named by the score, holds
# the three texts as static texts from top to bottom, each named by its text and standing
# where it is drawn; "pull" by Alt+P announces "targets = 5".
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

# Each line of the field's texts against its expected name and its place on the field.
check_texts() {
    local expected=$1 description=$2
    local role name x y w h lines=() line
    mapfile -t lines < <(atspi texts)
    local -a names tops=(8 24 40)
    IFS=';' read -r -a names <<<"$expected"
    ((${#lines[@]} == 4)) || fail "the field shows ${#lines[@]} lines: ${lines[*]}"
    local i
    for i in 0 1 2; do
        IFS=$'\t' read -r role name line <<<"${lines[i]}"
        read -r x y w h <<<"$line"
        [[ $role == label || $role == static ]] || fail "text $i has the role '$role'"
        [[ $name == "${names[i]}" ]] || fail "text $i is named '$name', expected '${names[i]}'"
        ((x == FIELD_X + 8 && y == FIELD_Y + tops[i] && w > 0 && h == 13)) ||
            fail "'$name' stands at ${w}x${h}+$x+$y, drawn at +$((FIELD_X + 8))+$((FIELD_Y + tops[i]))"
    done
    local kind said score
    IFS=$'\t' read -r kind said score <<<"${lines[3]}"
    [[ $kind == field ]] || fail "the last line is not the field's: ${lines[3]}"
    [[ $said == "$description" ]] || fail "the field says '$said', expected '$description'"
    [[ $score == "${expected//;/, }" ]] || fail "the field is named '$score'"
    note "texts ($role): $expected; $description"
}

session_start accessible
game_start "$PROGRAM"
check_texts "targets = 0;hits = 0;misses = 0" "0 targets in flight"
announced=$(atspi await-name "targets = 5" 20 xdotool key alt+p) || fail "no announcement: $announced"
note "announced: $(paste -sd ',' <<<"$announced")"
check_texts "targets = 5;hits = 0;misses = 0" "5 targets in flight"
press_keys alt+F4
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
echo PASS
