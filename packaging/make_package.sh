#!/usr/bin/env bash
# Makes QUORVEL.ZIP, laid out as a FreeDOS package: APPINFO\QUORVEL.LSM,
# BIN\QUORVEL.EXE, DOC\QUORVEL\README.TXT, DOC\QUORVEL\LICENSE.TXT and the
# sources, SOURCE\QUORVEL\SOURCES.ZIP (made by make_sources.sh). The
# texts are written in code page 437 with CR LF line ends; the resident sizes
# in README.TXT are the real build's figures. Every file and folder carries
# the release date at noon UTC and the entries stand sorted, so every build
# gives the same bytes.
#
#   make_package.sh FIGURES.SH QUORVEL.ELF QUORVEL.EXE VERSION DATE SITE CONTACT LICENSE
#                   SOURCES.ZIP OUT.ZIP
set -euo pipefail
figures="$1" elf="$2" exe="$3" version="$4" date="$5" site="$6" contact="$7" licence="$8"
sources="$9" out="${10}"
here="$(cd "$(dirname "$0")" && pwd)"
export TZ=UTC LC_ALL=C

stage="$(mktemp -d "$(dirname "$out")/package.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

report="$("$figures" "$elf" "$exe")"
figure() { awk -v key="$1" 'index($0, key) == 1 { print $(NF - 1) }' <<<"$report"; }
exe_bytes="$(figure 'QUORVEL.EXE')"
memory_kept="$(figure 'kept resident, memory mode')"
disk_kept="$(figure 'kept resident, disk mode')"
start_bytes="$(figure 'memory needed to start')"
low_used="$(figure 'conventional used, no upper block')"
xms_kept="$(figure 'kept resident, XMS mode')"
vga_kept="$(figure 'with an EGA or VGA, memory mode')"
password_kept="$(figure 'with a password (W), memory mode')"
vga_disk_kept="$(figure 'with an EGA or VGA, disk mode')"
vga_xms_kept="$(figure 'with an EGA or VGA, XMS mode')"
if [ -z "$exe_bytes" ] || [ -z "$memory_kept" ] || [ -z "$disk_kept" ] || [ -z "$start_bytes" ] ||
    [ -z "$low_used" ] || [ -z "$xms_kept" ] || [ -z "$vga_kept" ] || [ -z "$vga_disk_kept" ] ||
    [ -z "$password_kept" ] || [ -z "$vga_xms_kept" ]; then
    echo "make_package.sh: the figures of the real build are not all there" >&2
    exit 1
fi

# A DOS text: the template's fields filled, code page 437, CR LF.
dos_text() {
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" -e "s/@EXE_BYTES@/$exe_bytes/g" \
        -e "s|@PRIMARY_SITE@|$site|g" -e "s|@CONTACT@|$contact|g" \
        -e "s/@MEMORY_KEPT@/$memory_kept/g" -e "s/@DISK_KEPT@/$disk_kept/g" \
        -e "s/@START_BYTES@/$start_bytes/g" -e "s/@LOW_USED@/$low_used/g" \
        -e "s/@XMS_KEPT@/$xms_kept/g" -e "s/@VGA_KEPT@/$vga_kept/g" \
        -e "s/@VGA_DISK_KEPT@/$vga_disk_kept/g" -e "s/@PASSWORD_KEPT@/$password_kept/g" \
        -e "s/@VGA_XMS_KEPT@/$vga_xms_kept/g" "$1" |
        iconv -f UTF-8 -t CP437 | sed -e 's/$/\r/' >"$2"
}

mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/QUORVEL" "$stage/SOURCE/QUORVEL"
dos_text "$here/QUORVEL.LSM.in" "$stage/APPINFO/QUORVEL.LSM"
dos_text "$here/README.TXT.in" "$stage/DOC/QUORVEL/README.TXT"
dos_text "$licence" "$stage/DOC/QUORVEL/LICENSE.TXT"
cp "$exe" "$stage/BIN/QUORVEL.EXE"
cp "$sources" "$stage/SOURCE/QUORVEL/SOURCES.ZIP"

cd "$stage"
# Folders and files, each folder before what it holds.
mapfile -t entries < <(find . -mindepth 1 -printf '%P\n' | sort)
find . -mindepth 1 -type f -exec chmod 0644 {} +
find . -mindepth 1 -type d -exec chmod 0755 {} +
touch -d "$date 12:00:00" "${entries[@]}"
# FreeDOS's package options: -9 (best Deflate) and -k (DOS names and
# attributes), with an entry for every folder (no -D); -X: no extra fields.
# The entries are named one by one in sorted order rather than walked with
# -r, whose order is the file system's and would differ from one build to
# the next.
zip -q -X -9 -k package.zip "${entries[@]}"
mv package.zip "$out"
