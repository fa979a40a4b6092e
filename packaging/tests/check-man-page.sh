#!/usr/bin/env bash
# The man page formats without a warning from groff or man, and its NAME line is one that
# mandb can index for whatis and apropos.
set -euo pipefail
page=$1

warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
if [[ -n "$warnings" ]]; then
    printf '%s\n' "$warnings" >&2
    echo "groff warns about $page" >&2
    exit 1
fi
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [[ -n "$warnings" ]]; then
    printf '%s\n' "$warnings" >&2
    echo "man warns about $page" >&2
    exit 1
fi

whatis=$(lexgrog "$page") || { echo "lexgrog cannot parse the NAME section of $page" >&2; exit 1; }
[[ "$whatis" == *'"Project1 - '* ]] || { echo "NAME does not describe Project1: $whatis" >&2; exit 1; }

grep -q '^\.TH PROJECT1 6 ' "$page" || { echo "$page is not titled PROJECT1 in section 6" >&2; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES; do
    grep -qx "\.SH \"\?$section\"\?" "$page" || { echo "$page lacks the section $section" >&2; exit 1; }
done
for variable in DISPLAY WAYLAND_DISPLAY QT_ENABLE_HIGHDPI_SCALING; do
    grep -qx "\.B $variable" "$page" || { echo "ENVIRONMENT does not describe $variable" >&2; exit 1; }
done
