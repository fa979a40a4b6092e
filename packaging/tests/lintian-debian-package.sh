#!/usr/bin/env bash
# lintian, pedantic and with its informational tags, finds nothing in the Debian package.
# A maintainer configured without an address is the one exception: then the Maintainer
# field and the changelog's trailer, and nothing else, may lack it.
set -euo pipefail
deb_dir=$1

shopt -s nullglob
debs=("$deb_dir"/*.deb)
((${#debs[@]} == 1)) || { echo "expected one .deb in $deb_dir, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

maintainer=$(dpkg-deb --field "$deb" Maintainer)
allowed=()
if [[ "$maintainer" != *'<'*'>' ]]; then
    allowed=(malformed-contact bogus-mail-host-in-debian-changelog)
    echo "Maintainer '$maintainer' has no address: allowing only ${allowed[*]}"
fi

# lintian exits non-zero on errors; the tags it prints are what this test judges.
report=$(lintian --pedantic --display-info --fail-on none "$deb" 2>&1)
printf '%s\n' "$report"
unexpected=()
while read -r severity _ tag _; do
    [[ "$severity" =~ ^[EWIP]:$ ]] || continue
    [[ " ${allowed[*]} " == *" $tag "* ]] || unexpected+=("$tag")
done <<<"$report"
if ((${#unexpected[@]} > 0)); then
    lintian --pedantic --display-info --info --fail-on none "$deb" 2>&1 | grep '^N:' >&2 || true
    echo "lintian reports: ${unexpected[*]}" >&2
    exit 1
fi
# Each allowed tag must still be there, so that the allowance cannot outlive its reason.
for tag in "${allowed[@]}"; do
    grep -q "^E: [^ ]* $tag " <<<"$report" || { echo "lintian no longer reports $tag" >&2; exit 1; }
done
