#!/usr/bin/env bash
# Checks by hand that a D-Bus tray (a StatusNotifier host, as GNOME's
# AppIndicator extension and KDE have) that starts after the program still
# gets the program's icon, and gets it again when it goes and comes back.
#   tests/late-tray.sh [BUILD-DIR]     default build/
# On a session bus of its own (dbus-run-session) and an X server without a
# tray (Xvfb): the program starts, a stand-in watcher takes the host's name
# three seconds later, and the icon must register with it within ten. Prints
# each step; exits non-zero when the icon did not come.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
sh_install_packages
dir=$PWD/${1:-build}
sh_build "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ "${SH_LATE_TRAY_INNER:-}" != 1 ]; then
  exec env SH_LATE_TRAY_INNER=1 dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
mkdir "$work/home" && touch "$work/home/.welcomed"
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" XDG_RUNTIME_DIR="$work/runtime" SONGHOUND_HOME="$work/home"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY XDG_CURRENT_DESKTOP
echo "X server $DISPLAY without a tray; session bus $DBUS_SESSION_BUS_ADDRESS"
"$dir/src/app/songhound" 2>/dev/null &
app=$!
echo "songhound started (pid $app); no tray yet"
sleep 3
for round in "host starts late" "host restarted"; do
  coproc WATCHER { exec "$dir/tests/fakewatcher" 20; }
  read -r -t 10 line <&"${WATCHER[0]}" && echo "watcher: $line"
  if read -r -t 10 line <&"${WATCHER[0]}" && [[ $line == item* ]]; then
    echo "$round: icon registered with the host ($line)"
  else
    echo "$round: FAILED, no icon came to the host"
    exit 1
  fi
  kill "$WATCHER_PID"; wait "$WATCHER_PID" 2>/dev/null || true
done
kill -0 "$app" && echo "songhound still running: OK"
