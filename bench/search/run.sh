#!/usr/bin/env bash
# The search benchmark, in one run:
#   songhound-cli find --no-cache qu+bo TREE (a live walk)   against   GNU find (hidden folders pruned)
#   and a plain C readdir loop over the same tree (the floor for a one-thread walk);
#   then the folder cache (bench/search/cache.sh, its own section);
#   then a search through the real main window (offscreen) and how fast Stop is answered;
#   then the Results window: from the end of a walk with 3001+ matches to the filled window,
#   and the details of 3001 songs through the window against the loop without a window.
# Builds the ~300,000-entry tree under bench/out/ once, checks that songhound-cli
# and find list the same files, and writes its sections of bench/RESULTS.md (search, results).
# The songs of the details benchmark are made when missing (bench/details/make-songs.sh).
#
#     bench/search/run.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages hyperfine python3 lame sox

RUNS=${1:-21}
OUT=bench/out
TREE=$PWD/$OUT/tree
mkdir -p "$OUT"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
gcc -O2 -o "$OUT/readdir_walk" bench/search/readdir_walk.c
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli bench_search_gui

CLI=build/src/cli/songhound-cli
FIND_ARGS=("$TREE" -type d -name '.*' -prune -o -iname '*qu*' -iname '*bo*' -iname '*mp3' -print)

# Both must find the same files.
"$CLI" find --no-cache qu+bo "$TREE" | LC_ALL=C sort > "$OUT/ours.txt"
find "${FIND_ARGS[@]}" | LC_ALL=C sort > "$OUT/find.txt"
if ! cmp -s "$OUT/ours.txt" "$OUT/find.txt"; then
  echo "songhound-cli and find disagree:" >&2
  diff "$OUT/ours.txt" "$OUT/find.txt" | head >&2
  exit 1
fi
MATCHES=$(wc -l < "$OUT/ours.txt")
ENTRIES=$("$OUT/readdir_walk" "$TREE")

hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$OUT/search.json" \
  -n "readdir loop" "$OUT/readdir_walk $TREE" \
  -n "songhound-cli find" "$CLI find --no-cache qu+bo $TREE" \
  -n "GNU find" "find $TREE -type d -name '.*' -prune -o -iname '*qu*' -iname '*bo*' -iname '*mp3' -print"

# Each search through the window runs next to the same search by the command line.
GUI=$(build/bench/search/bench_search_gui "$TREE" qu+bo 11 --versus "$CLI" 2>/dev/null)
# "n r" matches 3,047 songs of the tree: the Results window holds its 3001 rows.
FILL_TEXT="n r"
FILL=$(build/bench/search/bench_search_gui --fill "$TREE" "$FILL_TEXT" "$RUNS" 2>/dev/null)
SONGS=$OUT/songs
[ -d "$SONGS" ] && [ "$(find "$SONGS" -name '*.mp3' | wc -l)" -ge 3001 ] || bench/details/make-songs.sh
DETAILS=$(build/bench/search/bench_search_gui --details "$SONGS" 9 2>/dev/null)
STOP=$(build/bench/search/bench_search_gui --stop "$TREE" 10 2>/dev/null)

python3 - "$OUT/search.json" "$MATCHES" "$ENTRIES" "$GUI" "$STOP" "$RUNS" <<'PY'
import json, re, sys, datetime, platform, os
data = json.load(open(sys.argv[1]))["results"]
matches, entries, gui, stop, runs = sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]
r = {x["command"]: x for x in data}
loop, ours, find = r["readdir loop"], r["songhound-cli find"], r["GNU find"]
def ms(x): return x * 1000
def kv(text):
    return {k: float(v) for k, v in re.findall(r"^(\w+) ([0-9.]+)$", text, re.M)}
