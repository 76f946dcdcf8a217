#!/usr/bin/env bash
# The resident code fits each of its areas with at least N bytes to spare.
#
#   fits_its_areas.sh QUORVEL.ELF QUORVEL.EXE N
set -euo pipefail
if [ -z "${2:-}" ] || [ ! -f "$2" ]; then
    echo "no QUORVEL.EXE in this build (no 16-bit compiler); skipping"
    exit 77
fi
exec "$(dirname "$0")/../../realpc/figures.sh" "$1" "$2" --check "$3"
