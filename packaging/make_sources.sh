#!/usr/bin/env bash
# Makes SOURCES.ZIP, the sources QUORVEL.ZIP carries in SOURCE\QUORVEL\: the
# files of the source tree under quorvel-VERSION/, with their long names,
# enough to build QUORVEL.EXE and the package again. In a git checkout the
# files are the tracked ones, as they stand in the tree; in a tree without
# git (one unpacked from SOURCES.ZIP) every file but the build trees and
# what git would ignore. Every entry carries the release date at noon UTC
# and the mode git knows (0755 for a program, 0644 for the rest), and the
# entries stand sorted, so every build gives the same bytes.
#
#   make_sources.sh --list SOURCE_DIR           the files, one a line
#   make_sources.sh SOURCE_DIR VERSION DATE OUT.ZIP
set -euo pipefail
export TZ=UTC LC_ALL=C

# The source tree's files, relative to it, sorted.
list_sources() {
    local source="$1"
    if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source" && pwd -P)" ]; then
        # Tracked files deleted in the tree are not part of what builds.
        git -C "$source" ls-files -z | while IFS= read -r -d '' name; do
            [ -f "$source/$name" ] && printf '%s\n' "$name"
        done
    else
        # The patterns of .gitignore: build trees, caches, npm's folders.
        (cd "$source" && find . \( -path ./.git -o -path ./build -o -path './build-*' \
            -o -path ./.cache -o -name node_modules \) -prune -o \
            -type f ! -name compile_commands.json -printf '%P\n')
    fi | sort
}

if [ "${1:-}" = "--list" ]; then
    list_sources "$2"
    exit 0
fi
source="$1" version="$2" date="$3" out="$4"

stage="$(mktemp -d "$(dirname "$out")/sources.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
top="quorvel-$version"
mkdir "$stage/$top"
while IFS= read -r name; do
    mkdir -p "$stage/$top/$(dirname "$name")"
    cp "$source/$name" "$stage/$top/$name"
    if [ -x "$source/$name" ]; then mode=0755; else mode=0644; fi
    chmod "$mode" "$stage/$top/$name"
done < <(list_sources "$source")

cd "$stage"
find . -mindepth 1 -type d -exec chmod 0755 {} +
mapfile -t entries < <(find . -mindepth 1 -printf '%P\n' | sort)
touch -d "$date 12:00:00" "${entries[@]}"
# Best Deflate, no extra fields (-X: no owners, no extra times); the long
# names and the modes stay, for building on the PC that builds QUORVEL.EXE.
zip -q -X -9 sources.zip "${entries[@]}"
mv sources.zip "$out"
