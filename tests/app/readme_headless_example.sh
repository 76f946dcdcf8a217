#!/usr/bin/env bash
# The README's headless example as a new user runs it: its drive folder does
# not exist yet and is made, and the script prints 1 and then 0.
#   readme_headless_example.sh PATH-TO-quorvel-pc
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/blank.script" <<'SCRIPT'
# QUORVEL blanks after a minute; a key gives the screen back.
type QUORVEL T1<Enter>
wait 61 s
field blanked
type <Space>
wait 1 s
field blanked
SCRIPT
output=$(cd "$work" && "$program" --clock "2026-01-05 09:00:00" --drive C="$work/pc" --script blank.script)
status=$?
[ "$status" = 0 ] || { echo "FAILED: exit code $status"; exit 1; }
[ "$output" = $'1\n0' ] || { echo "FAILED: printed \"$output\""; exit 1; }
[ -d "$work/pc" ] || { echo "FAILED: the drive folder was not made"; exit 1; }
echo "the README's headless example printed 1 and 0"
