#!/usr/bin/env bash
# Keeps every layer above the ones it uses. The layers, lowest first: base, image,
# writers, capture, output, controls, and then app and cli side by side. A folder
# includes from its own layer and those below it, never from one above, and app and
# cli never from each other. Nothing in writers/, image/ or base/ includes a GTK,
# GLib or WebKit header, so those build and test without a display; capture/ alone
# talks to the browser, so nothing in cli/ or output/ includes WebKit or calls it.
# Prints each offending include or call as file:line and exits 1 when there is one. Checks the tree at ROOT (default: this checkout).
# Usage: check-layers.sh [ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
found=0

# forbid WHAT PATTERN FOLDER...: reports the includes of PATTERN in the folders' C++ files.
forbid() {
    local what=$1 pattern=$2
    shift 2
    local hits status=0
    local folders=()
    for folder in "$@"; do
        [ -d "$folder" ] && folders+=("$folder")
    done
    [ "${#folders[@]}" -gt 0 ] || return 0
    hits=$(grep -rnE --include='*.cpp' --include='*.h' "$include$pattern" "${folders[@]}") || status=$?
    if [ "$status" -gt 1 ]; then
        echo "check-layers: cannot read $*" >&2
        exit 2
    fi
    while IFS=: read -r file line text; do
        [ -n "$file" ] || continue
        echo "$file:$line: includes $what: $text"
        found=1
    done <<<"$hits"
}

# The matrix: each layer against every layer above it.
layers=(base image writers capture output controls)
for ((i = 0; i < ${#layers[@]}; ++i)); do
    above=("${layers[@]:i+1}" app cli)
    pattern=$(IFS='|'; echo "${above[*]}")
    forbid "a layer above ${layers[i]}/ ($pattern)" "[\"<]($pattern)/" "${layers[i]}"
done
forbid "the other front end (cli/)" '["<]cli/' app
forbid "the other front end (app/)" '["<]app/' cli
forbid "a GTK, GLib or WebKit header" '<(gtk|gdk|glib|webkit)' writers image base

forbid "a WebKit header" '<webkit' cli output

# The browser is capture/'s: the front ends and the session call no WebKit function.
calls=$(grep -rnE --include='*.cpp' --include='*.h' '\bwebkit_[a-z_]+[[:space:]]*\(' cli output) || true
while IFS=: read -r file line text; do
    [ -n "$file" ] || continue
    echo "$file:$line: calls WebKit (capture/ owns the browser): $text"
    found=1
done <<<"$calls"

if [ "$found" -eq 0 ]; then
    echo "Layers: no library includes from a layer above it"
fi
exit "$found"
