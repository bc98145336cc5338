#!/usr/bin/env bash
# The info benchmark: `songhound-cli info` on the 3001 songs of the details
# benchmark against a loop that opens each file once and reads its head and
# tail (bench/details/headtail.c), one process each, run alternately on the
# same core (bench/pin.sh, bench/alternate.py). Writes its section of
# bench/RESULTS.md. BASE=path/to/an/older/songhound-cli adds that one beside.
#
#     bench/details/info.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
ROUNDS=${1:-15}
SONGS=bench/out/songs
[ -d "$SONGS" ] && [ "$(find "$SONGS" -name '*.mp3' | wc -l)" -ge 3001 ] || bench/details/make-songs.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli bench_details
mkdir -p bench/out
cc -O2 -o bench/out/headtail bench/details/headtail.c
cc -O2 -o bench/out/replay bench/details/replay.c
FILES=$(find "$SONGS" -name '*.mp3' | sort | head -3001 | tr '\n' ' ')
# The reads info makes on each file, replayed by bench/out/replay: info's system calls alone.
build/bench/details/bench_details --plan $FILES > bench/out/info-reads.txt
CMDS=("loop=bench/out/headtail $FILES" "calls=bench/out/replay bench/out/info-reads.txt"
      "info=build/src/cli/songhound-cli info $FILES")
[ -n "${BASE:-}" ] && CMDS+=("before=$BASE info $FILES")
# Every round first runs info once, untimed: other work may drop the page cache at any time.
RESULT=$(python3 bench/alternate.py --warm "build/src/cli/songhound-cli info $FILES" "$ROUNDS" 2 "${CMDS[@]}")
echo "$RESULT"
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r)"
python3 - "$RESULT" "$MACHINE" "$ROUNDS" "${BASE:-}" <<'PY'
import sys, datetime
result, machine, rounds, base = sys.argv[1:5]
r = {k: float(v) for k, v in (line.split() for line in result.splitlines())}
def row(name, label):
    return (f"| {label} | {r[name + '_wall_ms_median']:.0f} ms | {r[name + '_wall_ms_min']:.0f}-"
            f"{r[name + '_wall_ms_max']:.0f} ms | {r[name + '_cpu_ms_median']:.0f} ms |")
lines = [
    "<!-- info:begin -->",
    "## Song information: `songhound-cli info` on 3001 songs",
    "",
    f"Command: `bench/details/info.sh {rounds}` (the songs of the details benchmark; `bench/alternate.py`: "
    f"{rounds} rounds after 2 warm-up rounds, one run of each command in turn, all on the same core; "
    f"whole processes, warm page cache). {datetime.date.today().isoformat()}, {machine}, Release build, "
    "cores shared with other work.",
    "",
    "| command (3001 files) | median wall | min-max | CPU |",
    "|---|---:|---:|---:|",
    row("loop", "loop: open each file once, read 4096 bytes, `pread` the last 128, close, print a line"),
    row("info", "`songhound-cli info` (one opening of each file)"),
]
if base:
    lines.append(row("before", "`songhound-cli info` before (three openings and more per file)"))
lines += [
    "",
    f"- info / loop: **{r['info_ratio_median']:.2f}×** (rounds {r['info_ratio_min']:.2f}×-{r['info_ratio_max']:.2f}×) (goal ≤ 1.5×)",
]
if base:
    lines.append(f"- before / loop: {r['before_ratio_median']:.2f}× (rounds {r['before_ratio_min']:.2f}×-{r['before_ratio_max']:.2f}×)")
lines.append("- system calls per file (strace): info now opens each file once: `openat`, `fstat`, three `pread` (8 KiB at the start, the frames after the picture up to 4 KiB past the tag, the last 2 KiB), `close`: 6, against the loop's 5 and about 40 before (three openings, `QFile` `statx`/`fcntl`/`lseek`). What stays above the loop: those reads cover 5 to 6 pages against its 2, the 30 VBR files without a header have all their 2 MB read to count the frames, and info formats about 30 lines per file against its one.")
lines.append("<!-- info:end -->")
sys.path.insert(0, "bench")
from results_section import write_section
write_section("info", "\n".join(lines) + "\n")
PY
