#!/usr/bin/env bash
# Without a display the game must say so in one line and exit 1: no abort, no core dump.
set -euo pipefail

readonly program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the game with the environment changes given and checks what it said and how it ended.
check() {
    local name=$1 expected=$2
    shift 2
    local status=0
    (cd "$work" && ulimit -c unlimited && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" \
        "$program" >"$work/out" 2>"$work/err") || status=$?
    ((status == 1)) || fail "$name: exit status $status, wanted 1; stderr: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$name: wrote to standard output: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    ((lines == 1)) || fail "$name: $lines lines on standard error, wanted one: $(cat "$work/err")"
    grep -qF -- "$expected" "$work/err" || fail "$name: said '$(cat "$work/err")', wanted '$expected'"
    if compgen -G "$work/core*" >/dev/null; then
        fail "$name: left a core file"
    fi
    echo "ok: $name: $(cat "$work/err")"
}

check "no display at all" "neither DISPLAY nor WAYLAND_DISPLAY is set"
# A display number that no server answers on.
check "a display that is not there" "cannot open the display \":9137\"" DISPLAY=:9137
