#!/usr/bin/env bash
# Runs page_test.mjs, or skips (77) where node, Chromium or the built page is
# missing. Chromium is the one on PATH or QUORVEL_CHROMIUM.
#
#   run_page_test.sh SITE WORK
set -euo pipefail
site="$1" work="$2"
chromium="${QUORVEL_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}"
for need in node "$chromium"; do
    if [ -z "$need" ] || ! command -v "$need" >/dev/null; then
        echo "skipped: no ${need:-chromium} here"
        exit 77
    fi
done
if [ ! -e "$site/index.html" ]; then
    echo "skipped: the web page is not built (node, npm and its npm packages at configure time)"
    exit 77
fi
exec node "$(dirname "$0")/page_test.mjs" "$site" "$work" "$(command -v "$chromium")"
