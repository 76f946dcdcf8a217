#!/usr/bin/env bash
# QUORVEL.EXE starts in N bytes of free memory, its prefix included: what its
# MZ header asks of DOS, as realpc/figures.sh reads it.
#
#   starts_small.sh QUORVEL.ELF QUORVEL.EXE N
set -euo pipefail
if [ -z "${2:-}" ] || [ ! -f "$2" ]; then
    echo "no QUORVEL.EXE in this build (no 16-bit compiler); skipping"
    exit 77
fi
needed=$("$(dirname "$0")/../../realpc/figures.sh" "$1" "$2" | awk '/^memory needed to start/ { print $5 }')
echo "memory needed to start: $needed bytes, at most $3"
[ "$needed" -gt 0 ] && [ "$needed" -le "$3" ]