g, s = kv(gui), kv(stop)
rows = [(n, x) for n, x in (("plain readdir loop (C)", loop), ("songhound-cli find --no-cache qu+bo", ours), ("GNU find -iname ×3", find))]
lines = [
    "<!-- search:begin -->",
    "## Search: walker and name matching (issue 4)",
    "",
    "Command: `bench/search/run.sh` (tree: `bench/search/make_tree.py bench/out/tree`, "
    f"{int(entries):,} entries: artist/album/track folders, mixed-case extensions, non-ASCII names, "
    "a hidden folder, a symbolic link loop; warm cache). "
    f"Both find the same {int(matches):,} files. {datetime.date.today()}, {os.cpu_count()} cores shared with other work, all commands on the same one, "
    f"hyperfine, {runs} runs each after 3 warm-ups.",
    "",
    "| command | median wall | user | system |",
    "|---|---:|---:|---:|",
]
for n, x in rows:
    lines.append(f"| {n} | {ms(x['median']):.0f} ms | {ms(x['user']):.0f} ms | {ms(x['system']):.0f} ms |")
lines += [
    "",
    f"- songhound-cli / GNU find: **{ours['median'] / find['median']:.2f}×** (goal ≤ 0.7×)",
    f"- songhound-cli / readdir loop: **{ours['median'] / loop['median']:.2f}×** (goal ≤ 1.3×)",
    f"- the same search through the main window, side by side with the command line (offscreen, in process, "
    f"`bench_search_gui TREE qu+bo 11 --versus CLI`, each run next to a run of `songhound-cli find --no-cache qu+bo TREE`): "
    f"median {g['search_ms_median']:.0f} ms against {g['cli_ms_median']:.0f} ms = **{g['ratio_median']:.2f}×** "
    f"the command line (goal ≤ 1.1×); CPU time {g['search_cpu_ms_median']:.0f} ms against {g['cli_cpu_ms_median']:.0f} ms = {g['cpu_ratio_median']:.2f}×",
    f"- Stop (`bench_search_gui --stop TREE 10`, a click posted during the walk): handled after "
    f"median {s['stop_to_handler_ms_median']:.0f} ms, at most {s['stop_to_handler_ms_max']:.0f} ms; the search has ended "
    f"after at most {s['stop_to_end_ms_max']:.0f} ms (goal ≤ 100 ms)",
    "<!-- search:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("search", "\n".join(lines) + "\n")
PY

python3 - "$FILL" "$DETAILS" "$RUNS" "$FILL_TEXT" <<'PY'
import re, sys, datetime, os
fill, details, runs, text = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
def kv(t):
    return {k: float(v) for k, v in re.findall(r"^(\w+) ([0-9.]+)$", t, re.M)}
f, d = kv(fill), kv(details)
lines = [
    "<!-- results:begin -->",
    "## Results window: filling 3001 rows and their details (issue 5)",
    "",
    f"Command: `bench/search/run.sh` (the parts `bench_search_gui --fill TREE \"{text}\" {runs}` and "
    "`bench_search_gui --details bench/out/songs 9`; offscreen, in process, median after one warm-up run; "
    f"the tree of the search benchmark, the songs of `bench/details/make-songs.sh`). {datetime.date.today()}, "
    f"{os.cpu_count()} cores shared with other work, all on the same one, Release build.",
    "",
    "| step | median |",
    "|---|---:|",
    f"| walk: the search \"{text}\" without windows ({int(f['matches']):,} matches) | {f['walk_ms_median']:.1f} ms |",
    f"| from the end of the walk to a filled, shown Results window ({int(f['rows']):,} rows) | {f['fill_ms_median']:.1f} ms |",
    f"| the whole search through the main window | {f['search_ms_median']:.1f} ms |",
    f"| details of {int(d['rows']):,} rows without a window (`SongDetails` loop) | {d['headless_ms_median']:.1f} ms |",
    f"| details of {int(d['rows']):,} rows through the window (`GetAllDetails`) | {d['window_ms_median']:.1f} ms |",
    "",
    f"- filling the rows adds **{100 * f['fill_ms_median'] / f['walk_ms_median']:.1f}%** to the walk (goal ≤ 10%)",
    f"- details through the window / without: **{d['window_ms_median'] / d['headless_ms_median']:.2f}×** (goal ≤ 1.2×); "
    "the progress count is shown at most every 15 ms",
    "<!-- results:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("results", "\n".join(lines) + "\n")
PY

# The folder cache, side by side with the live walk and plocate.
bench/search/cache.sh "$RUNS"
