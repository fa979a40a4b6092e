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
