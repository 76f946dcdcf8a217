#!/usr/bin/env bash
# The resident code enters the password code's area at one routine only, the
# entry's check, which the wake calls only when a password is set: in a copy
# without one the area holds saved cells. (The link already refuses a call
# into the area from the seam and the save modes' code.)
#
#   password_code_entered_at_its_check.sh QUORVEL.ELF QUORVEL.EXE
set -euo pipefail
elf="$1"
if [ -z "${2:-}" ] || [ ! -f "$2" ]; then
    echo "no QUORVEL.EXE in this build (no 16-bit compiler); skipping"
    exit 77
fi
symbol() { nm "$elf" | awk -v name="$1" '$3 == name { print $1 }'; }
start=$((16#$(symbol QUORVEL_PASSWORD_CODE)))
end=$((16#$(symbol QUORVEL_SAVE_AREA)))
check=$((16#$(symbol _ZN7quorvel22password_entry_matchesEv)))

# Every branch, call and jump of the resident code with its target's address.
entries=0
while read -r from target; do
    at=$((16#$target))
    if [ "$at" -ge "$start" ] && [ "$at" -lt "$end" ]; then
        if [ "$at" -ne "$check" ]; then
            echo "the resident code at $from enters the password code at $target" >&2
            exit 1
        fi
        entries=$((entries + 1))
    fi
done < <(objdump -d -j .resident_code -M i8086 "$elf" |
    awk '$0 ~ /\t(call|jmp|j[a-z]+|loop[a-z]*)[lw]? +[0-9a-f]+ </ {
        for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9a-f]+$/ && $(i + 1) ~ /^</) print $1, $i }')
if [ "$entries" -eq 0 ]; then
    echo "no call of the password check found in the resident code" >&2
    exit 1
fi
echo "the resident code enters the password code only at its check ($entries call)"
