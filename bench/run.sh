#!/usr/bin/env bash
# Runs every benchmark row in bench/rows/ in one run and prints its ratios.
# Each row is a script that prints one or more lines of results.
# Usage: bash bench/run.sh [build folder, default build]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QUORALT_BUILD=$(cd "${1:-$here/../build}" && pwd)
export BENCH_OUT=${BENCH_OUT:-$here/out}
mkdir -p "$BENCH_OUT"
for row in "$here"/rows/*; do
    [ -x "$row" ] || continue
    echo "== $(basename "$row")"
    "$row" || echo "(row failed: $(basename "$row"))"
done
