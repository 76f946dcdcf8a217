#!/usr/bin/env bash
# A copy of QUORVEL.EXE whose first instruction jumps to the branch that an
# 8086, 80186 or 80286 takes, so that DOSBox, which is always a 386 or
# later, can show what such a processor gets.
#
#   make_old_processor_copy.sh QUORVEL.ELF QUORVEL.EXE OUT.EXE
set -euo pipefail
elf="$1" exe="$2" out="$3"
address() { echo $((16#$(nm "$elf" | awk -v name="$1" '$3 == name { print $1 }'))); }
entry=$(address quorvel_entry)
old=$(address realpc_old_processor)
header_size=32
displacement=$(( (old - (entry + 3)) & 0xFFFF ))
cp "$exe" "$out"
printf "$(printf '\\x%02x\\x%02x\\x%02x' 0xE9 $((displacement & 0xFF)) $((displacement >> 8)))" |
    dd of="$out" bs=1 seek=$((header_size + entry)) conv=notrunc status=none
