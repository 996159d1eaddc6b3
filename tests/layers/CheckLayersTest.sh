#!/usr/bin/env bash
# scripts/check-layers.sh on small trees: each forbidden include is named with
# its file and line and fails the check; the allowed ones pass.
# Usage: CheckLayersTest.sh CHECK_SCRIPT CHECKOUT
set -uo pipefail
check=$1
checkout=$2
failures=0

# expect EXIT_CODE FILE INCLUDE_LINE: a tree holding only FILE with the line.
expect() {
    local expected=$1 file=$2 line=$3
    local tree output status=0
    tree=$(mktemp -d)
    mkdir -p "$tree"/{capture,output,writers,image,base,controls,app,cli} "$tree/$(dirname "$file")"
    printf '#pragma once\n\n%s\n' "$line" >"$tree/$file"
    output=$(bash "$check" "$tree" 2>&1) || status=$?
    rm -rf "$tree"
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $file with '$line' exits $status, not $expected: $output"
        failures=$((failures + 1))
    elif [ "$expected" -ne 0 ] && [[ "$output" != *"$file:3: includes "* ]]; then
        echo "FAIL: $file with '$line' is not named as $file:3: $output"
        failures=$((failures + 1))
    fi
}

# Forbidden: a library reaching up.
expect 1 capture/A.h '#include "app/mainwindow/MainWindow.h"'
expect 1 output/A.cpp '#include "cli/grab/GrabRun.h"'
expect 1 writers/pdf/A.cpp '  #  include "app/settings/Settings.h"'
expect 1 image/A.h '#include "controls/prompts/Prompts.h"'
expect 1 base/A.cpp '#include "controls/preview/PreviewView.h"'
expect 1 image/readers/A.cpp '#include <gtkmm/window.h>'
expect 1 writers/jpeg/A.h '#include <gtk/gtk.h>'
expect 1 base/A.h '#include <glibmm/ustring.h>'
expect 1 image/A.cpp '#include <gdk-pixbuf/gdk-pixbuf.h>'
expect 1 writers/A.cpp '#include <webkit2/webkit2.h>'
expect 1 output/A.h '#include "controls/preview/PreviewModel.h"'
expect 1 cli/grab/A.cpp '#include <webkit2/webkit2.h>'
expect 1 output/A.cpp '#include <webkit2/webkit2.h>'
expect 1 image/A.h '#include "writers/pdf/PdfObjects.h"'
expect 1 writers/png/A.cpp '#include "capture/WebBrowser.h"'
expect 1 capture/A.cpp '#include "output/CaptureSession.h"'
expect 1 output/A.cpp '#include "app/commands/SavePipeline.h"'
expect 1 controls/preview/A.h '#include "cli/grab/GrabOptions.h"'
expect 1 app/A.cpp '#include "cli/grab/GrabRun.h"'
expect 1 cli/grab/A.cpp '#include "app/settings/Settings.h"'
# Allowed: what each layer may use.
expect 0 cli/grab/A.cpp '#include "output/CaptureSession.h"'
expect 0 cli/grab/A.cpp '#include "controls/preview/PreviewModel.h"'
expect 0 app/A.cpp '#include "capture/WebBrowser.h"'
expect 0 writers/A.cpp '#include "image/RasterImage.h"'

expect 0 output/A.h '#include "base/Prompts.h"'
expect 0 capture/A.cpp '#include <webkit2/webkit2.h>'
expect 0 output/A.cpp '#include <glibmm/main.h>'
expect 0 app/A.cpp '#include <gtkmm/window.h>'
expect 0 image/A.h '#include "base/Error.h"'
expect 0 writers/A.h '// #include "app/mainwindow/MainWindow.h" would be wrong here'
expect 0 base/A.h '#include <string>'

# A WebKit call outside capture/ is named with its file and line.
tree=$(mktemp -d)
mkdir -p "$tree"/{capture,output,writers,image,base,cli/grab}
printf 'void F(WebKitWebView* view) {\n    webkit_web_view_stop_loading (view);\n}\n' >"$tree/cli/grab/A.cpp"
output=$(bash "$check" "$tree" 2>&1)
status=$?
rm -rf "$tree"
if [ "$status" -ne 1 ] || [[ "$output" != *"cli/grab/A.cpp:2: calls WebKit"* ]]; then
    echo "FAIL: a WebKit call in cli/ is not named: $status $output"
    failures=$((failures + 1))
fi

# The checkout itself keeps to the rules.
bash "$check" "$checkout" >/dev/null || { echo "FAIL: the checkout breaks a layer rule"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "check-layers: every case passed"
exit $((failures > 0))
