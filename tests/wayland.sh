#!/usr/bin/env bash
# Checks by hand, under weston's headless back end, that the main window on
# Wayland without a tray can always be reached: Close minimises it (weston
# takes it off the screen) and a second start of the program brings it back.
#   tests/wayland.sh [BUILD-DIR]     default build/
# Builds the test program, runs it (it starts weston on a socket of its own)
# and keeps weston's screenshots of each step in BUILD-DIR/wayland-shots/ for
# a person to look at. Exits non-zero when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
sh_install_packages
dir=${1:-build}
sh_build "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
shots="$PWD/$dir/wayland-shots"
rm -rf "$shots" && mkdir -p "$shots"
status=0
SH_WAYLAND_SHOTS="$shots" "$dir/tests/tst_wayland" || status=$?
echo "screenshots: $shots ($(ls "$shots" | tr '\n' ' '))"
exit "$status"
