#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the game as its close button does: exit code 0, at once,
# and nothing said about it. Off screen, so that no display is needed.
set -euo pipefail

readonly program=$1
work=$(mktemp -d)
game=''
cleanup() {
    if [[ -n $game ]]; then
        kill -KILL "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source-path=SCRIPTDIR source=../support/waiting.sh
source "$(dirname "$0")/../support/waiting.sh"

# The game holds all three signals for itself once their bits (1 HUP, 2 INT, 15 TERM) are
# set in its blocked mask, from the start of its main on.
blocks_all() {
    local mask
    mask=$(awk '/^SigBlk:/ {print $2}' "/proc/$game/status" 2>/dev/null) || return 1
    (((0x$mask & 0x4003) == 0x4003))
}

gone() {
    local state
    state=$(ps -o stat= -p "$game") || return 0
    [[ $state == Z* ]]
}

check() {
    local signal=$1
    mkdir -m 700 "$work/runtime-$signal"
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime-$signal" \
        "$program" >"$work/out" 2>"$work/err" &
    game=$!
    wait_until 30 blocks_all || fail "$signal: the game never blocked the end signals: $(cat "$work/err")"
    kill -s "$signal" "$game"
    wait_until 10 gone || fail "$signal: the game did not end"
    local status=0
    wait "$game" || status=$?
    game=''
    ((status == 0)) || fail "$signal: exit status $status, wanted 0; stderr: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$signal: wrote to standard output: $(cat "$work/out")"
    echo "ok: $signal ends the game with exit code 0"
}

for signal in TERM INT HUP; do
    check "$signal"
done
echo PASS
