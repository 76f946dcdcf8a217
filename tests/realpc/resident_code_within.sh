#!/usr/bin/env bash
# The resident code, as realpc/figures.sh counts it (the handlers' logic and
# every routine it calls, behind the block's second section), is at most N
# bytes: a change that grows it past the figure fails here, whatever room its
# area still has.
#
#   resident_code_within.sh QUORVEL.ELF QUORVEL.EXE N
set -euo pipefail
if [ -z "${2:-}" ] || [ ! -f "$2" ]; then
    echo "no QUORVEL.EXE in this build (no 16-bit compiler); skipping"
    exit 77
fi
used=$("$(dirname "$0")/../../realpc/figures.sh" "$1" "$2" | awk '/^resident code / { print $3 }')
echo "resident code: $used bytes, at most $3"
[ "$used" -gt 0 ] && [ "$used" -le "$3" ]
