#!/bin/bash
# Captures a 3,000,000 px page (one gradient div) with quoralt-grab to PNG and
# reports the time, the peak memory taken from the whole machine (MemAvailable
# at idle minus its lowest value during the run), the picture's size and the line.
# Usage: bench/ceiling/tall-page.sh BUILD_DIR [HEIGHT]
set -euo pipefail
build=${1:?build folder}
height=${2:-3000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '<!doctype html><html><body style="margin:0"><div style="height:%spx;background:linear-gradient(#ff0000,#0000ff)"></div></body></html>\n' \
    "$height" >"$work/tall.html"
available() { awk '/^MemAvailable:/ { print $2 }' /proc/meminfo; }
idle=$(available)
lowest=$idle
start=$(date +%s.%N)
"$build/cli/grab/quoralt-grab" --max-wait 120 -o "$work/tall.png" "$work/tall.html" 2>"$work/line" &
grab=$!
while kill -0 "$grab" 2>/dev/null; do
    now=$(available)
    ((now < lowest)) && lowest=$now
    sleep 0.2
done
status=0
wait "$grab" || status=$?
end=$(date +%s.%N)
echo "exit status: $status"
echo "line: $(cat "$work/line")"
echo "seconds: $(echo "$end - $start" | bc)"
echo "peak memory above idle: $(((idle - lowest) / 1024)) MB"
pngtopnm "$work/tall.png" | head -c 20 | head -2 | tail -1 | sed 's/^/picture (PNM size): /'
