#!/usr/bin/env bash
# The real build's figures: the size of QUORVEL.EXE, the memory DOS must give
# it to start (the prefix, the load module and the minimum its MZ header asks
# for beyond it), the bytes kept resident in memory mode (the default R, 8000
# cells, whose cells lie over the password code), the same with a password
# (W, which keeps that code), the same with an EGA or VGA, whose keep (the
# video state and the font plane) lies at the end of an area with room
# beside the text screen (as the default's), in disk mode, the same with an
# EGA or VGA, whose keep lies from the paragraph behind the disk save code,
# in XMS mode (whose block holds the font plane), the same with an EGA or
# VGA, whose video state is kept behind the area, the conventional memory a
# default install takes
# without a free upper memory block, and the resident code against the room
# of its areas. With --check N it fails when any area has less than N bytes
# to spare.
#
#   figures.sh QUORVEL.ELF QUORVEL.EXE [--check N]
set -euo pipefail
elf="$1"
exe="$2"
minimum="${4:-0}"
[ "${3:-}" = "--check" ] || minimum=0

declare -A at
while read -r value _ name; do
    at[$name]=$((16#$value))
done < <(nm "$elf")

prefix=256
kept_beyond=16
default_save_words=8000
video_state_keep=1088
plane_keep=$((video_state_keep + 4096))
switched_text_bytes=$((2 * 80 * (30 + 24)))
disk_area=$((at[QUORVEL_DISK_AREA_END] - at[QUORVEL_SAVE_AREA]))
# The record with all its code, as disk mode, SX and a password keep it; in
# memory mode without a password the cells start at the password code.
block_and_code=${at[QUORVEL_SAVE_AREA]}
block_without_password=${at[QUORVEL_PASSWORD_CODE]}
memory_kept=$((prefix + block_without_password + 2 * default_save_words + kept_beyond))

# The MZ header's words: bytes in the last page, pages, header paragraphs and
# the minimum of extra paragraphs.
read -r last_page pages header_paragraphs minimum_extra < <(
    od -An -tu2 -j2 -N10 "$exe" | awk '{ print $1, $2, $4, $5 }')
load_module=$((pages * 512 - (last_page == 0 ? 0 : 512 - last_page) - header_paragraphs * 16))
printf 'QUORVEL.EXE                      %6d bytes\n' "$(stat -c %s "$exe")"
printf 'memory needed to start           %6d bytes\n' \
    $((prefix + load_module + minimum_extra * 16))
printf 'kept resident, memory mode (R16)  %6d bytes\n' "$memory_kept"
printf 'with a password (W), memory mode %6d bytes\n' \
    $((prefix + block_and_code + 2 * default_save_words + kept_beyond))
printf 'kept resident, disk mode (SD)     %6d bytes\n' \
    $((prefix + block_and_code + disk_area + kept_beyond))
with_plane_keep() {
    echo $((prefix + ($1 + 15) / 16 * 16 + plane_keep + kept_beyond))
}
vga_memory_kept="$memory_kept"
if [ $((2 * default_save_words)) -lt $((switched_text_bytes + plane_keep + 15)) ]; then
    vga_memory_kept="$(with_plane_keep $((block_without_password + 2 * default_save_words)))"
fi
printf 'with an EGA or VGA, memory mode  %6d bytes\n' "$vga_memory_kept"
printf 'with an EGA or VGA, disk mode    %6d bytes\n' \
    "$(with_plane_keep $((block_and_code + disk_area)))"
xms_area=$((at[QUORVEL_XMS_AREA_END] - at[QUORVEL_SAVE_AREA]))
printf 'kept resident, XMS mode (SX)      %6d bytes\n' \
    $((prefix + block_and_code + xms_area + kept_beyond))
printf 'with an EGA or VGA, XMS mode     %6d bytes\n' \
    $((prefix + (block_and_code + xms_area + 15) / 16 * 16 + video_state_keep + kept_beyond))
# Without a free upper memory block a default install keeps its block in
# conventional memory: whole paragraphs and the block's own header (with one
# it takes none there).
printf 'conventional used, no upper block %6d bytes\n' $(((memory_kept + 15) / 16 * 16 + 16))
printf '%-32s %6s %6s %6s\n' "area" "used" "room" "spare"

short=0
area() {
    local name="$1" start="$2" end="$3" limit="$4"
    local used=$((end - start)) room=$((limit - start))
    printf '%-32s %6d %6d %6d\n' "$name" "$used" "$room" $((room - used))
    if [ $((room - used)) -lt "$minimum" ]; then
        echo "  $name has less than $minimum bytes to spare" >&2
        short=1
    fi
}
area "entry stubs and seam" "${at[QUORVEL_RESIDENT_CODE]}" "${at[quorvel_entry_and_seam_end]}" \
    "${at[QUORVEL_SECOND_SECTION]}"
area "resident code" "${at[QUORVEL_RESIDENT_CODE_AFTER]}" "${at[quorvel_resident_code_end]}" \
    "${at[QUORVEL_PASSWORD_CODE]}"
area "password code (with W)" "${at[QUORVEL_PASSWORD_CODE]}" "${at[quorvel_password_code_end]}" \
    "${at[QUORVEL_SAVE_AREA]}"
area "disk save code (disk mode)" "${at[QUORVEL_SAVE_AREA]}" "${at[quorvel_disk_code_end]}" \
    "${at[QUORVEL_DISK_MESSAGES]}"
area "XMS save code (SX mode)" "${at[QUORVEL_SAVE_AREA]}" "${at[quorvel_xms_code_end]}" \
    "${at[QUORVEL_XMS_MOVE]}"
exit "$short"
