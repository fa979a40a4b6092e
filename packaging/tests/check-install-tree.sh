#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under an unusual prefix and checks that every
# file lands where the desktop looks for it, under the prefix and nowhere else, and that
# the launcher, icon and metainfo in the tree refer to each other.
set -euo pipefail
build_dir=$1
id=$2
homepage=$3
# shellcheck source-path=SCRIPTDIR source=appstream-report.sh
source "$(dirname "$0")/appstream-report.sh"
prefix=/opt/vellisk-install-check

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellisk-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"

DESTDIR="$root" cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.log" \
    || { cat "$scratch/install.log" >&2; exit 1; }
tree="$root$prefix"

fail() { echo "install tree: $*" >&2; (cd "$root" && find . -type f | sort) >&2; exit 1; }

# An absolute DESTINATION would put files outside the prefix and break relocated installs.
outside=$(cd "$root" && find . -type f ! -path ".$prefix/*")
[[ -z "$outside" ]] || fail "files outside the prefix: $outside"

for file in \
    "bin/Project1" \
    "share/applications/$id.desktop" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    "share/metainfo/$id.metainfo.xml" \
    "share/man/man6/Project1.6.gz" \
    "share/doc/vellisk/copyright" \
    "share/doc/vellisk/changelog.gz"; do
    [[ -f "$tree/$file" ]] || fail "missing $file"
done
# The Debian package's program in games/ is not part of an install from source.
[[ ! -e "$tree/games" ]] || fail "installs games/, the Debian package's place of the program"
gunzip --test "$tree/share/man/man6/Project1.6.gz" || fail "the man page is not gzip data"
[[ -x "$tree/bin/Project1" ]] || fail "bin/Project1 is not executable"
file --brief "$tree/bin/Project1" | grep -q '^ELF' || fail "bin/Project1 is not an ELF program"

for size in 48 64 128; do
    png="$tree/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [[ -f "$png" ]] || fail "missing the ${size}x${size} icon"
    file --brief "$png" | grep -q "^PNG image data, $size x $size," \
        || fail "the ${size}x${size} icon is $(file --brief "$png")"
done

# What the launcher names must be in the tree: the program on PATH and the icon in the theme.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$tree/share/applications/$id.desktop")
icon_name=$(sed -n 's/^Icon=//p' "$tree/share/applications/$id.desktop")
[[ -x "$tree/bin/$exec_name" ]] || fail "Exec=$exec_name is not an installed program"
[[ -f "$tree/share/icons/hicolor/scalable/apps/$icon_name.svg" ]] || fail "Icon=$icon_name is not in the theme"

# validate-tree checks the metainfo against the desktop file and icons it finds beside it;
# a home page may be missing only where none is configured.
allowed=""
[[ -n "$homepage" ]] || allowed=url-homepage-missing
appstream_validate "$allowed" validate-tree --no-net "$tree"
