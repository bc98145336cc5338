#!/usr/bin/env bash
# The folder cache benchmark, in one run, on the ~300,000-entry tree of the
# search benchmark (warm page cache), side by side:
#   songhound-cli find --no-cache (a live walk)  against  songhound-cli find
#   (a new process: the cache file is read, each folder checked with one stat),
#   the same with a text never searched before (its matches are made and the
#   file is written again) and plocate on an index of the same tree;
#   the memory of each (peak heap in use, bench/search/heappeak.c, and peak
#   resident size): a live walk, a first search that builds the cache, a
#   search from the file; the same on a ~3,000,000-entry tree when
#   bench/out/tree3m is there (BIG=1 makes it) to show the growth;
#   then in one process (bench_search_cache): repeat searches through the
#   search session and the cache in memory against live walks, and rounds of
#   1,000 random changes (create, delete, rename files and folders, chmod) on a
#   copy of the tree, each followed by a search through the cache and a live
#   one, whose results must be identical.
# Every result list is compared with the live walk's. Writes its section of
# bench/RESULTS.md (searchcache).
#
#     bench/search/cache.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages hyperfine python3 plocate time

RUNS=${1:-21}
OUT=bench/out
TREE=$PWD/$OUT/tree
BIGTREE=$PWD/$OUT/tree3m
mkdir -p "$OUT"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
if [ "${BIG:-0}" = 1 ] && [ ! -d "$BIGTREE" ]; then python3 bench/search/make_tree.py "$BIGTREE" 16500; fi
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli bench_search_cache
gcc -O2 -shared -fPIC -o "$OUT/heappeak.so" bench/search/heappeak.c -ldl

CLI=$PWD/build/src/cli/songhound-cli
CACHE=build/bench/search/bench_search_cache
export XDG_CACHE_HOME=$PWD/$OUT/xdg-cache # the command line's cache file goes there
export SONGHOUND_HOME=$PWD/$OUT/cache-home
FILE=$XDG_CACHE_HOME/Songhound/folders.cache
rm -rf "$XDG_CACHE_HOME" "$SONGHOUND_HOME"
mkdir -p "$SONGHOUND_HOME"

# The cache must give what the live walk gives: as it is made, read back, and for another text.
"$CLI" find --no-cache qu+bo "$TREE" > "$OUT/live.txt"
"$CLI" find qu+bo "$TREE" > "$OUT/cached-first.txt"
"$CLI" find qu+bo "$TREE" > "$OUT/cached-file.txt"
"$CLI" find --no-cache rock "$TREE" > "$OUT/live-rock.txt"
"$CLI" find rock "$TREE" > "$OUT/cached-rock.txt"
cmp "$OUT/live.txt" "$OUT/cached-first.txt"
cmp "$OUT/live.txt" "$OUT/cached-file.txt"
cmp "$OUT/live-rock.txt" "$OUT/cached-rock.txt"
MATCHES=$(wc -l < "$OUT/live.txt")
# The file as the first search after a restart finds it: qu+bo remembered, "storm" never searched.
"$CLI" find qu+bo "$TREE" > /dev/null
cp "$FILE" "$OUT/folders.cache.saved"
FILE_BYTES=$(stat -c %s "$FILE")

# plocate: an index of the tree, then the query for the same names (both
# terms and "mp3" in the file name; it also lists the hidden folder's songs).
updatedb -U "$TREE" -o "$OUT/plocate.db" -l no
PLOCATE_MATCHES=$(plocate -d "$OUT/plocate.db" -i -b qu bo mp3 | wc -l)

hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$OUT/cache.json" \
  --prepare true --prepare true --prepare "cp $OUT/folders.cache.saved $FILE" --prepare true \
  -n "live" "$CLI find --no-cache qu+bo $TREE" \
  -n "cache file" "$CLI find qu+bo $TREE" \
  -n "cache file, new text" "$CLI find storm $TREE" \
  -n "plocate" "plocate -d $OUT/plocate.db -i -b qu bo mp3"

