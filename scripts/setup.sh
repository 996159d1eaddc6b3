#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds, then starts the
# program (run; without a display it captures the welcome page with
# quoralt-grab into the current folder instead), runs every test (test), runs
# the benchmarks (bench) or each of them once on its smallest input, failing
# when one breaks (bench-quick), runs every test built with the address and
# undefined-behaviour sanitizers (sanitize), runs every libFuzzer target for
# SECONDS each (fuzz [SECONDS], default 60) or checks that the sources follow the
# committed .clang-format (format). Run as root on Debian 12.
# QUORALT_WERROR=ON makes every warning of ours an error (CI sets it).
set -euo pipefail
caller_folder=$PWD
cd "$(dirname "$0")/.."

# python3 and webext-ublock-origin-firefox: EasyList, converted into the ad-blocking list at build time
# (python3-hypothesis generates filter lists to test the converter with).
# bubblewrap: the page processes' sandbox (WebKit depends on it; the programs probe it themselves).
BUILD_PACKAGES=(build-essential cmake pkg-config libgtkmm-3.0-dev libwebkit2gtk-4.1-dev
                libjpeg62-turbo-dev libpng-dev libwebp-dev libgtest-dev libgmock-dev adwaita-icon-theme
                python3 webext-ublock-origin-firefox bubblewrap)
# jq reads qpdf's JSON of the PDF tests; pngcheck lists the PNG text chunks (ImageMagick 6 skips iTXt).
TEST_PACKAGES=(xvfb xauth groff-base fonts-dejavu-core fonts-wine libjpeg-turbo-progs qpdf poppler-utils giflib-tools
               imagemagick libgif-dev python3 netpbm openssl webp python3-hypothesis parallel jq pngcheck
               fonts-droid-fallback nodejs)
FUZZ_PACKAGES=(clang libclang-rt-14-dev python3-hypothesis)
FUZZ_TARGETS=(settings_store address_list png_reader ppm_reader bmp_reader header_template gif_writer pdf_writer
              cookie_file server_secrets file_name_template page_text hiding_table)
# Only the benchmarks compare against it; no test uses it.
BENCH_PACKAGES=(chromium)
FORMAT_PACKAGES=(clang-format git)
# Wanted for a file they ship, not for what they recommend (EasyList, not Firefox).
FILE_ONLY_PACKAGES=(webext-ublock-origin-firefox)
JOBS=$(nproc)
WERROR=${QUORALT_WERROR:-OFF}

