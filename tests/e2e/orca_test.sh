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

# Whether an utterance after the first $1 is the whole of the extended expression $2; it
# goes into $SAID, with its time of day, and how many utterances came up to it into $SAID_AT.
SAID='' SAID_AT=0 SPOKEN=0
said_since() {
    local match
    match=$(grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" | tail -n "+$(($1 + 1))" |
        grep -naE -m 1 "SPEECH OUTPUT: '$2'( |\{)") || return 1
    SAID_AT=$(($1 + ${match%%:*}))
    SAID=${match#*:}
}

# The utterances the test waited for, by their place among all of Orca's, and how many Orca
# had made as each menu command was sent.
HEARD_AT=() MENU_AT=()

# Runs the menu command in "$@".
menu_command() {
    MENU_AT+=("$(utterances | wc -l)")
    "$@"
}

# Runs the command in $2.., then waits for Orca to say $1; notes how long it took, by
# Orca's own clock from the moment the command was sent.
expect_spoken() {
    local expected=$1
    shift
    local sent
    sent=$(date +%H:%M:%S.%N)
    "$@"
    wait_until 20 said_since "$SPOKEN" "$expected" || fail "Orca did not say '$expected'"
    # The next one is looked for after this one, however many Orca has said since.
    SPOKEN=$SAID_AT
    HEARD_AT+=("$SAID_AT")
    local at=${SAID%% - *} text=${SAID#*SPEECH OUTPUT: \'}
    note "$(printf '%-28s' "$*:") '${text%%\'*}' after $(latency "$sent" "$at") ms"
    note_score "${text%%\'*}"
}

# The score as the utterances heard tell it.
TARGETS=0 HITS=0 MISSES=0
note_score() {
    [[ ! $1 =~ targets\ =\ (-?[0-9]+) ]] || TARGETS=${BASH_REMATCH[1]}
    [[ ! $1 =~ hits\ =\ (-?[0-9]+) ]] || HITS=${BASH_REMATCH[1]}
    [[ ! $1 =~ misses\ =\ (-?[0-9]+) ]] || MISSES=${BASH_REMATCH[1]}
}

# Runs the command in $2.. and waits for the change it makes to be told: the counts in $1
# and no more, spoken as an announcement (Qt 6.8) or as a notification (before).
expect_told() {
    local counts=$1
    shift
    expect_spoken "(notification )?$counts\\.?" "$@"
}

# Where Am I reads the whole score, as the utterances heard so far tell it; Orca 48 names the
# role after it. $1 says after what, for the note.
expect_where_am_i() {
    note "Where Am I after $1"
    # What Orca said before the key, such as the field as its focus came back there, is no
    # answer.
    SPOKEN=$(utterances | wc -l)
    expect_spoken "targets = $TARGETS, hits = $HITS, misses = $MISSES( canvas)?\\." press_keys KP_Enter
}

# Each target that leaves lowers the count, one tick's drops told once, down to $1.
expect_drops_down_to() {
    until ((TARGETS == $1)); do
        expect_told 'targets = -?[0-9]+' a_target_leaves
    done
}

# Up to the utterance Orca made last for the test, every one that names a count is one the
# test waited for or, once after a menu command, the whole score: the field as Orca's focus
# comes back to it from the menu, which may come before the answer to Where Am I and be taken
# for it. No change was told twice, nor read out whole besides.
expect_nothing_else_told() {
    local -A heard=() sent=()
    local at text place=0 landing=0
    for at in "${HEARD_AT[@]}"; do
        heard[$at]=1
    done
    for at in "${MENU_AT[@]}"; do
        sent[$at]=1
    done
    while IFS= read -r text && ((++place <= SPOKEN)); do
        [[ -z ${sent[$((place - 1))]:-} ]] || landing=1
        [[ $text == *' = '* && -z ${heard[$place]:-} ]] || continue
        if ((landing)) && [[ $text =~ ^targets\ =\ -?[0-9]+,\ hits\ =\ [0-9]+,\ misses\ =\ [0-9]+( canvas)?\.$ ]]; then
            landing=0
            continue
        fi
        fail "Orca also said '$text' (utterance $place), which nothing asked for"
    done < <(utterances)
    note "nothing else told: ${#HEARD_AT[@]} utterances waited for, up to utterance $SPOKEN"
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
            expect_told "targets = $((TARGETS + 5))" menu_command click_menu_item 2
            continue
        fi
        expect_told "(targets = $((TARGETS - 1)), hits = 1|misses = $((MISSES + 1)))" \
            click_field $((left + 10 + ahead)) $((top + 5))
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
expect_spoken 'targets = 0, hits = 0, misses = 0 canvas\.' game_start "$PROGRAM"
# A command from the mouse; Orca 48 follows the menu bar's item as the mouse presses it.
expect_told 'targets = 5' menu_command click_menu_item 2
expect_where_am_i "pull from the mouse"
expect_told 'misses = 1' click_field 600 400
hit_a_target
# The other targets leave before the keys pull, so that Where Am I after the pulls and "new"
# answers before any target of theirs can leave, which takes 3.5 s at the least.
expect_drops_down_to 0
expect_told 'targets = 5' menu_command press_keys alt+p
expect_where_am_i "a first Alt+P"
# With a screen reader Qt hands the keys on late, and its menu bar may take the late release
# of the first Alt for a tap of Alt that walks its items.
expect_told 'targets = 10' menu_command press_keys alt+p
expect_where_am_i "a second Alt+P"
expect_told 'targets = 0, hits = 0, misses = 0' menu_command press_keys alt+n
expect_where_am_i "Alt+N"
expect_drops_down_to -10
# After ticks alone, Where Am I reads the latest score too.
expect_where_am_i "the last target left"
expect_nothing_else_told
[[ $(orca_focus) == canvas ]] || fail "Orca's focus is on the $(orca_focus)"
has_focus || fail "the game's window lost the input focus"
press_keys alt+F4
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
echo PASS
