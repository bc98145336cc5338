#!/usr/bin/env bash
# The start-up benchmark: the time from the start of the process until its main
# window is shown and painted, songhound against a bare QMainWindow program
# (bench/startup/bare.cpp), the two in alternation. Both end on the event
# loop's turn after their window's first paint (SONGHOUND_EXIT_AFTER_SHOWN=1,
# src/app/firstpaint.cpp), so both are timed the same way. songhound starts
# with a data folder of its own that has been used once (welcomed, settings and
# custom colours written), as on every start after the first. Measured on the
# offscreen platform and, where Xvfb is installed, on an X server (xcb).
# Writes its section of bench/RESULTS.md.
#
#     bench/startup/run.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages python3

RUNS=${1:-40}
OUT=$PWD/bench/out/startup
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound bench_startup_bare
APP=$PWD/build/src/app/songhound
BARE=$PWD/build/bench/startup/bench_startup_bare

# A data folder used once: welcomed, then ended by the system (SIGTERM), which
# writes the settings as a logout does.
rm -rf "$OUT"
mkdir -p "$OUT/home" "$OUT/cache"
export SONGHOUND_HOME=$OUT/home XDG_CACHE_HOME=$OUT/cache QT_LOGGING_RULES='qt.qpa.*=false'
touch "$OUT/home/.welcomed"
QT_QPA_PLATFORM=offscreen "$APP" & PID=$!
sleep 3
kill -TERM "$PID"
wait "$PID" || true
ls "$OUT/home" >"$OUT/home-files.txt"

export SONGHOUND_EXIT_AFTER_SHOWN=1
measure() { # platform: the two programs in alternation, so both meet the same load
  QT_QPA_PLATFORM=$1 python3 bench/alternate.py "$RUNS" 3 "bare=$BARE" "songhound=$APP" >"$OUT/$1.txt"
}
measure offscreen
XVFB=none
if command -v Xvfb >/dev/null; then
  DISPLAY_NO=$(( 90 + RANDOM % 100 ))
  Xvfb ":$DISPLAY_NO" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 & XPID=$!
  trap 'kill "$XPID" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NO" ] && break; sleep 0.1; done
  DISPLAY=":$DISPLAY_NO" measure xcb
  XVFB="Xvfb $(dpkg-query -W -f '${Version}' xvfb 2>/dev/null || echo '?')"
fi
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6), $XVFB"

python3 - "$OUT" "$RUNS" "$MACHINE" <<'PY'
import sys, os, json, datetime, statistics
out, runs, machine = sys.argv[1], sys.argv[2], sys.argv[3]
rows, ratios = [], {}
for platform in ("offscreen", "xcb"):
    path = os.path.join(out, platform + ".txt")
    if not os.path.exists(path):
        continue
    got = dict(line.split() for line in open(path) if line.strip())
    bare, app = float(got["bare_wall_ms_median"]), float(got["songhound_wall_ms_median"])
    ratio = float(got["songhound_ratio_median"])
    ratios[platform] = ratio
    rows.append(f"| {platform} | {bare:.1f} ms (CPU {float(got['bare_cpu_ms_median']):.1f}) | "
                f"{app:.1f} ms (CPU {float(got['songhound_cpu_ms_median']):.1f}) | {ratio:.2f}× |")
lines = [
    "<!-- startup:begin -->",
    "## Start-up: the main window shown and painted (issue 17)",
    "",
    f"Command: `bench/startup/run.sh {runs}` (`bench/alternate.py`: {runs} rounds after 3 warm-up rounds, "
    "each round one run of each program, so both meet the same load; medians, and the median of the "
    "rounds' ratios). The time runs from the start of "
    "the process until the turn of the event loop after the main window's first paint "
    "(`SONGHOUND_EXIT_AFTER_SHOWN=1`), the same for both; the yardstick is a bare `QMainWindow` "
    "program (`bench/startup/bare.cpp`). songhound starts with a data folder used once before "
    "(welcomed, settings and custom colours present). xcb: a fresh Xvfb without a window manager. "
    f"{datetime.date.today().isoformat()}, {machine}, Release build; 2 cores shared with other helpers' "
    "builds and tests, both programs on the same one (bench/pin.sh).",
    "",
    "| platform | bare QMainWindow | songhound | songhound / bare |",
    "|---|---:|---:|---:|",
    *rows,
    "",
]
for platform, ratio in ratios.items():
    if platform == "xcb":
        lines.append(f"- songhound / bare QMainWindow (xcb, where a window appears): **{ratio:.2f}×** (goal ≤ 1.3×)")
    else:
        lines.append(f"- songhound / bare QMainWindow ({platform}): {ratio:.2f}×, for comparison only: nothing "
                     "appears on a screen there, and most of the difference is the fonts and text that the bare "
                     "window never draws")
lines.append("<!-- startup:end -->")
sys.path.insert(0, "bench")
from results_section import write_section
write_section("startup", "\n".join(lines) + "\n")
PY
