#!/usr/bin/env bash
# The AppStream metainfo passes appstreamcli offline, and names the desktop file and binary
# that the package ships.
set -euo pipefail
metainfo=$1
id=$(basename "$metainfo" .metainfo.xml)

# Offline, appstreamcli cannot fetch the screenshot, but it still rejects URLs that are not
# web URLs, and it fails on errors and warnings alike.
appstreamcli validate --no-net --explain "$metainfo"

fail() { echo "$metainfo: $*" >&2; exit 1; }
grep -q "<id>$id</id>" "$metainfo" || fail "component id is not $id, the file's own name"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "launchable is not $id.desktop"
grep -q '<binary>Project1</binary>' "$metainfo" || fail "does not provide the binary Project1"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "has no OARS 1.1 content rating"
if grep -n '@[A-Za-z_]*@' "$metainfo" >&2; then
    fail "has placeholders that configure_file left unreplaced"
fi
