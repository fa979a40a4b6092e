#!/usr/bin/env bash
# A blind player's game with the Orca screen reader itself: the score is read when focus
# lands in the field and by Where Am I, also after each kind of menu command (from the mouse,
# a first and a second Alt+P, Alt+N), and each change of it (pull, miss, hit, new and the
# targets that leave) is spoken once, the changed counts only, while focus stays where the
# player left it. Orca speaks through speech-dispatcher and espeak-ng into a silent sound
# card, and its debug log shows every utterance as a "SPEECH OUTPUT:" line.
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "$0")/session.sh"
readonly PROGRAM=$1

ORCA_PID='' SPEECH_PID=''

stop_screen_reader() {
    local pid
    # Orca runs below the terminal that `script` gives it, so it goes with its parent's tree.
    if [[ -n $ORCA_PID ]]; then
        for pid in $(descendants_of "$ORCA_PID"); do
            kill "$pid" 2>/dev/null || true
        done
        stop_process "$ORCA_PID"
    fi
    if [[ -n $SPEECH_PID ]]; then
        for pid in $(descendants_of "$SPEECH_PID"); do
            kill "$pid" 2>/dev/null || true
        done
        stop_process "$SPEECH_PID"
    fi
    # Orca 48's speech client may start a speech server of its own on the test's socket, which
    # writes in the session's folder: it ends before that folder is removed.
    for pid in $(strays); do
        if [[ $(ps -o comm= -p "$pid") == speech-dispatch* ]]; then
            stop_process "$pid" || true
        fi
    done
}

end_test() {
    local status=$?
    stop_screen_reader
    # E2E_ARTIFACTS names a folder that keeps Orca's log, whose lines show what it heard.
    if [[ -n ${E2E_ARTIFACTS:-} && -s ${WORK:-}/orca.log ]]; then
        cp "$WORK/orca.log" "$E2E_ARTIFACTS/orca-$$.log"
    fi
    if ((status != 0)) && [[ -s ${WORK:-}/orca.log ]]; then
        echo "--- what Orca said:" >&2
        grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" >&2 || true
    fi
    session_end "$status"
}

# A home of the test's own: the settings below never touch the user's.
make_home() {
    export HOME="$WORK/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    # Speech goes to a sound card that plays nothing.
    printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
}

# speech-dispatcher with espeak-ng, on a socket of the test's own.
start_speech() {
    mkdir -p "$WORK/speechd"
    cp -r /etc/speech-dispatcher/. "$WORK/speechd/"
    printf 'AudioOutputMethod "alsa"\nDefaultModule espeak-ng\n' >>"$WORK/speechd/speechd.conf"
    local socket="$XDG_RUNTIME_DIR/speechd.sock"
    speech-dispatcher --run-single --timeout 0 --config-dir "$WORK/speechd" \
        --socket-path "$socket" --log-dir "$WORK" >"$WORK/speechd.out" 2>&1 </dev/null &
    SPEECH_PID=$!
    wait_until 20 test -S "$socket" || fail "speech-dispatcher did not start: $(cat "$WORK/speechd.out")"
    export SPEECHD_ADDRESS="unix_socket:$socket"
}

# Orca with braille off. Its debug file is buffered unless it is a terminal, so Orca gets
# one from `script`, which writes each line to the log as it comes.
start_orca() {
    mkdir -p "$WORK/orca"
    cat >"$WORK/orca/user-settings.conf" <<'SETTINGS'
{"general": {"enableBraille": false, "enableSpeech": true,
             "speechServerFactory": "speechdispatcherfactory"},
 "profiles": {"default": {"profile": ["Default", "default"], "enableBraille": false}},
 "pronunciations": {}, "keybindings": {}}
SETTINGS
    # Orca will not start beside another of the same user, and replacing one would end the
    # user's own screen reader: this one waits its turn.
    wait_until 180 no_other_orca || fail "another Orca of this user runs: $(pgrep -u "$(id -u)" -x orca)"
    : >"$WORK/orca.log"
    script --quiet --flush --command "orca --user-prefs '$WORK/orca' --debug-file /dev/tty" \
        "$WORK/orca.log" >/dev/null 2>&1 </dev/null &
    ORCA_PID=$!
    wait_until 60 said_since 0 'Screen reader on\.' || fail "Orca did not start"
    SPOKEN=$SAID_AT
}

no_other_orca() {
    ! pgrep -u "$(id -u)" -x orca >/dev/null
}