# peak KIND TREE: "heap_bytes rss_kb" of one search (median of 3); KIND live, build (no file) or file.
peak() {
  local kind=$1 tree=$2 i heap rss
  for i in 1 2 3; do
    case $kind in
      build) rm -f "$FILE" ;;
      file) [ -f "$FILE" ] || "$CLI" find qu+bo "$tree" > /dev/null ;;
    esac
    local opt=""
    [ "$kind" = live ] && opt=--no-cache
    /usr/bin/time -f "%M" -o "$OUT/rss.txt" env LD_PRELOAD="$PWD/$OUT/heappeak.so" \
      "$CLI" find $opt qu+bo "$tree" 2> "$OUT/heap.txt" > "$OUT/peak-$kind.txt"
    heap=$(sed -n 's/^heap_peak_bytes //p' "$OUT/heap.txt")
    rss=$(tail -1 "$OUT/rss.txt")
    echo "$heap $rss"
  done | sort -n | sed -n 2p
}
memory() {
  local tree=$1 tag=$2
  rm -f "$FILE"
  echo "${tag}_live $(peak live "$tree")"
  echo "${tag}_build $(peak build "$tree")"
  echo "${tag}_file $(peak file "$tree")"
  cmp "$OUT/peak-live.txt" "$OUT/peak-file.txt"
  echo "${tag}_names $("$CACHE" names "$tree")"
}
MEMORY=$(memory "$TREE" small)
if [ -d "$BIGTREE" ]; then MEMORY+=$'\n'$(memory "$BIGTREE" big); fi
rm -f "$FILE"

REPEAT=$("$CACHE" repeat "$TREE" qu+bo "$RUNS")
# The changes go to a copy, so the tree stays the same for the other benchmarks.
rm -rf "$OUT/tree-changes"
cp -a "$TREE" "$OUT/tree-changes"
CHANGES=$("$CACHE" changes "$PWD/$OUT/tree-changes" qu+bo 9 1000)
rm -rf "$OUT/tree-changes"

python3 - "$OUT/cache.json" "$MATCHES" "$PLOCATE_MATCHES" "$FILE_BYTES" "$REPEAT" "$CHANGES" "$RUNS" "$MEMORY" <<'PY'
import json, re, sys, datetime, os
data = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
matches, plocate_matches, file_bytes = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def kv(text):
    return {k: float(v) for k, v in re.findall(r"^(\w+) ([0-9.]+)$", text, re.M)}
rep, chg, runs = kv(sys.argv[5]), kv(sys.argv[6]), sys.argv[7]
mem = {}
for line in sys.argv[8].splitlines():
    parts = line.split()
    mem[parts[0]] = [float(p) for p in parts[1:]]
live, cached, fresh, loc = data["live"], data["cache file"], data["cache file, new text"], data["plocate"]
def ms(x): return x * 1000
mb = lambda b: b / 1e6
lines = [
    "<!-- searchcache:begin -->",
    "## Search: the folder cache",
    "",
    "Command: `bench/search/cache.sh` (the tree of the search benchmark, "
    f"{int(rep['entries']):,} entries in {int(rep['folders']):,} folders, {mb(rep['name_bytes']):.2f} MB of names; warm page cache; the search `qu+bo`, "
    f"{matches:,} matches). {datetime.date.today()}, {os.cpu_count()} cores shared with other helpers' builds and tests "
    "while it ran, every command on the same core (taskset), "
    f"hyperfine {runs} runs each after 3 warm-ups (before each run of the new text the cache file is put back as the last search of `qu+bo` left it). "
    "Every result list was compared with a live walk's: the same, byte for byte.",
    "",
    "| command | median wall | min–max | user | system |",
    "|---|---:|---:|---:|---:|",
]
for name, x in (("songhound-cli find --no-cache (live walk)", live),
                ("songhound-cli find (a new process, cache file on disk)", cached),
                ("songhound-cli find storm (the same, a text never searched: its matches made, the file written again)", fresh),
                (f"plocate -i -b qu bo mp3 (its own index of the tree; {plocate_matches:,} names)", loc)):
    lines.append(f"| {name} | {ms(x['median']):.0f} ms | {ms(x['min']):.0f}–{ms(x['max']):.0f} ms | {ms(x['user']):.0f} ms | {ms(x['system']):.0f} ms |")
