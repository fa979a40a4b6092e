#!/usr/bin/env bash
# Checks the control fields and contents of the Debian package that build-debian-package.sh
# made: Debian's places for the game and its documents, the Qt libraries among the
# dependencies as dpkg-shlibdeps found them, and a hardened, stripped program.
set -euo pipefail
build_dir=$1
id=$2
deb_dir=$3
# shellcheck source-path=SCRIPTDIR source=appstream-report.sh
source "$(dirname "$0")/appstream-report.sh"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellisk-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

shopt -s nullglob
debs=("$deb_dir"/*.deb)
((${#debs[@]} == 1)) || { echo "expected one .deb in $deb_dir, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

fail() { echo "$(basename "$deb"): $*" >&2; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }

version=$(cached CMAKE_PROJECT_VERSION)
[[ -n "$version" ]] || fail "no project version in $build_dir/CMakeCache.txt"
[[ "$(field Package)" == vellisk ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', the project is $version"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Section)" == games ]] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" == "$(cached VELLISK_PACKAGE_MAINTAINER)" ]] \
    || fail "Maintainer is '$(field Maintainer)', configured '$(cached VELLISK_PACKAGE_MAINTAINER)'"
# A home page only where one is configured: an empty field would be a link to nowhere.
[[ "$(field Homepage)" == "$(cached VELLISK_HOMEPAGE_URL)" ]] \
    || fail "Homepage is '$(field Homepage)', configured '$(cached VELLISK_HOMEPAGE_URL)'"
# The summary line, then the long text, which dpkg and apt show as it is wrapped.
mapfile -t description < <(field Description)
((${#description[@]} >= 2)) || fail "Description has no long text: ${description[*]}"
for line in "${description[@]}"; do
    ((${#line} <= 80)) || fail "Description line longer than 80 columns: $line"
    [[ "$line" != *'"'* ]] || fail "Description carries a stray quote: $line"
done

depends=$(field Depends)
# Debian 13's move to a 64-bit time_t renamed Qt Core's package to libqt6core6t64.
for library in libqt6widgets6 libqt6gui6 'libqt6core6(t64)?' libc6 libqt6svg6; do
    [[ "$depends" =~ (^|,\ *)$library(\ |,|$) ]] || fail "Depends lacks $library: $depends"
done
[[ "$(field Recommends)" =~ (^|,\ *)qt6-wayland(\ |,|$) ]] || fail "Recommends lacks qt6-wayland: $(field Recommends)"

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#; s#/$##' >"$scratch/contents"
for path in \
    "/usr/games/Project1" \
    "/usr/share/applications/$id.desktop" \
    "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$id.png" \
    "/usr/share/icons/hicolor/64x64/apps/$id.png" \
    "/usr/share/icons/hicolor/128x128/apps/$id.png" \
    "/usr/share/metainfo/$id.metainfo.xml" \
    "/usr/share/man/man6/Project1.6.gz" \
    "/usr/share/doc/vellisk/changelog.gz" \
    "/usr/share/doc/vellisk/copyright"; do
    grep -qxF "$path" "$scratch/contents" || { cat "$scratch/contents" >&2; fail "does not ship $path"; }
done
if grep -v -e '^$' -e '^/usr$' -e '^/usr/' "$scratch/contents" >&2; then
    fail "ships files outside /usr"
fi
# The source install's program belongs to bin/; the package has its own in games/.
! grep -q '^/usr/bin' "$scratch/contents" || fail "ships /usr/bin"

dpkg-deb --extract "$deb" "$scratch/root"
root=$scratch/root

# The desktop entry's Exec is found on the user's PATH, where Debian puts /usr/games.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/$id.desktop")
[[ -x "$root/usr/games/$exec_name" ]] || fail "Exec=$exec_name is not the program in /usr/games"

# lintian's AppStream check is overridden only for the metadata's missing home page: then no
# home page is configured, and the validator that lintian runs finds that and nothing else.
overrides=$root/usr/share/lintian/overrides/vellisk
if [[ -e "$overrides" ]]; then
    [[ -z "$(field Homepage)" ]] || fail "overrides lintian's AppStream check, yet has a Homepage"
    [[ "$(grep -v -e '^#' -e '^$' "$overrides")" == "vellisk: appstream-metadata-validation-failed" ]] \
        || fail "overrides more than lintian's AppStream check: $(cat "$overrides")"
    report=$(appstream_validate url-homepage-missing validate-tree --no-net "$root") \
        || fail "its metadata fails for more than the home page: $report"
    grep -q 'url-homepage-missing' <<<"$report" \
        || fail "overrides lintian's AppStream check, which the metadata passes: $report"
fi

# The packaged program must be the real, stripped executable, hardened as Debian links it.
program=$root/usr/games/Project1
kind=$(file --brief "$program")
[[ "$kind" == ELF*executable* && "$kind" == *", stripped"* ]] \
    || fail "usr/games/Project1 is: $kind"
sections=$(readelf --section-headers --wide "$program")
! grep -qE '\] \.comment ' <<<"$sections" || fail "usr/games/Project1 keeps its .comment section"
readelf --program-headers --wide "$program" | grep -q GNU_RELRO || fail "usr/games/Project1 has no RELRO segment"
readelf --dynamic --wide "$program" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' \
    || fail "usr/games/Project1 is not bound at load time (-z now)"

# The changelog is a Debian changelog whose latest entry is this version.
changelog_version=$(gunzip --stdout "$root/usr/share/doc/vellisk/changelog.gz" \
    | dpkg-parsechangelog --file - --show-field Version 2>"$scratch/parse.log") \
    || { cat "$scratch/parse.log" >&2; fail "changelog.gz is not a Debian changelog"; }
[[ "$changelog_version" == "$version" ]] || fail "the changelog's latest version is $changelog_version, not $version"

# The copyright file parses as the machine-readable format and licenses every file.
/usr/bin/python3 - "$root/usr/share/doc/vellisk/copyright" <<'PYTHON' || fail "copyright is not a machine-readable copyright file"
import sys
from debian.copyright import Copyright

with open(sys.argv[1], encoding="utf-8") as source:
    copyright = Copyright(source, strict=True)
files = copyright.find_files_paragraph("usr/games/Project1")
if files is None or not files.license.text.strip() or not files.copyright:
    sys.exit("no Files paragraph with a copyright and a licence text covers the program")
PYTHON
