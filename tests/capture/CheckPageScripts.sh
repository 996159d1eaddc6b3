#!/usr/bin/env bash
# Every page script built into the program (and the gallery's) parses as JavaScript (node --check), so a
# slip in one is found here and not in a page.
# Usage: CheckPageScripts.sh CHECKOUT
set -uo pipefail
failures=0
for script in "$1"/capture/*.js "$1"/data/gallery/*.js; do
    if ! node --check "$script"; then
        echo "FAIL: $script does not parse"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "page scripts: every one parses"
exit $((failures > 0))
