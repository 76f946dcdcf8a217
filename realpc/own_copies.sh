#!/usr/bin/env bash
# Gives OBJECT its own copies of the inline routines the compiler kept out of
# line: their groups go and their weak symbols become local, so that the link
# neither takes them for another area nor gives the object another area's.
# For the save areas, whose code another mode lays over while the transient
# part still runs.
#
#   own_copies.sh OBJECT
set -euo pipefail
object="$1"
mapfile -t weak < <(nm --defined-only "$object" | awk '$2 == "W" || $2 == "V" { print "--localize-symbol=" $3 }')
objcopy --remove-section=.group "${weak[@]}" "$object"