# Every utterance, one a line, in the order Orca made them.
utterances() {
    grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" | sed -E "s/.*SPEECH OUTPUT: '//; s/'( |\{).*$//"
}

# Whether an utterance after the first $1 is the whole of the extended expression $2; how
# many utterances came up to it goes into $SAID_AT.
SAID_AT=0 SPOKEN=0
said_since() {
    local match
    match=$(grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" | tail -n "+$(($1 + 1))" |
        grep -naE -m 1 "SPEECH OUTPUT: '$2'( |\{)") || return 1
    SAID_AT=$(($1 + ${match%%:*}))
}

# The utterance after the first $SPOKEN, whole, into $NEXT.
NEXT=''
next_utterance() {
    NEXT=$(grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" | sed -n "$((SPOKEN + 1))p")
    [[ -n $NEXT ]]
}

# The score as the utterances heard tell it, how many targets fly, the utterances the test
# heard, by their place among all of Orca's, and how many Orca had made as each menu command
# was sent and as Where Am I was last asked for.
TARGETS=0 HITS=0 MISSES=0 IN_FLIGHT=0
HEARD_AT=() MENU_AT=() ASKED_AT=0

# Runs the command in $3.., then takes Orca's utterances one by one until the function $2
# accepts one, which $1 names for the note; each target that leaves before it is heard as it
# is told, so that a busy machine's late utterances fall where they may. Notes how long the
# accepted one took, by Orca's own clock from the moment the command was sent.
hear() {
    local what=$1 accepts=$2
    shift 2
    local sent text at
    sent=$(date +%H:%M:%S.%N)
    "$@"
    while wait_until 20 next_utterance; do
        SPOKEN=$((SPOKEN + 1))
        at=${NEXT%% - *} text=${NEXT#*SPEECH OUTPUT: \'} text=${text%%\'*}
        if "$accepts" "$text"; then
            HEARD_AT+=("$SPOKEN")
            note "$(printf '%-34s' "$*:") '$text' after $(latency "$sent" "$at") ms"
            return 0
        fi
        if a_drop_told "$text"; then
            HEARD_AT+=("$SPOKEN")
            note "$(printf '%-34s' "meanwhile:") '$text'"
        fi
    done
    fail "Orca did not say $what"
}

# What the changes are told as: the counts that changed and no more, as an announcement
# (Qt 6.8) or as a notification (before).
told() {
    local counts="^(notification )?$1\\.?\$"
    [[ $2 =~ $counts ]]
}

# Targets left: the count drops by as many.
a_drop_told() {
    told 'targets = (-?[0-9]+)' "$1" && ((BASH_REMATCH[2] < TARGETS)) || return 1
    IN_FLIGHT=$((IN_FLIGHT - (TARGETS - BASH_REMATCH[2]))) TARGETS=${BASH_REMATCH[2]}
}

a_pull_told() {
    told "targets = $((TARGETS + 5))" "$1" || return 1
    TARGETS=$((TARGETS + 5)) IN_FLIGHT=$((IN_FLIGHT + 5))
}

# A press on a target hits it or misses it.
a_press_told() {
    if told "targets = $((TARGETS - 1)), hits = $((HITS + 1))" "$1"; then
        TARGETS=$((TARGETS - 1)) HITS=$((HITS + 1)) IN_FLIGHT=$((IN_FLIGHT - 1))
    elif told "misses = $((MISSES + 1))" "$1"; then
        MISSES=$((MISSES + 1))
    else
        return 1
    fi
}

# "new" sets every count to 0; the targets count may be 0 already.
a_new_told() {
    local changed='hits = 0, misses = 0'
    ((TARGETS == 0)) || changed="targets = 0, $changed"
    told "$changed" "$1" || return 1
    TARGETS=0 HITS=0 MISSES=0
}

# Focus lands in the field: the whole score, with the field's role.
the_field_read() {
    [[ $1 == "targets = $TARGETS, hits = $HITS, misses = $MISSES canvas." ]]
}

# Where Am I reads the whole score, as Orca finds it when it comes to the key, which a busy
# one does after targets have left that it has not told yet; Orca 48 names the role after it.
where_am_i_answered() {
    local score="^targets = (-?[0-9]+), hits = $HITS, misses = $MISSES( canvas)?\\.\$"
    ((SPOKEN > ASKED_AT)) && [[ $1 =~ $score ]] &&
        ((BASH_REMATCH[1] <= TARGETS && BASH_REMATCH[1] >= TARGETS - IN_FLIGHT))
}

# Runs the menu command in "$@".
menu_command() {
    MENU_AT+=("$(utterances | wc -l)")
    "$@"
}

# $1 says after what, for the note.
expect_where_am_i() {
    note "Where Am I after $1"
    ASKED_AT=$(utterances | wc -l)
    hear "the score on Where Am I" where_am_i_answered press_keys KP_Enter
}

# Each target that leaves lowers the count, one tick's drops told once, until none flies.
expect_drops_until_none_flies() {
    while ((IN_FLIGHT > 0)); do
        hear "that a target left" a_drop_told a_target_leaves
    done
}

# Up to the utterance Orca made last for the test, every one that names a count is one the
# test heard or, once after a menu command, the whole score: the field as Orca's focus comes
# back to it from the menu, or the answer to Where Am I that such a reading came before. No
# change was told twice, nor read out whole besides.
expect_nothing_else_told() {
    local -A heard=() sent=()
    local at text place=0 landing=0
    local score='^targets = -?[0-9]+, hits = [0-9]+, misses = [0-9]+( canvas)?\.$'
    for at in "${HEARD_AT[@]}"; do
        heard[$at]=1
    done
    for at in "${MENU_AT[@]}"; do
        sent[$at]=1
    done
    while IFS= read -r text && ((++place <= SPOKEN)); do
        [[ -z ${sent[$((place - 1))]:-} ]] || landing=1
        [[ $text == *' = '* && -z ${heard[$place]:-} ]] || continue
        if ((landing)) && [[ $text =~ $score ]]; then
            landing=0
            continue
        fi
        fail "Orca also said '$text' (utterance $place), which nothing asked for"
    done < <(utterances)
    note "nothing else told: ${#HEARD_AT[@]} utterances heard, up to utterance $SPOKEN"
}

# The role of what Orca takes for the focus, from its own log, as Orca 43 and Orca 48 write it.
orca_focus() {
    grep -aoE 'locusOfFocus: \[[a-z ]+ \||Changing locusOfFocus from .* to \[[a-z ]+ \||Locus of focus is \[[a-z ]+:|Changing locus of focus from .* to \[[a-z ]+:' \
        "$WORK/orca.log" | tail -n 1 | sed -E 's/.*\[([a-z ]+)( \||:)$/\1/'
}

# What the next utterance answers: a tick that drops targets, at a moment of its own.
a_target_leaves() {
    :
}

latency() {
    local from to
    from=$(date -d "$1" +%s%N) to=$(date -d "$2" +%s%N)
    echo $(((to - from) / 1000000))
}

# Presses on a flying target until one is hit; a press that misses the target lands on the
# empty field and counts a miss. The press aims where the target will be, which a busy
# machine's slow shots put far ahead: a target whose press would land past the field's right
# edge, or on the bar along its bottom, is passed by, and where none is left another volley
# is pulled. A press lands within a tick or two of its aim on a quiet machine, and often not
# on a busy one, hence the many tries.
hit_a_target() {
    local try targets left top ahead
    for ((try = 1; try <= 15; try++)); do
        take_shot
        targets=$(field_targets)
        # 100 px/s is 1 px for every 10 ms since the shot, plus a little for the press.
        ahead=$((($(now_ms) - SHOT_MS + 20) / 10))
        if ! read -r left top _ < <(awk -v ahead="$ahead" -v width="$FIELD_W" -v height="$FIELD_H" \
            '$1 > 100 && $1 + 10 + ahead < width - 40 && $2 > 60 && $2 < height - 40' <<<"$targets"); then
            hear "a pull" a_pull_told menu_command click_menu_item 2
            continue
        fi
        hear "a hit or a miss" a_press_told click_field $((left + 10 + ahead)) $((top + 5))
        ((HITS == 0)) || return 0
    done
    fail "no press hit a target"
}

session_start
trap end_test EXIT
make_home
start_session_bus "$XDG_RUNTIME_DIR/bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
# As a desktop with assistive technology on says it; the game is not told otherwise.
gsettings set org.gnome.desktop.interface toolkit-accessibility true
start_speech
start_orca

# Qt holds key events for a screen reader, and keeps one at exit when the reader did not
# answer in time; a sanitizer build leaves leaks to the tests without a screen reader.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Focus lands in the field as the window opens: the score is read there.
hear "the field as the game starts" the_field_read game_start "$PROGRAM"
# A command from the mouse; Orca 48 follows the menu bar's item as the mouse presses it.
hear "the pull" a_pull_told menu_command click_menu_item 2
expect_where_am_i "a pull from the mouse"
hear "the miss" a_press_told click_field 600 400
hit_a_target
expect_drops_until_none_flies
expect_where_am_i "the last target left"
hear "the pull" a_pull_told menu_command press_keys alt+p
expect_where_am_i "a first Alt+P"
# With a screen reader Qt hands the keys on late, and its menu bar may take the late release
# of the first Alt for a tap of Alt that walks its items.
hear "the pull" a_pull_told menu_command press_keys alt+p
expect_where_am_i "a second Alt+P"
hear "new" a_new_told menu_command press_keys alt+n
expect_where_am_i "Alt+N"
expect_drops_until_none_flies
# After ticks alone, Where Am I reads the latest score too.
expect_where_am_i "the last target left"
expect_nothing_else_told
[[ $(orca_focus) == canvas ]] || fail "Orca's focus is on the $(orca_focus)"
has_focus || fail "the game's window lost the input focus"
press_keys alt+F4
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
echo PASS
