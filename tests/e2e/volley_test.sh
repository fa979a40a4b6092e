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

# A fresh shot shows five targets in the left half, as far right as they can have flown
# since $PULLED_MS.
PULLED_MS=0
launch_shown() {
    local left top fill count=0 flown
    take_shot
    flown=$(((SHOT_MS - PULLED_MS) * MAX_SPEED / 1000 + 5))
    while read -r left top fill; do
        count=$((count + 1))
        ((left >= 0 && left < FIELD_W / 2 + flown)) || {
            MISMATCH="target at left $left, not in the left half"
            return 1
        }
        ((top >= 1 && top <= FIELD_H - 10)) || {
            MISMATCH="target at top $top, outside the field"
            return 1
        }
    done < <(field_targets)
    ((count == 5)) || {
        MISMATCH="pull shows $count targets"
        return 1
    }
}

# The shots are too slow to be sure of the bar, which may show for a quarter of a second
# only; a watcher reads the field's bottom row from the pull on. Started with the volley, as
# a busy machine can take long enough over the checks of its flight that the targets have
# begun to leave before they end.
BAR_WATCHER=''
watch_for_bar() {
    local background=$1
    "$PYTHON" "$E2E_DIR/bar_watch.py" "$SCREEN_FILE" "$FIELD_X" $((FIELD_Y + FIELD_H - 1)) \
        "$FIELD_W" "$background" 60 >"$WORK/bar-watch" &
    BAR_WATCHER=$!
}

check_launch() {
    local method=$1 background
    background=$(field_background)
    PULLED_MS=$(now_ms)
    pull "$method"
    watch_for_bar "$background"
    expect_counts "targets=5;hits=0;misses=0"
    # A frame on its way to the screen gets another look.
    agrees_within 3 launch_shown
    note "pull ($method): five targets in the left half"
}

# Where check_flight saw each target last ("top:fill" to left), and when (to the shot's time).
declare -A FLOWN=() FLOWN_MS=()
SPEED=0

# Where each target of the first shot of a flight started, "top:fill" to left.
declare -A START_LEFT=()

# A fresh shot shows every target of the first one at least $FLIGHT_SPAN pixels further
# right, or gone: a second's flight at 100 px/s.
readonly FLIGHT_SPAN=100
flown_a_span() {
    local left top fill key
    take_shot
    while read -r left top fill; do
        key="$top:$fill"
        [[ -z ${START_LEFT[$key]:-} ]] || ((left - START_LEFT[$key] >= FLIGHT_SPAN)) || return 1
    done < <(field_targets)
}

# Two shots a span of flight apart: every target has moved right along its own row, by whole
# 5-pixel steps, at about 100 px/s. A busy machine can take long enough over the shots that
# a target reaches the right edge, so one that is gone must have been able to leave.
flight_shown() {
    local left top fill start_ms matched=0 may_leave=0 key rightmost=0
    START_LEFT=()
    take_shot
    while read -r left top fill; do
        START_LEFT["$top:$fill"]=$left
    done < <(field_targets)
    start_ms=$SHOT_MS
    wait_until 10 flown_a_span || {
        MISMATCH="the targets did not fly $FLIGHT_SPAN pixels in 10 s"
        return 1
    }
    for left in "${START_LEFT[@]}"; do
        ((left + (SHOT_MS - start_ms) * MAX_SPEED / 1000 + 5 + 20 <= FIELD_W)) ||
            may_leave=$((may_leave + 1))
    done
    FLOWN=() FLOWN_MS=()
    for key in "${!START_LEFT[@]}"; do
        FLOWN[$key]=${START_LEFT[$key]} FLOWN_MS[$key]=$start_ms
    done
    while read -r left top fill; do
        FLOWN["$top:$fill"]=$left FLOWN_MS["$top:$fill"]=$SHOT_MS
        [[ -n ${START_LEFT["$top:$fill"]:-} ]] || {
            MISMATCH="target at $left,$top ($fill) was not there at the first shot"
            return 1
        }
        local moved=$((left - START_LEFT["$top:$fill"]))
        ((moved > 0 && moved % 5 == 0)) || {
            MISMATCH="target at top $top moved by $moved"
            return 1
        }
        SPEED=$((moved * 1000 / (SHOT_MS - start_ms)))
        ((SPEED >= MIN_SPEED && SPEED <= MAX_SPEED)) || {
            MISMATCH="target at top $top flies at $SPEED px/s"
            return 1
        }
        matched=$((matched + 1))
        ((left < rightmost)) || rightmost=$left
    done < <(field_targets)
    ((matched + may_leave >= 5)) || {
        MISMATCH="only $matched of 5 targets found again, $may_leave of them near the right edge"
        return 1
    }
    # A slow machine may have let a target reach the edge by now, and then the bar is due.
    if ((matched == 5 && rightmost + 20 + 5 <= FIELD_W)); then
        local survey
        survey=$(screen survey "$FIELD_X" "$FIELD_Y" "$FIELD_W" "$FIELD_H")
        [[ ${survey%%$'\n'*} == "bar 0" ]] || {
            MISMATCH="the bottom bar shows while every target is well inside the field"
            return 1
        }
    fi
}

check_flight() {
    # A shot caught between two parts of a frame is told apart from a wrong picture by the
    # next pair of shots, which allows as well for the targets that leave meanwhile.
    agrees_within 2 flight_shown
    note "flight: five targets at about 100 px/s ($SPEED px/s for the last)"
}

# Watches the volley leave: each target gets close to the right edge before it goes, the
# bottom bar shows while one sticks out, and nothing is left afterwards.
check_exit() {
    local -A furthest=()
    local label left top fill found bar bar_seen=0 deadline=$(($(now_ms) + 20000)) first_ms=0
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
    kill "$BAR_WATCHER" 2>/dev/null || true
    wait "$BAR_WATCHER" || true
    local watched
    watched=$(<"$WORK/bar-watch")
    [[ $watched != "bar 1" ]] || bar_seen=1
    expect_counts "targets=0;hits=0;misses=0"
    ((bar_seen)) || fail "the bottom scroll bar never showed (row watcher: ${watched:-nothing})"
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
    expect_counts "targets=0;hits=0;misses=0"
    take_shot
    [[ -z $(field_targets) ]] || fail "targets on the field before any pull"
    check_launch "$method"
    check_flight
    check_exit
    press_keys alt+F4
    wait_game_exit
}

session_start accessible
for method in menu keys; do
    check_volley "$method"
done
echo PASS
