#!/usr/bin/env bash
# Makes the README's picture of the main window, docs/quoralt-main-window.png:
# the program on a virtual display with the welcome page captured in the
# preview. Run after a build with tests (bash scripts/setup.sh test), or give
# the build folder: scripts/readme-screenshot.sh [BUILD] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/quoralt-main-window.png}
tool="$build/tests/mainwindow/mainwindow_screenshot"
if [ ! -x "$tool" ]; then
    cmake --build "$build" --target mainwindow_screenshot
fi
mkdir -p "$(dirname "$out")"
# A fresh settings folder, so the picture shows the defaults.
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
XDG_CONFIG_HOME=$settings XDG_DATA_HOME=$settings/data \
    timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" \
    "$tool" "$out" "file://$PWD/data/welcome/index.html"
echo "Wrote $out"
