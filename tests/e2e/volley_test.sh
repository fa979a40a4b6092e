#!/usr/bin/env bash
# "pull" by menu click and by Alt+P: five targets in the left half that fly right at
# 100 px/s, leave at the right edge, and bring up the bottom scroll bar on the way out.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1
# The machine is shared, so ticks can come late; the speed only has to be about right.
readonly MIN_SPEED=50 MAX_SPEED=150

pull() {
    case $1 in
    menu) click_menu_item 2 ;;
    keys) press_keys alt+p ;;
    esac
}

check_launch() {
    local method=$1 before left top fill count=0
    before=$(now_ms)
    pull "$method"
    expect_counters "targets=5;hits=0;misses=0"
    local flown=$(((SHOT_MS - before) * MAX_SPEED / 1000 + 5))
    while read -r left top fill; do
        count=$((count + 1))
        ((left >= 0 && left < FIELD_W / 2 + flown)) || fail "target at left $left, not in the left half"
        ((top >= 1 && top <= FIELD_H - 10)) || fail "target at top $top, outside the field"
    done < <(field_targets)
    ((count == 5)) || fail "pull ($method) shows $count targets"
    note "pull ($method): five targets in the left half"
}

# Where check_flight saw each target last ("top:fill" to left), and when (to the shot's time).
declare -A FLOWN=() FLOWN_MS=()

# Two shots a second apart: every target has moved right along its own row, by whole
# 5-pixel steps, at about 100 px/s. A busy machine can take long enough over the shots that
# a target reaches the right edge, so one that is gone must have been able to leave.
check_flight() {
    local -A start_left=()
    local left top fill start_ms speed matched=0 may_leave=0 key rightmost=0
    take_shot
    while read -r left top fill; do
        start_left["$top:$fill"]=$left
    done < <(field_targets)
    start_ms=$SHOT_MS
    sleep 1
    take_shot
    for left in "${start_left[@]}"; do
        ((left + (SHOT_MS - start_ms) * MAX_SPEED / 1000 + 5 + 20 <= FIELD_W)) ||
            may_leave=$((may_leave + 1))
    done
    FLOWN=() FLOWN_MS=()
    for key in "${!start_left[@]}"; do
        FLOWN[$key]=${start_left[$key]} FLOWN_MS[$key]=$start_ms
    done
    while read -r left top fill; do
        FLOWN["$top:$fill"]=$left FLOWN_MS["$top:$fill"]=$SHOT_MS
        [[ -n ${start_left["$top:$fill"]:-} ]] || fail "target at $left,$top ($fill) was not there a second ago"
        local moved=$((left - start_left["$top:$fill"]))
        ((moved > 0 && moved % 5 == 0)) || fail "target at top $top moved by $moved"
        speed=$((moved * 1000 / (SHOT_MS - start_ms)))
        ((speed >= MIN_SPEED && speed <= MAX_SPEED)) || fail "target at top $top flies at $speed px/s"
        matched=$((matched + 1))
        ((left < rightmost)) || rightmost=$left
    done < <(field_targets)
    ((matched + may_leave >= 5)) ||
        fail "only $matched of 5 targets found again, $may_leave of them near the right edge"
    # A slow machine may have let a target reach the edge by now, and then the bar is due.
    if ((matched == 5 && rightmost + 20 + 5 <= FIELD_W)); then
        local survey
        survey=$(screen survey "$FIELD_X" "$FIELD_Y" "$FIELD_W" "$FIELD_H")
        [[ ${survey%%$'\n'*} == "bar 0" ]] ||
            fail "the bottom bar shows while every target is well inside the field"
    fi
    note "flight: five targets at about 100 px/s ($speed px/s for the last)"
}

# Watches the volley leave: each target gets close to the right edge before it goes, the
# bottom bar shows while one sticks out, and nothing is left afterwards.
check_exit() {
    local -A furthest=()
    local label left top fill found bar bar_seen=0 deadline=$(($(now_ms) + 20000)) first_ms=0
    # The shots below are too slow to be sure of the bar, which may show for a quarter of
    # a second only; a watcher reads the field's bottom row meanwhile.
    take_shot
    "$PYTHON" "$E2E_DIR/bar_watch.py" "$FIELD_X" $((FIELD_Y + FIELD_H - 1)) "$FIELD_W" \
        "$(field_background)" 20 >"$WORK/bar-watch" &
    local watcher=$!
    while (($(now_ms) < deadline)); do
        take_shot
        ((first_ms)) || first_ms=$SHOT_MS
        found=0
        {
            read -r label bar
            while read -r left top fill; do
                found=1
                furthest["$top:$fill"]=$left
            done
        } < <(screen survey "$FIELD_X" "$FIELD_Y" "$FIELD_W" "$FIELD_H")
        [[ $label == bar ]] || fail "unexpected survey output '$label'"
        ((bar_seen |= bar, 1))
        ((found || bar)) || break
    done
    ((found == 0 && bar == 0)) || fail "targets or the bar still there after 20 s"
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" || true
    local watched
    watched=$(<"$WORK/bar-watch")
    [[ $watched != "bar 1" ]] || bar_seen=1
    expect_counters "targets=0;hits=0;misses=0"
    ((bar_seen)) || fail "the bottom scroll bar never showed"
    # On a busy machine a target can leave before the first of these shots; only one that
    # could have got that far may go unseen.
    local key
    for key in "${!FLOWN[@]}"; do
        [[ -z ${furthest[$key]:-} ]] || continue
        ((FLOWN[$key] + (first_ms - FLOWN_MS[$key]) * MAX_SPEED / 1000 + 25 >= FIELD_W)) ||
            fail "the target at top ${key%%:*} vanished from left ${FLOWN[$key]}"
    done
    ((${#furthest[@]} <= 5)) || fail "${#furthest[@]} targets seen on their way out"
    local key
    for key in "${!furthest[@]}"; do
        # Generous: a busy machine may let a few ticks pass between two shots.
        ((furthest[$key] >= FIELD_W - 150)) || fail "target $key vanished at left ${furthest[$key]}"
    done
    note "exit: all five left at the right edge, bar shown on the way (row watcher: ${watched:-none}) and gone after"
}

check_volley() {
    local method=$1
    game_start "$PROGRAM"
    expect_counters "targets=0;hits=0;misses=0"
    take_shot
    [[ -z $(field_targets) ]] || fail "targets on the field before any pull"
    check_launch "$method"
    check_flight
    check_exit
    press_keys alt+F4
    wait_game_exit
}

session_start
for method in menu keys; do
    check_volley "$method"
done
echo PASS
