#!/usr/bin/env bash
# A blind player's game with the Orca screen reader itself: the score is read when focus
# lands in the field and by Where Am I, and each change of it (pull, miss, hit, new and the
# targets that leave) is spoken while focus stays where the player left it. Orca speaks
# through speech-dispatcher and espeak-ng into a silent sound card, and its debug log shows
# every utterance as a "SPEECH OUTPUT:" line.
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

# Whether an utterance after the first $1 matches the extended expression $2; it goes
# into $SAID, with its time of day, and how many utterances came up to it into $SAID_AT.
SAID='' SAID_AT=0 SPOKEN=0
said_since() {
    local match
    match=$(grep -a 'SPEECH OUTPUT:' "$WORK/orca.log" | tail -n "+$(($1 + 1))" |
        grep -naE -m 1 "SPEECH OUTPUT: '$2'") || return 1
    SAID_AT=$(($1 + ${match%%:*}))
    SAID=${match#*:}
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
    local at=${SAID%% - *} text=${SAID#*SPEECH OUTPUT: \'}
    note "$(printf '%-28s' "$*:") '${text%%\'*}' after $(latency "$sent" "$at") ms"
}

# The role of what Orca takes for the focus, from its own log.
orca_focus() {
    grep -aoE 'EVENT MANAGER: locusOfFocus: \[[a-z ]+ \||Changing locusOfFocus from .* to \[[a-z ]+ \|' \
        "$WORK/orca.log" | tail -n 1 | sed -E 's/.*\[([a-z ]+) \|$/\1/'
}

orca_is_in_the_field() {
    [[ $(orca_focus) == canvas ]]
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
# empty field and counts a miss, which leaves $MISSES one higher. The press aims where the
# target will be, which a busy machine's slow shots put far ahead: a target whose press
# would land past the field's right edge, or on the bar along its bottom, is passed by, and
# where none is left another volley is pulled. A press lands within a tick or two of its aim
# on a quiet machine, and often not on a busy one, hence the many tries.
MISSES=0
hit_a_target() {
    local try targets left top ahead
    for ((try = 1; try <= 15; try++)); do
        take_shot
        targets=$(field_targets)
        # 100 px/s is 1 px for every 10 ms since the shot, plus a little for the press.
        ahead=$((($(now_ms) - SHOT_MS + 20) / 10))
        if ! read -r left top _ < <(awk -v ahead="$ahead" -v width="$FIELD_W" -v height="$FIELD_H" \
            '$1 > 100 && $1 + 10 + ahead < width - 40 && $2 > 60 && $2 < height - 40' <<<"$targets"); then
            expect_spoken 'notification targets = [0-9]+\.' click_menu_item 2
            continue
        fi
        expect_spoken "notification .*(hits = 1|misses = $((MISSES + 1)))\." \
            click_field $((left + 10 + ahead)) $((top + 5))
        [[ $SAID == *"misses = "* ]] || return 0
        MISSES=$((MISSES + 1))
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
expect_spoken 'notification targets = 5\.' click_menu_item 2
expect_spoken 'notification misses = 1\.' click_field 600 400
MISSES=1
hit_a_target
# The volley's other targets leave first, however long a busy machine took over the hit, so
# that exactly the five of the next volley fly on after "new"; each that leaves then counts
# the targets further down. "new" comes from the keyboard, and last: with a screen reader Qt
# holds keys for it and may take a late Alt release for a tap of Alt, which opens the menu
# bar's items; a click on the field would then only close them, and the Escape below does.
expect_spoken 'notification targets = 0\.' a_target_leaves
expect_spoken 'notification targets = 5\.' click_menu_item 2
expect_spoken 'notification targets = 0, hits = 0, misses = 0\.' press_keys alt+n
# Orca reads the notification when it comes to it, so a busy one can say a later count twice
# and skip one; the last is told.
until [[ $SAID == *"targets = -5."* ]]; do
    expect_spoken "notification targets = -[1-5]\\." a_target_leaves
done
# Escape leaves the menu bar's items, if it offers them, as a player does, and Orca follows
# the focus back into the field.
press_keys Escape
wait_until 20 orca_is_in_the_field || fail "Orca's focus stayed on the $(orca_focus)"
# Where Am I, from the field that holds the focus, reads the latest score.
expect_spoken 'targets = -5, hits = 0, misses = 0\.' press_keys KP_Enter
has_focus || fail "the game's window lost the input focus"
press_keys alt+F4
wait_game_exit
((GAME_EXIT == 0)) || fail "the game ended with $GAME_EXIT"
echo PASS
