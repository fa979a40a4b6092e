#!/usr/bin/env bash
# Builds the Debian package with CPack into a scratch directory and checks its control
# fields and contents: everything under /usr where the desktop looks for it, and the Qt
# libraries among its dependencies as dpkg-shlibdeps found them.
set -euo pipefail
build_dir=$1
id=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellisk-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# -B keeps CPack's staging tree and the package out of the build tree, so that the Debug
# and Release builds can be packed at the same time.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; exit 1; }
shopt -s nullglob
debs=("$scratch"/out/*.deb)
((${#debs[@]} == 1)) || { cat "$scratch/cpack.log" >&2; echo "expected one .deb, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}

fail() { echo "$(basename "$deb"): $*" >&2; exit 1; }
field() { dpkg-deb --field "$deb" "$1"; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[[ -n "$version" ]] || fail "no project version in $build_dir/CMakeCache.txt"
[[ "$(field Package)" == vellisk ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', the project is $version"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Section)" == games ]] || fail "Section is '$(field Section)'"
[[ -n "$(field Maintainer)" ]] || fail "has no Maintainer"
# The summary line, then the long text, which dpkg and apt show as it is wrapped.
mapfile -t description < <(field Description)
((${#description[@]} >= 2)) || fail "Description has no long text: ${description[*]}"
for line in "${description[@]}"; do
    ((${#line} <= 80)) || fail "Description line longer than 80 columns: $line"
    [[ "$line" != *'"'* ]] || fail "Description carries a stray quote: $line"
done

depends=$(field Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libqt6svg6; do
    [[ "$depends" =~ (^|,\ *)$library(\ |,|$) ]] || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#; s#/$##' >"$scratch/contents"
for path in \
    "/usr/bin/Project1" \
    "/usr/share/applications/$id.desktop" \
    "/usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "/usr/share/icons/hicolor/48x48/apps/$id.png" \
    "/usr/share/icons/hicolor/64x64/apps/$id.png" \
    "/usr/share/icons/hicolor/128x128/apps/$id.png" \
    "/usr/share/metainfo/$id.metainfo.xml" \
    "/usr/share/man/man6/Project1.6" \
    "/usr/share/doc/vellisk/copyright"; do
    grep -qxF "$path" "$scratch/contents" || { cat "$scratch/contents" >&2; fail "does not ship $path"; }
done
if grep -v -e '^$' -e '^/usr$' -e '^/usr/' "$scratch/contents" >&2; then
    fail "ships files outside /usr"
fi

# The packaged program must be the real, stripped executable, not a leftover of staging.
dpkg-deb --extract "$deb" "$scratch/root"
description=$(file --brief "$scratch/root/usr/bin/Project1")
[[ "$description" == ELF*executable* && "$description" == *", stripped"* ]] \
    || fail "usr/bin/Project1 is: $description"
