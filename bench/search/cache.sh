#!/usr/bin/env bash
# The folder cache benchmark, in one run, on the ~300,000-entry tree of the
# search benchmark (warm page cache):
#   songhound-cli find --no-cache (a live walk)  against  songhound-cli find
#   (a new process: the cache file is read, each folder checked with one stat)
#   against  plocate on an index of the same tree;
#   then in one process (bench_search_cache): repeat searches through the
#   cache in memory against live walks, the memory and file the cache takes,
#   and rounds of 1,000 random changes (create, delete, rename files and
#   folders, chmod) on a copy of the tree, each followed by a search through
#   the cache and a live one, whose results must be identical.
# Writes its section of bench/RESULTS.md (searchcache).
#
#     bench/search/cache.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages hyperfine python3 plocate

RUNS=${1:-21}
OUT=bench/out
TREE=$PWD/$OUT/tree
mkdir -p "$OUT"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli bench_search_cache

CLI=build/src/cli/songhound-cli
CACHE=build/bench/search/bench_search_cache
export XDG_CACHE_HOME=$PWD/$OUT/xdg-cache # the command line's cache file goes there
rm -rf "$XDG_CACHE_HOME"

# The cache must give what the live walk gives: after it is made, and read back.
"$CLI" find --no-cache qu+bo "$TREE" > "$OUT/live.txt"
"$CLI" find qu+bo "$TREE" > "$OUT/cached-first.txt"
"$CLI" find qu+bo "$TREE" > "$OUT/cached-file.txt"
cmp "$OUT/live.txt" "$OUT/cached-first.txt"
cmp "$OUT/live.txt" "$OUT/cached-file.txt"
MATCHES=$(wc -l < "$OUT/live.txt")
FILE_BYTES=$(stat -c %s "$XDG_CACHE_HOME/Songhound/folders.cache")

# plocate: an index of the tree, then the query for the same names (both
# terms and "mp3" in the file name; it also lists the hidden folder's songs).
updatedb -U "$TREE" -o "$OUT/plocate.db" -l no
PLOCATE_MATCHES=$(plocate -d "$OUT/plocate.db" -i -b qu bo mp3 | wc -l)

hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$OUT/cache.json" \
  -n "live" "$CLI find --no-cache qu+bo $TREE" \
  -n "cache file" "$CLI find qu+bo $TREE" \
  -n "plocate" "plocate -d $OUT/plocate.db -i -b qu bo mp3"

REPEAT=$("$CACHE" repeat "$TREE" qu+bo "$RUNS")
# The changes go to a copy, so the tree stays the same for the other benchmarks.
rm -rf "$OUT/tree-changes"
cp -a "$TREE" "$OUT/tree-changes"
CHANGES=$("$CACHE" changes "$PWD/$OUT/tree-changes" qu+bo 9 1000)
rm -rf "$OUT/tree-changes"

python3 - "$OUT/cache.json" "$MATCHES" "$PLOCATE_MATCHES" "$FILE_BYTES" "$REPEAT" "$CHANGES" "$RUNS" <<'PY'
import json, re, sys, datetime, os
data = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
matches, plocate_matches, file_bytes = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def kv(text):
    return {k: float(v) for k, v in re.findall(r"^(\w+) ([0-9.]+)$", text, re.M)}
rep, chg, runs = kv(sys.argv[5]), kv(sys.argv[6]), sys.argv[7]
live, cached, loc = data["live"], data["cache file"], data["plocate"]
def ms(x): return x * 1000
mb = lambda b: b / 1e6
lines = [
    "<!-- searchcache:begin -->",
    "## Search: the folder cache (issue 18)",
    "",
    "Command: `bench/search/cache.sh` (the tree of the search benchmark, "
    f"{int(rep['entries']):,} entries in {int(rep['folders']):,} folders; warm page cache; the search `qu+bo`, "
    f"{matches:,} matches). {datetime.date.today()}, {os.cpu_count()} cores shared with other helpers' builds and tests "
    "while it ran (the load was high, so wall times vary by a quarter from run to run; the ratios come from runs "
    f"side by side), every command on the same core (taskset), hyperfine {runs} runs each after 3 warm-ups.",
    "",
    "| command | median wall | user | system |",
    "|---|---:|---:|---:|",
]
for name, x in (("songhound-cli find --no-cache (live walk)", live),
                ("songhound-cli find (a new process, cache file on disk)", cached),
                (f"plocate -i -b qu bo mp3 (its own index of the tree; {plocate_matches:,} names)", loc)):
    lines.append(f"| {name} | {ms(x['median']):.0f} ms | {ms(x['user']):.0f} ms | {ms(x['system']):.0f} ms |")
lines += [
    "",
    f"In one process (`bench_search_cache repeat TREE qu+bo {runs}`, the search session as the program runs it, "
    "live and through the cache in turn):",
    "",
    "| search | median wall | median CPU |",
    "|---|---:|---:|",
    f"| live walk | {rep['live_ms_median']:.0f} ms | {rep['live_cpu_ms_median']:.0f} ms |",
    f"| repeat, through the cache in memory | {rep['cached_ms_median']:.0f} ms | {rep['cached_cpu_ms_median']:.0f} ms |",
    f"| after 1,000 random changes (median of 9 rounds, `bench_search_cache changes`), through the cache | {chg['cached_ms_median']:.0f} ms | {chg['cached_cpu_ms_median']:.0f} ms |",
    f"| the same, live | {chg['live_ms_median']:.0f} ms | {chg['live_cpu_ms_median']:.0f} ms |",
    "",
    f"- a repeat search / a live walk (in process): **{rep['cached_ms_median'] / rep['live_ms_median']:.2f}×** (goal ≤ 0.25×); "
    f"CPU time {rep['cached_cpu_ms_median'] / rep['live_cpu_ms_median']:.2f}×",
    f"- the first search after a restart / a live walk (songhound-cli, whole process): "
    f"**{cached['median'] / live['median']:.2f}×** (goal ≤ 0.5×)",
    f"- after 1,000 random changes, results identical to a live walk in every round (checked), "
    f"{chg['folders_read_median']:.0f} folders read again: **{chg['cached_ms_median'] / chg['live_ms_median']:.2f}×** a live walk (goal ≤ 0.4×)",
    f"- plocate / a live walk (songhound-cli): {loc['median'] / live['median']:.2f}×",
    f"- memory the cache holds for the tree: {mb(rep['memory_bytes']):.1f} MB (the process grew by {rep['rss_growth_kb'] / 1000:.1f} MB) = "
    f"**{rep['memory_bytes'] / 64e6:.2f}×** the 64 MB allowed (goal ≤ 1×)",
    f"- the cache file: {mb(file_bytes):.1f} MB for {mb(rep['name_bytes']):.1f} MB of names: **{file_bytes / rep['name_bytes']:.2f}×** (goal ≤ 1.5×)",
    "<!-- searchcache:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("searchcache", "\n".join(lines) + "\n")
PY
