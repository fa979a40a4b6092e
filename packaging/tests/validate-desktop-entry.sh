#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a single error, warning or hint.
set -euo pipefail
desktop_file=$1

report=$(desktop-file-validate "$desktop_file" 2>&1) || status=$?
if [[ -n "$report" || ${status:-0} -ne 0 ]]; then
    printf '%s\n' "$report" >&2
    echo "desktop-file-validate rejected $desktop_file" >&2
    exit 1
fi

# The launcher must start our program and find our icon, whatever else the validator allows.
grep -qx 'Exec=Project1' "$desktop_file" || { echo "Exec is not Project1" >&2; exit 1; }
id=$(basename "$desktop_file" .desktop)
grep -qx "Icon=$id" "$desktop_file" || { echo "Icon is not the theme name $id" >&2; exit 1; }
for category in Game ArcadeGame; do
    grep -Eq "^Categories=(.*;)?$category;" "$desktop_file" || { echo "Categories lacks $category" >&2; exit 1; }
done
