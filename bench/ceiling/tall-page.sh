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
echo "seconds: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
echo "peak memory above idle: $(((idle - lowest) / 1024)) MB"
# Probes by an independent decoder: the gradient's colour where the page has it.
pngtopnm "$work/tall.png" >"$work/tall.ppm"
python3 - "$work/tall.ppm" "$height" <<'PY'
import sys
path, page = sys.argv[1], int(sys.argv[2])
with open(path, 'rb') as f:
    assert f.readline().strip() == b'P6'
    width, rows = map(int, f.readline().split())
    f.readline()
    start = f.tell()
    print(f"picture: {width}x{rows}")
    worst = 0
    for y in (0, rows // 4, rows // 2, rows - 1):
        f.seek(start + (y * width + width // 2) * 3)
        red, green, blue = f.read(3)
        expected = 255 * (page - y) / page  # red falling to blue over the page's height
        worst = max(worst, abs(red - expected), abs(blue - (255 - expected)), green)
        print(f"row {y}: rgb {red},{green},{blue}, page's own red {expected:.1f}")
    print("probes", "match" if worst <= 2 else f"differ by {worst:.1f}")
PY
