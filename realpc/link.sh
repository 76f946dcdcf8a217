#!/usr/bin/env bash
# Links QUORVEL.EXE from its objects: the ELF with its map, the flat segment,
# and the EXE with its header.
#
#   link.sh IMAGE_TOOL LINKER_SCRIPT LAYOUT_DIR OUTPUT_DIR EXE OBJECT...
set -euo pipefail
tool="$1" script="$2" layout="$3" out="$4" exe="$5"
shift 5
mkdir -p "$out" "$(dirname "$exe")"
ld -m elf_i386 --gc-sections --no-warn-rwx-segments -L "$layout" -T "$script" \
    -Map "$out/quorvel.map" -o "$out/quorvel.elf" "$@"
objcopy -O binary "$out/quorvel.elf" "$out/quorvel.bin"
stack_start=$(nm "$out/quorvel.elf" | awk '$3 == "quorvel_stack_start" { print "0x" $1 }')
"$tool" exe "$out/quorvel.bin" "$stack_start" "$exe"
