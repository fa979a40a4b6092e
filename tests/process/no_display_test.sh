#!/usr/bin/env bash
# Without a display, or without the platform plugin for it, the game must say so in one
# line and exit 1: no abort, no core dump, and the true reason.
set -euo pipefail

readonly program=$1 xcb_plugin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Qt takes its plugin folder from a qt.conf beside the program, so a copy of the game
# beside one that names a folder of our own sees only the platform plugins put there.
readonly bare="$work/bare" xcb_only="$work/xcb-only"
for folder in "$bare" "$xcb_only"; do
    mkdir -p "$folder/plugins/platforms"
    cp "$program" "$folder/"
    printf '[Paths]\nPlugins=%s\n' "$folder/plugins" >"$folder/qt.conf"
done
ln -s "$xcb_plugin" "$xcb_only/plugins/platforms/"
readonly game=${program##*/}

# Runs the copy of the game in $2 with the environment changes given and checks what
# it said and how it ended.
check() {
    local name=$1 copy=$2 expected=$3
    shift 3
    local status=0
    (cd "$work" && ulimit -c unlimited && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        XDG_RUNTIME_DIR="$work/runtime" "$@" "$copy" >"$work/out" 2>"$work/err") || status=$?
    ((status == 1)) || fail "$name: exit status $status, wanted 1; stderr: $(cat "$work/err")"
    [[ ! -s $work/out ]] || fail "$name: wrote to standard output: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    ((lines == 1)) || fail "$name: $lines lines on standard error, wanted one: $(cat "$work/err")"
    grep -qxF -- "$expected" "$work/err" || fail "$name: said '$(cat "$work/err")', wanted '$expected'"
    if compgen -G "$work/core*" >/dev/null; then
        fail "$name: left a core file"
    fi
    echo "ok: $name: $(cat "$work/err")"
}

check "no display at all" "$program" \
    "$game: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"
# Display names that no server answers on.
check "an X display that is not there" "$program" \
    "$game: cannot open the display \":9137\"" DISPLAY=:9137
check "a Wayland display that is not there" "$program" \
    "$game: cannot open the Wayland display \"vellisk-nowhere\"" WAYLAND_DISPLAY=vellisk-nowhere
check "a Wayland display that is not there, asked for" "$program" \
    "$game: cannot open the Wayland display \"vellisk-nowhere\"" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=vellisk-nowhere
# Missing plugins: the display may well be there, but the game cannot reach it without them.
check "Wayland asked for, no plugin for it" "$bare/$game" \
    "$game: the Qt platform plugin \"wayland\" is not installed (the package qt6-wayland brings it)" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-0
check "a Wayland session, only the X11 plugin" "$xcb_only/$game" \
    "$game: the Qt platform plugin \"wayland\" is not installed (the package qt6-wayland brings it)" \
    WAYLAND_DISPLAY=wayland-0
check "an X11 session, no plugin for it" "$bare/$game" \
    "$game: the Qt platform plugin \"xcb\" is not installed (the package libqt6gui6 brings it)" DISPLAY=:0
check "a platform that does not exist" "$program" \
    "$game: the Qt platform plugin \"vellisk-nowhere\" is not installed" QT_QPA_PLATFORM=vellisk-nowhere
# Without any display, a missing plugin is not the reason.
check "no display at all, no plugins" "$bare/$game" \
    "$game: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set"
echo PASS
