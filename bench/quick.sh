#!/usr/bin/env bash
# Every benchmark row in quick mode (BENCH_QUICK=1: one run on its smallest input),
# so that a change that breaks a row fails at once instead of weeks later. Fails when
# a row ends with an error or prints no ratio; a row whose peer is not installed says
# it is skipped and passes. Quick figures are no goals: bench/run.sh gives those.
# Usage: bash bench/quick.sh [build folder, default build]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export QUORALT_BUILD=$(cd "${1:-$here/../build}" && pwd)
export BENCH_OUT=${BENCH_OUT:-$(mktemp -d)}
export BENCH_QUICK=1 BENCH_RUNS=1
# A row that hangs is as broken as one that crashes.
ROW_LIMIT=600
failed=()
started=$SECONDS
for row in "$here"/rows/*; do
    [ -x "$row" ] || continue
    name=$(basename "$row")
    row_start=$SECONDS
    output=$(timeout "$ROW_LIMIT" "$row" 2>&1)
    status=$?
    echo "== $name ($((SECONDS - row_start)) s)"
    [ -z "$output" ] || echo "$output"
    if ((status != 0)); then
        failed+=("$name (ended with status $status)")
    elif ! grep -qE "ratio [0-9]|: skipped: " <<<"$output"; then
        failed+=("$name (printed no ratio)")
    fi
done
echo "Quick benchmarks: $((SECONDS - started)) s"
if ((${#failed[@]})); then
    printf 'Broken row: %s\n' "${failed[@]}" >&2
    exit 1
fi
