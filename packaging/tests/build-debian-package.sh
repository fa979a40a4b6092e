#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack into a folder of its own, where the
# checks of the package find it.
set -euo pipefail
build_dir=$1
out_dir=$2

rm -rf "$out_dir"
mkdir -p "$out_dir"
# -B keeps CPack's staging tree and the package apart from the build tree's own files.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$out_dir" >"$out_dir/cpack.log" 2>&1 \
    || { cat "$out_dir/cpack.log" >&2; exit 1; }
shopt -s nullglob
debs=("$out_dir"/*.deb)
((${#debs[@]} == 1)) || { cat "$out_dir/cpack.log" >&2; echo "expected one .deb, found ${#debs[@]}" >&2; exit 1; }
echo "built ${debs[0]}"
