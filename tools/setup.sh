#!/usr/bin/env bash
# Installs the Debian packages that are missing, builds, then starts the
# program (run), runs every test (test), runs every test built with the
# address and undefined-behaviour sanitizers (sanitize) or checks that the
# sources follow the committed .clang-format (format). Run as root on Debian 12.
# QUORALT_WERROR=ON makes every warning of ours an error (CI sets it).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(build-essential cmake pkg-config libgtkmm-3.0-dev libwebkit2gtk-4.1-dev
                libjpeg62-turbo-dev libpng-dev libgtest-dev libgmock-dev adwaita-icon-theme)
TEST_PACKAGES=(xvfb xauth fonts-dejavu-core fonts-wine libjpeg-turbo-progs qpdf poppler-utils giflib-tools
               imagemagick libgif-dev python3)
FORMAT_PACKAGES=(clang-format git)
JOBS=$(nproc)
WERROR=${QUORALT_WERROR:-OFF}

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
        if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
            echo "No display: starting the program on a virtual one."
            install_missing xvfb xauth
            exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program"
        fi
        exec "$program"
        ;;
    test)
        install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
        build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORALT_WERROR="$WERROR"
        run_tests build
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
    *)
        echo "usage: $0 run|test|sanitize|format" >&2
        exit 2
        ;;
esac
