#!/usr/bin/env bash
# QUORVEL.EXE is the same on every build: the image tool writes the same
# layout again, and the same objects link to the same bytes.
#
#   same_bytes_every_build.sh IMAGE_TOOL LAYOUT_DIR RELINK_SCRIPT QUORVEL.EXE
set -euo pipefail
if [ -z "${4:-}" ] || [ ! -f "$4" ]; then
    echo "no QUORVEL.EXE in this build (no 16-bit compiler); skipping"
    exit 77
fi
tool="$1" layout="$2" relink="$3" exe="$4"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$tool" layout "$out/quorvel_image.S" "$out/layout.ld"
cmp "$out/quorvel_image.S" "$layout/quorvel_image.S"
cmp "$out/layout.ld" "$layout/layout.ld"
sh "$relink" "$out/link"
cmp "$out/link/QUORVEL.EXE" "$exe"
echo "the layout and QUORVEL.EXE came out byte for byte the same"