install_missing() {
    local missing=() whole=() file_only=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        for package in "${missing[@]}"; do
            if [[ " ${FILE_ONLY_PACKAGES[*]} " == *" $package "* ]]; then
                file_only+=("$package")
            else
                whole+=("$package")
            fi
        done
        if ((${#whole[@]})); then
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${whole[@]}"
        fi
        if ((${#file_only[@]})); then
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${file_only[@]}"
        fi
    fi
}

# The batch bench's peer, capture-website-cli from npm at the version bench/peer pins;
# it runs Debian's chromium, so no browser of its own is fetched.
install_bench_peer() {
    [ -x bench/peer/node_modules/.bin/capture-website ] && return 0
    if ! command -v npm >/dev/null; then
        echo "npm (with Node.js 20 or later) is needed for the batch bench's peer; its row says so" >&2
        return 0
    fi
    (cd bench/peer && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund)
}

# Whether a window could be shown: a display that is named but cannot be
# opened counts as none.
display_usable() {
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        local socket=$WAYLAND_DISPLAY
        [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
        [ -S "$socket" ] && return 0
    fi
    [ -n "${DISPLAY:-}" ] || return 1
    install_missing x11-utils
    timeout 10 xdpyinfo >/dev/null 2>&1
}

build() {  # build <folder> [cmake options...]
    local folder=$1
    shift
    cmake -S . -B "$folder" "$@"
    cmake --build "$folder" -j "$JOBS"
}

# The virtual display must not reset when its last client leaves: a test program
# that starts during the reset cannot open the display (measured: 8 failed
# connections in 600 from two loops of xdpyinfo, none with -noreset).
# A test that fails is run once more, alone, and named: one that passes only then is
# still a fault to find, so the run ends by listing every test that needed the rerun.
run_tests() {  # run_tests <folder> [ctest options...]
    local folder=$1
    shift
    local display=(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset")
    if "${display[@]}" ctest --test-dir "$folder" --output-on-failure --no-tests=error -j "$JOBS" "$@"; then
        echo "Every test passed at its first run."
        return 0
    fi
    local failed="$folder/Testing/Temporary/LastTestsFailed.log"
    echo "Failed at the first run, run again:"
    sed 's/^[0-9]*:/    /' "$failed"
    local again=0
    "${display[@]}" ctest --test-dir "$folder" --output-on-failure --rerun-failed "$@" || again=$?
    if [ "$again" -eq 0 ]; then
        echo "RERUN NEEDED: the tests above passed only at their second run."
    fi
    return "$again"
}

case "${1:-}" in
    run)
        install_missing "${BUILD_PACKAGES[@]}"
        if [ -f build/CMakeCache.txt ]; then
            # A build folder that is there already (the tests' one, say) is used as it is
            # configured: configuring it again for a release would build everything anew.
            cmake --build build -j "$JOBS"
        else
            build build -DCMAKE_BUILD_TYPE=Release -DQUORALT_TESTS=OFF -DQUORALT_WERROR="$WERROR"
        fi
        program=build/app/mainwindow/quoralt
        [ -x "$program" ] || { build/cli/convert/quoralt-convert --help; exit 0; }
        if display_usable; then
            exec "$program"
        fi
        # Nobody could see a window: do the main job on the command line instead.
        echo "No display found: capturing the welcome page with quoralt-grab instead."
        install_missing xvfb xauth
        picture="$caller_folder/quoralt-welcome.jpg"
        build/cli/grab/quoralt-grab --max-wait 60 -o "$picture" "file://$PWD/data/welcome/index.html"
        echo "Saved $picture"
        echo "To capture any other page:"
        echo "    $PWD/build/cli/grab/quoralt-grab -o page.jpg https://example.org/"
        exit 0
        ;;
    test)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORALT_WERROR="$WERROR"
        run_tests build
        ;;
    bench)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
        install_bench_peer
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORALT_WERROR="$WERROR"
        bash bench/run.sh build
        ;;
    bench-quick)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
        install_bench_peer
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORALT_WERROR="$WERROR"
        bash bench/quick.sh build
        ;;
    sanitize)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORALT_SANITIZE=ON -DQUORALT_WERROR="$WERROR"
        # The GUI tests too: the program's own code runs sanitized, WebKit's processes do not.
        ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            run_tests build-sanitize
        ;;
    format)
        install_missing "${FORMAT_PACKAGES[@]}"
        git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
        echo "Formatting: every C++ file follows .clang-format"
        ;;
    fuzz)
        seconds=${2:-60}
        install_missing "${BUILD_PACKAGES[@]}" libgif-dev "${FUZZ_PACKAGES[@]}"
        targets=()
        for name in "${FUZZ_TARGETS[@]}"; do targets+=("fuzz_$name"); done
        CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQUORALT_FUZZ=ON -DQUORALT_TESTS=OFF >/dev/null
        cmake --build build-fuzz -j "$JOBS" --target "${targets[@]}" >/dev/null
        failed=0
        for name in "${FUZZ_TARGETS[@]}"; do
            work=build-fuzz/fuzz-runs/$name
            rm -rf "$work"
            mkdir -p "$work/corpus" "$work/crashes"
            cp fuzz/corpus/"$name"/* "$work/corpus/"
            # -fork with -ignore_crashes goes on after a crash, so every crash is counted.
            ASAN_OPTIONS=detect_leaks=0 build-fuzz/fuzz/fuzz_"$name" "$work/corpus" -fork=1 \
                -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 \
                -rss_limit_mb=2048 -artifact_prefix="$work/crashes/" >"$work/log" 2>&1 || true
            # The last status line of the fork mode: "#RUNS: ... oom/timeout/crash: O/T/C ...".
            runs=$(grep -o '^#[0-9]*' "$work/log" | tail -1 | tr -d '#')
            crashes=$(grep -o 'oom/timeout/crash: [0-9]*/[0-9]*/[0-9]*' "$work/log" | tail -1 | cut -d/ -f5)
            saved=$(find "$work/crashes" -name 'crash-*' | wc -l)
            crashes=$(( ${crashes:-0} > saved ? ${crashes:-0} : saved ))
            echo "fuzz $name: ${runs:-0} runs, $crashes crashes"
            if [ "$crashes" -gt 0 ]; then
                failed=1
                echo "  inputs in $work/crashes; keep each in fuzz/regressions/$name once fixed" >&2
            fi
        done
        # The EasyList converter is Python: generated lists through it for the same time.
        printf 'fuzz easylist_converter: '
        /usr/bin/python3 tests/adblock/EasyListConverterFuzz.py scripts/easylist-to-webkit.py --seconds "$seconds" ||
            failed=1
        exit "$failed"
        ;;
    *)
        echo "usage: $0 run|test|bench|bench-quick|sanitize|fuzz [SECONDS]|format" >&2
        exit 2
        ;;
esac
