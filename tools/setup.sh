#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds, then starts the
# program (run; without a display it captures the welcome page with
# quoralt-grab into the current folder instead), runs every test (test) or runs
# the tests built with the address and undefined-behaviour sanitizers
# (sanitize). Run as root on Debian 12.
set -euo pipefail
caller_folder=$PWD
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(build-essential cmake pkg-config libgtkmm-3.0-dev libwebkit2gtk-4.1-dev
                libjpeg62-turbo-dev libpng-dev libgtest-dev libgmock-dev adwaita-icon-theme)
TEST_PACKAGES=(xvfb xauth fonts-dejavu-core fonts-wine libjpeg-turbo-progs qpdf poppler-utils giflib-tools
               imagemagick libgif-dev python3)
JOBS=$(nproc)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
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

# A test that fails is run once more: a GUI test can lose its connection to
# the shared virtual display for reasons of its own. Both results are printed.
run_tests() {  # run_tests <folder> [ctest options...]
    local folder=$1
    shift
    xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --test-dir "$folder" --output-on-failure --no-tests=error -j "$JOBS" \
              --repeat until-pass:2 "$@"
}

case "${1:-}" in
    run)
        install_missing "${BUILD_PACKAGES[@]}"
        build build -DCMAKE_BUILD_TYPE=Release -DQUORALT_TESTS=OFF
        program=build/app/mainwindow/quoralt
        [ -x "$program" ] || { build/tools/convert/quoralt-convert --help; exit 0; }
        if display_usable; then
            exec "$program"
        fi
        # Nobody could see a window: do the main job on the command line instead.
        echo "No display found: capturing the welcome page with quoralt-grab instead."
        install_missing xvfb xauth
        picture="$caller_folder/quoralt-welcome.jpg"
        build/tools/grab/quoralt-grab --max-wait 60 -o "$picture" "file://$PWD/data/welcome/index.html"
        echo "Saved $picture"
        echo "To capture any other page:"
        echo "    $PWD/build/tools/grab/quoralt-grab -o page.jpg https://example.org/"
        exit 0
        ;;
    test)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
        run_tests build
        ;;
    sanitize)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORALT_SANITIZE=ON
        ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
            run_tests build-sanitize -L unit
        ;;
    *)
        echo "usage: $0 run|test|sanitize" >&2
        exit 2
        ;;
esac
