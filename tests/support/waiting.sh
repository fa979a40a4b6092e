# shellcheck shell=bash
# Sourced by the shell tests: how they fail, speak and wait on a condition.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

note() {
    echo "-- $*"
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Runs "$@" until it succeeds or the seconds in $1 are over.
wait_until() {
    local seconds=$1
    shift
    local deadline=$(($(now_ms) + seconds * 1000))
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

# Runs "$@", a check that takes a picture of its own and leaves what it found wrong in
# $MISMATCH, up to $1 times until it passes. A picture taken while a frame was on its way
# to the screen passes at the next look; a wrong picture fails every time.
MISMATCH=''
agrees_within() {
    local looks=$1 look
    shift
    for ((look = 1; look <= looks; look++)); do
        MISMATCH=''
        "$@" && return 0
        note "look $look of $looks: $MISMATCH"
    done
    fail "$MISMATCH"
}
