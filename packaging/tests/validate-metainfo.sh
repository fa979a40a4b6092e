#!/usr/bin/env bash
# The AppStream metainfo passes appstreamcli offline, names the desktop file and binary that
# the package ships, and names a home page and a screenshot exactly when it was given them.
set -euo pipefail
metainfo=$1
homepage=$2
screenshot=$3
id=$(basename "$metainfo" .metainfo.xml)
# shellcheck source-path=SCRIPTDIR source=appstream-report.sh
source "$(dirname "$0")/appstream-report.sh"

# Offline, appstreamcli cannot fetch the screenshot, but it still rejects URLs that are not
# web URLs. AppStream 1.0.2 and later warn of a missing home page: without one configured,
# that is the one finding allowed.
allowed=""
[[ -n "$homepage" ]] || allowed=url-homepage-missing
appstream_validate "$allowed" validate --no-net --explain "$metainfo"

fail() { echo "$metainfo: $*" >&2; exit 1; }
grep -q "<id>$id</id>" "$metainfo" || fail "component id is not $id, the file's own name"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "launchable is not $id.desktop"
grep -q '<binary>Project1</binary>' "$metainfo" || fail "does not provide the binary Project1"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "has no OARS 1.1 content rating"
# Whichever form of the developer's name the file has, the validator judged it above.
grep -qE '<(developer_name|name)>The Vellisk developers</' "$metainfo" || fail "names no developer"
if grep -n '@[A-Za-z_]*@' "$metainfo" >&2; then
    fail "has placeholders that configure_file left unreplaced"
fi

# Where nothing is published, no link: the entries come only from what was configured.
unescape() { sed 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g'; }
urls=$(sed -n 's#.*<url type="homepage">\(.*\)</url>.*#\1#p' "$metainfo" | unescape)
[[ "$urls" == "$homepage" ]] || fail "names the home page '$urls', configured '$homepage'"
images=$(sed -n 's#.*<image>\(.*\)</image>.*#\1#p' "$metainfo" | unescape)
[[ "$images" == "$screenshot" ]] || fail "names the screenshot '$images', configured '$screenshot'"
if [[ -z "$screenshot" ]] && grep -q '<screenshots>' "$metainfo"; then
    fail "has a screenshots block without a screenshot"
fi
