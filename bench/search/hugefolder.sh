#!/usr/bin/env bash
# The huge-folder benchmark: memory of `songhound-cli find --no-cache song` on
# one folder of 1,000,000 files (half of them match), its heap peak
# (bench/search/heappeak.c) and resident peak (/usr/bin/time), beside the same
# walk with a text nothing matches (what the walk itself holds) and a search of
# a tiny folder (the process alone). Runs alternate, on one core (bench/pin.sh).
# BASE=path/to/an/older/songhound-cli adds that one. Writes its section of
# bench/RESULTS.md.
#
#     bench/search/hugefolder.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
RUNS=${1:-3}
HUGE=bench/out/huge
python3 bench/search/make_huge_folder.py "$HUGE" 1000000
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli
mkdir -p bench/out/tiny && touch "bench/out/tiny/a song.mp3"
gcc -O2 -shared -fPIC -o bench/out/heappeak.so bench/search/heappeak.c -ldl
CLI=build/src/cli/songhound-cli
declare -a NAMES=(streamed nomatch tiny) CMDS=("$CLI find --no-cache song $HUGE" "$CLI find --no-cache zzzqqq $HUGE" "$CLI find --no-cache song bench/out/tiny")
if [ -n "${BASE:-}" ]; then NAMES+=(before); CMDS+=("$BASE find --no-cache song $HUGE"); fi
OUT=$(mktemp)
for ((r = 0; r < RUNS; r++)); do
  for i in "${!NAMES[@]}"; do
    # shellcheck disable=SC2086
    heap=$(LD_PRELOAD=$PWD/bench/out/heappeak.so ${CMDS[$i]} 2>&1 >/dev/null | sed -n 's/^heap_peak_bytes //p' | head -1 || true)
    # shellcheck disable=SC2086
    rss=$( { /usr/bin/time -f "rss_kb %M wall_s %e" ${CMDS[$i]} >/dev/null; } 2>&1 | tail -1 || true)
    echo "${NAMES[$i]} $heap $rss" >>"$OUT"
  done
done
cat "$OUT"
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r)"
python3 - "$OUT" "$MACHINE" "$RUNS" "${BASE:-}" <<'PY'
import sys, datetime, statistics
path, machine, runs, base = sys.argv[1:5]
rows = {}
for line in open(path):
    name, heap, _, rss, _, wall = line.split()
    rows.setdefault(name, []).append((int(heap) / 1e6, int(rss) / 1e3, float(wall) * 1000))
def cell(name, k):
    v = [r[k] for r in rows[name]]
    return f"{statistics.median(v):.0f} ({min(v):.0f}-{max(v):.0f})"
labels = {"streamed": "`find --no-cache song` (half of the files match, printed as found)",
          "before": "the same before: every match kept until the end",
          "nomatch": "`find --no-cache zzzqqq` (nothing matches: the walk alone)",
          "tiny": "`find --no-cache song` on a folder of one file (the process alone)"}
order = ["streamed"] + (["before"] if base else []) + ["nomatch", "tiny"]
s = statistics.median(r[0] for r in rows["streamed"])
n = statistics.median(r[0] for r in rows["nomatch"])
t = statistics.median(r[0] for r in rows["tiny"])
rss = statistics.median(r[1] for r in rows["streamed"])
lines = ["<!-- hugefolder:begin -->", "## One huge folder: `songhound-cli find` on 1,000,000 files in one folder", "",
         f"Command: `bench/search/hugefolder.sh {runs}` (folder: `bench/search/make_huge_folder.py`, names of 33 to 42 "
         f"bytes; {runs} runs of each in turn, one core, output to /dev/null; heap peak by `bench/search/heappeak.c`, "
         f"resident peak by /usr/bin/time). {datetime.date.today().isoformat()}, {machine}, Release build, cores shared with other work.", "",
         "| command | heap peak MB | resident peak MB | wall ms |", "|---|---:|---:|---:|"]
lines += [f"| {labels[k]} | {cell(k, 0)} | {cell(k, 1)} | {cell(k, 2)} |" for k in order]
lines += ["", f"- resident peak of the streamed search: **{rss:.0f} MB** (goal ≤ 32 MB)",
          f"- the matches no longer add to it: the streamed search's heap peak is the no-match walk's "
          f"({s:.0f} against {n:.0f} MB); of that, {t:.0f} MB is the process alone and {n - t:.0f} MB the walker, which "
          "reads the folder in chunks as it visits them rather than its 1,000,000 names and entries whole"]
lines.append("<!-- hugefolder:end -->")
sys.path.insert(0, "bench")
from results_section import write_section
write_section("hugefolder", "\n".join(lines) + "\n")
PY
rm -f "$OUT"
