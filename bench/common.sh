# Shared by the rows in bench/rows/: tool paths, the test picture and timing.
# Rows source it; bench/run.sh sets QUORALT_BUILD and BENCH_OUT.
: "${QUORALT_BUILD:?run the rows through bench/run.sh}"
: "${BENCH_OUT:?run the rows through bench/run.sh}"
CONVERT=$QUORALT_BUILD/cli/convert/quoralt-convert
BENCH_IMAGE=$QUORALT_BUILD/bench/image-helper/quoralt-bench-image
# BENCH_QUICK=1 (bench/quick.sh): one run of each row on its smallest input, so that a
# change that breaks a row shows at once; its figures are no goals.
QUICK=${BENCH_QUICK:-0}
if [ "$QUICK" = 1 ]; then
    RUNS=${BENCH_RUNS:-1}
else
    RUNS=${BENCH_RUNS:-3}
fi

# sized FULL QUICK: the full row's figure, or the quick mode's.
sized() { if [ "$QUICK" = 1 ]; then echo "$2"; else echo "$1"; fi; }
# The capture-like picture's height: a long page, or a short one in quick mode.
CAPTURE_HEIGHT=$(sized 20000 2000)

for tool in "$CONVERT" "$BENCH_IMAGE"; do
    [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

# The 1280 x CAPTURE_HEIGHT capture-like picture as PPM, made once per output folder.
capture_image() {
    local image=$BENCH_OUT/capture-1280x$CAPTURE_HEIGHT.ppm
    [ -s "$image" ] || "$BENCH_IMAGE" 1280 "$CAPTURE_HEIGHT" "$image"
    echo "$image"
}

# kind_image KIND WIDTH HEIGHT: a picture of one kind of page (page, text, photo or
# flat) as PPM, made once per output folder.
kind_image() {
    local image=$BENCH_OUT/$1-$2x$3.ppm
    [ -s "$image" ] || "$BENCH_IMAGE" --kind "$1" "$2" "$3" "$image"
    echo "$image"
}

# best_seconds COMMAND...: the fastest of RUNS runs, as "WALL CPU" in seconds
# (CPU = user + system time of the command and its children). The machine is
# shared, so the CPU figure is the steadier one; rows give ratios of both.
best_seconds() {
    local best_wall="" best_cpu="" line wall cpu
    local TIMEFORMAT="%R %U %S"
    for ((run = 0; run < RUNS; run++)); do
        line=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
        wall=${line%% *}
        cpu=$(awk -v u="$(echo "$line" | cut -d' ' -f2)" -v s="$(echo "$line" | cut -d' ' -f3)" \
              'BEGIN { printf "%.3f", u + s }')
        if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
            best_wall=$wall
        fi
        if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then
            best_cpu=$cpu
        fi
    done
    echo "$best_wall $best_cpu"
}

# compare NAME OURS PEER: "NAME wall Xs vs Ys (ratio R), cpu Xs vs Ys (ratio R)"
compare() {
    local ours_wall=${2% *} ours_cpu=${2#* } peer_wall=${3% *} peer_cpu=${3#* }
    echo "wall ${ours_wall}s vs ${peer_wall}s (ratio $(ratio "$ours_wall" "$peer_wall")), cpu ${ours_cpu}s vs ${peer_cpu}s (ratio $(ratio "$ours_cpu" "$peer_cpu"))"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

file_size() { stat -c %s "$1"; }