lines += [
    "",
    f"In one process (`bench_search_cache repeat TREE qu+bo {runs}`, the search session as the program runs it, "
    "live and through the cache in turn):",
    "",
    "| search | median wall | min–max | median CPU |",
    "|---|---:|---:|---:|",
    f"| live walk | {rep['live_ms_median']:.0f} ms | {rep['live_ms_min']:.0f}–{rep['live_ms_max']:.0f} ms | {rep['live_cpu_ms_median']:.0f} ms |",
    f"| repeat, through the cache in memory | {rep['cached_ms_median']:.0f} ms | {rep['cached_ms_min']:.0f}–{rep['cached_ms_max']:.0f} ms | {rep['cached_cpu_ms_median']:.0f} ms |",
    f"| after 1,000 random changes (median of 9 rounds, `bench_search_cache changes`), through the cache | {chg['cached_ms_median']:.0f} ms | | {chg['cached_cpu_ms_median']:.0f} ms |",
    f"| the same, live | {chg['live_ms_median']:.0f} ms | | {chg['live_cpu_ms_median']:.0f} ms |",
    "",
    "Memory of one `songhound-cli find qu+bo` (median of 3): the peak of the heap in use (`bench/search/heappeak.c`, "
    "preloaded) and the peak resident size (`/usr/bin/time`, which also counts freed pages the heap keeps and whole huge pages):",
    "",
    "| tree | names | live walk | first search, cache built | from the cache file |",
    "|---|---:|---:|---:|---:|",
]
for tag, label in (("small", "300,000 entries"), ("big", "3,000,000 entries")):
    if f"{tag}_live" not in mem:
        continue
    names = mem[f"{tag}_names"][0]
    row = f"| {label} | {mb(names):.1f} MB |"
    for kind in ("live", "build", "file"):
        heap, rss = mem[f"{tag}_{kind}"]
        row += f" heap {mb(heap):.1f} MB, resident {rss / 1000:.1f} MB |"
    lines.append(row)
def above(tag, kind):
    return (mem[f"{tag}_{kind}"][0] - mem[f"{tag}_live"][0]) / mem[f"{tag}_names"][0]
def rss_above(tag, kind):
    return (mem[f"{tag}_{kind}"][1] * 1000 - mem[f"{tag}_live"][1] * 1000) / mem[f"{tag}_names"][0]
lines += [
    "",
    f"- a repeat search / a live walk (in process, the search session): **{rep['cached_ms_median'] / rep['live_ms_median']:.2f}×** (goal ≤ 0.25×); "
    f"CPU time {rep['cached_cpu_ms_median'] / rep['live_cpu_ms_median']:.2f}×",
    f"- the first search after a restart / a live walk (songhound-cli, whole process): "
    f"**{cached['median'] / live['median']:.2f}×** (goal ≤ 0.3×); CPU time (user and system) "
    f"{(cached['user'] + cached['system']) / (live['user'] + live['system']):.2f}×",
    f"- the first search of a new text after a restart / a live walk: {fresh['median'] / live['median']:.2f}×; "
    f"writing the file again costs {ms(fresh['median'] - cached['median']):.0f} ms after the results are out (no sync)",
    f"- heap above a live walk's peak, from the cache file: {mb(mem['small_file'][0] - mem['small_live'][0]):.1f} MB = "
    f"**{above('small', 'file'):.2f}×** the names' bytes (goal ≤ 1.5×); resident {rss_above('small', 'file'):.2f}×",
    f"- heap above a live walk's peak, building the cache: **{above('small', 'build'):.2f}×** the names' bytes (goal ≤ 2×); "
    f"resident {rss_above('small', 'build'):.2f}×",
]
if "big_live" in mem:
    lines += [
        f"- heap above a live walk's peak on 3,000,000 entries, from the cache file: **{above('big', 'file'):.2f}×** the names' bytes (goal ≤ 1.5×); "
        f"resident {rss_above('big', 'file'):.2f}×",
        f"- heap above a live walk's peak on 3,000,000 entries, building the cache: **{above('big', 'build'):.2f}×** the names' bytes (goal ≤ 2×); "
        f"resident {rss_above('big', 'build'):.2f}×",
        f"- growth: the cache holds {mb(mem['small_names'][1]):.1f} MB for {mb(mem['small_names'][0]):.1f} MB of names and "
        f"{mb(mem['big_names'][1]):.1f} MB for {mb(mem['big_names'][0]):.1f} MB ({mem['big_names'][1] / mem['small_names'][1]:.2f}× the memory "
        f"for {mem['big_names'][0] / mem['small_names'][0]:.2f}× the names: linear)",
    ]
lines += [
    f"- after 1,000 random changes, results identical to a live walk in every round (checked), "
    f"{chg['folders_read_median']:.0f} folders read again: **{chg['cached_ms_median'] / chg['live_ms_median']:.2f}×** a live walk (goal ≤ 0.4×)",
    f"- plocate / a live walk (songhound-cli): {loc['median'] / live['median']:.2f}×",
    f"- memory the cache holds for the tree in process (its own count, after the repeats): {mb(rep['memory_bytes']):.1f} MB = "
    f"**{rep['memory_bytes'] / 64e6:.2f}×** the 64 MB allowed (goal ≤ 1×)",
    f"- the cache file: {mb(file_bytes):.1f} MB for {mb(rep['name_bytes']):.1f} MB of names: **{file_bytes / rep['name_bytes']:.2f}×** (goal ≤ 1.5×)",
    "<!-- searchcache:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("searchcache", "\n".join(lines) + "\n")
PY
