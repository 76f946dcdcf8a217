#!/usr/bin/env bash
# Makes QUORVEL.ZIP, laid out as a FreeDOS package: APPINFO\QUORVEL.LSM,
# BIN\QUORVEL.EXE and DOC\QUORVEL\README.TXT. The texts are written in code
# page 437 with CR LF line ends; the resident sizes in README.TXT are the
# real build's figures. Every file carries the release date at noon UTC and
# the entries stand sorted, so every build gives the same bytes.
#
#   make_package.sh FIGURES.SH QUORVEL.ELF QUORVEL.EXE VERSION DATE OUT.ZIP
set -euo pipefail
figures="$1" elf="$2" exe="$3" version="$4" date="$5" out="$6"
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
if [ -z "$exe_bytes" ] || [ -z "$memory_kept" ] || [ -z "$disk_kept" ] || [ -z "$start_bytes" ] ||
    [ -z "$low_used" ] || [ -z "$xms_kept" ]; then
    echo "make_package.sh: the figures of the real build are not all there" >&2
    exit 1
fi

# A DOS text: the template's fields filled, code page 437, CR LF.
dos_text() {
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" -e "s/@EXE_BYTES@/$exe_bytes/g" \
        -e "s/@MEMORY_KEPT@/$memory_kept/g" -e "s/@DISK_KEPT@/$disk_kept/g" \
        -e "s/@START_BYTES@/$start_bytes/g" -e "s/@LOW_USED@/$low_used/g" \
        -e "s/@XMS_KEPT@/$xms_kept/g" "$1" |
        iconv -f UTF-8 -t CP437 | sed -e 's/$/\r/' >"$2"
}

mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/QUORVEL"
dos_text "$here/QUORVEL.LSM.in" "$stage/APPINFO/QUORVEL.LSM"
dos_text "$here/README.TXT.in" "$stage/DOC/QUORVEL/README.TXT"
cp "$exe" "$stage/BIN/QUORVEL.EXE"

cd "$stage"
mapfile -t entries < <(find . -type f -printf '%P\n' | sort)
chmod 0644 "${entries[@]}"
touch -d "$date 12:00:00" "${entries[@]}"
# -X: no extra fields (owner, times to the second), -D: no folder entries.
zip -q -X -D -9 package.zip "${entries[@]}"
mv package.zip "$out"
