#!/usr/bin/env bash
# The Favorites window benchmark, in one run: favourites files of 100,000 and
# 1,000,000 songs (written under bench/out/ once, as the program writes them),
# opened through the real window (offscreen; Edit Favorites until the window is
# shown with its rows painted) and closed unchanged (close until the window is
# gone; the file must stay byte for byte and unwritten). The peak memory is the
# process's largest resident set (/usr/bin/time -v), main window included.
# Writes its section of bench/RESULTS.md.
#
#     bench/favorites/run.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages time python3

RUNS=${1:-7}
OUT=bench/out/favorites
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target bench_favorites
BENCH=build/bench/favorites/bench_favorites

RESULTS=()
for LINES in 100000 1000000; do
  DATA=$OUT/$LINES
  mkdir -p "$DATA"
  [ -s "$DATA/PlayList1.m3u" ] || "$BENCH" --make "$DATA" "$LINES"
  REPORT=$( { /usr/bin/time -v "$BENCH" "$DATA" "$RUNS" 2>&1 1>&3 3>&- | grep 'Maximum resident' ; } 3>&1 )
  RESULTS+=("$LINES" "$(ls -l "$DATA/PlayList1.m3u" | awk '{print $5}')" "$REPORT")
done
MACHINE="$(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6)"

python3 - "$RUNS" "$MACHINE" "${RESULTS[@]}" <<'PY'
import sys, datetime, re
runs, machine, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
sizes = {}
for i in range(0, len(rest), 3):
    lines, size, report = int(rest[i]), int(rest[i + 1]), rest[i + 2]
    figures = dict(re.findall(r"^(\w+) (\S+)$", report, re.M))
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report).group(1)) / 1024
    assert figures["file_unchanged"] == "yes" and int(figures["rows"]) == lines, report
    sizes[lines] = (size, figures, rss)

def row(lines):
    size, f, rss = sizes[lines]
    return (f"| {lines:,} | {size / 1e6:.1f} MB | {float(f['open_ms_median']):.0f} ms | {float(f['open_ms_max']):.0f} ms "
            f"| {float(f['close_ms_median']):.1f} ms | {float(f['close_ms_max']):.1f} ms | {rss:.0f} MB |")

big, small = sizes[1000000], sizes[100000]
lines = [
    "<!-- favorites:begin -->",
    "## Favorites window: large favourites files (issue 17)",
    "",
    f"Command: `bench/favorites/run.sh {runs}` (`bench_favorites DATA {runs}` per file: the main window starts, then "
    f"{runs} times Edit Favorites and the window's close; files made by `bench_favorites --make DATA LINES`: "
    "songs as the program writes them, CR LF, `/home/user/Music/Artist N/Album N/N Some song title N.mp3`, every "
    "50th name with a Latin-1 byte). Opening: from Edit Favorites until the window is shown with its rows "
    "painted; closing: from its close until the window is gone; the rows are unchanged, and the file was checked "
    "to be unwritten (same time, same bytes). Peak memory: largest resident set of the whole process "
    f"(`/usr/bin/time -v`). {datetime.date.today().isoformat()}, {machine}, Release build, offscreen; "
    "2 cores shared with other work, pinned to one (bench/pin.sh).",
    "",
    f"| songs | file | opening (median) | opening (slowest run) | closing (median) | closing (slowest run) | peak memory |",
    "|---:|---:|---:|---:|---:|---:|---:|",
    row(100000),
    row(1000000),
    "",
    "Before the rows came from a model (one widget item per row), the issue measured 15.5 s to open and 7 s to "
    "close 1,000,000 lines, peaking at 0.9 GB. The figures below are the slowest run.",
    "",
    f"- 1,000,000 songs, opening: **{float(big[1]['open_ms_max']):.0f} ms** (goal ≤ 1500 ms)",
    f"- 1,000,000 songs, closing: **{float(big[1]['close_ms_max']):.1f} ms** (goal ≤ 1000 ms)",
    f"- 1,000,000 songs, peak memory: **{big[2]:.0f} MB** (goal ≤ 300 MB)",
    f"- 100,000 songs, opening: **{float(small[1]['open_ms_max']):.0f} ms** (goal ≤ 200 ms)",
    "<!-- favorites:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("favorites", "\n".join(lines) + "\n")
PY
