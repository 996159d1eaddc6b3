#!/usr/bin/env bash
# What a newcomer meets, checked in CI (as root on Debian 12):
#  1. `bash scripts/setup.sh run` without a display ends with exit 0 and names
#     an image file that exists;
#  2. the Debian package builds, depends on what quoralt-grab needs, installs
#     with apt-get, and its quoralt-grab captures a page.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "ci-newcomer: $*" >&2; exit 1; }
# The height of a JPEG file as djpeg decodes it.
JpegHeight() {
    djpeg -pnm -outfile "$work/decoded.ppm" "$1" || return 0
    head -c 40 "$work/decoded.ppm" | sed -n 2p | cut -d' ' -f2
}

# 1. The run command on a machine without a display (a named display that
#    cannot be opened counts as none).
(cd "$work" && DISPLAY=:93 timeout 3600 bash "$root/scripts/setup.sh" run) > "$work/run.log" 2>&1 ||
    { cat "$work/run.log"; fail "setup.sh run failed without a display"; }
cat "$work/run.log"
picture=$(sed -n 's/^Saved //p' "$work/run.log")
[ -n "$picture" ] && [ -s "$picture" ] || fail "setup.sh run named no image file"
height=$(JpegHeight "$picture")
[ "${height:-0}" -gt 1000 ] || fail "the welcome page is only ${height:-0} px high"
grep -q "quoralt-grab -o page.jpg" "$work/run.log" || fail "setup.sh run printed no quoralt-grab command"

# 2. The Debian package.
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQUORALT_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-package -j "$(nproc)"
(cd build-package && cpack -G DEB)
package=$(ls build-package/quoralt_1.21_*.deb)
dpkg-deb --info "$package"
depends=$(dpkg-deb --field "$package" Depends)
for needed in xvfb xauth fonts-dejavu-core libwebkit2gtk-4.1-0 libgtkmm-3.0-1v5 libjpeg62-turbo; do
    [[ ",$depends," == *[\ ,]"$needed"[\ ,\(]* ]] || fail "Depends lacks $needed: $depends"
done
contents=$(dpkg-deb --contents "$package")
for file in usr/bin/quoralt usr/bin/quoralt-grab usr/libexec/quoralt/quoralt-grab-worker usr/bin/quoralt-convert \
            usr/share/applications/quoralt.desktop usr/share/icons/hicolor/scalable/apps/quoralt.svg \
            usr/share/quoralt/welcome/index.html usr/share/man/man1/quoralt-grab.1 \
            usr/share/man/man1/quoralt-convert.1; do
    grep -q "\./$file\$" <<<"$contents" || fail "the package lacks $file"
done
(cd build-package && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "$package")")
/usr/bin/quoralt-grab --version
/usr/bin/quoralt-convert --version
/usr/bin/quoralt --version
# The installed tool, without a display, on a page served from 127.0.0.1.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory /usr/share/quoralt/welcome > "$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "${port:-}" ] || fail "the page server did not start"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quoralt-grab --max-wait 60 -o installed.jpg \
    "http://127.0.0.1:$port/index.html")
height=$(JpegHeight "$work/installed.jpg")
[ "${height:-0}" -gt 1000 ] || fail "the installed quoralt-grab wrote a page ${height:-0} px high"
echo "ci-newcomer: all good"
