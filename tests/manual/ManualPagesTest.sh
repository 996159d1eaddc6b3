#!/usr/bin/env bash
# Every option a program's parser knows is in its --help text and in its manual page,
# and both manual pages render without a warning (groff -ww).
# Usage: ManualPagesTest.sh CHECKOUT QUORALT_GRAB QUORALT_CONVERT
set -uo pipefail
checkout=$1
failures=0

# check PROGRAM PARSER_SOURCE MANUAL_PAGE
check() {
    local program=$1 source=$2 manual=$3 help option escaped
    help=$("$program" --help)
    # The parser's options are the "--name" literals of its source ("--" alone ends them).
    for option in $(grep -oE '"--[a-z][a-z-]*"' "$source" | tr -d '"' | sort -u); do
        if ! grep -qF -- "$option" <<<"$help"; then
            echo "FAIL: $option is not in $(basename "$program") --help"
            failures=$((failures + 1))
        fi
        escaped=${option//-/\\-}
        if ! grep -qF -- "$escaped" "$manual"; then
            echo "FAIL: $option is not in $(basename "$manual")"
            failures=$((failures + 1))
        fi
    done
    local warnings
    warnings=$(groff -man -ww -z "$manual" 2>&1)
    if [ -n "$warnings" ]; then
        echo "FAIL: $(basename "$manual") renders with warnings: $warnings"
        failures=$((failures + 1))
    fi
}

check "$2" "$checkout/cli/grab/GrabOptions.cpp" "$checkout/data/man/quoralt-grab.1"
check "$3" "$checkout/cli/convert/ConvertOptions.cpp" "$checkout/data/man/quoralt-convert.1"
[ "$failures" -eq 0 ] && echo "manual pages: every option told, no warnings"
exit $((failures > 0))
