#!/usr/bin/env bash
# What matching folder names and folding accents cost, on the ~300,000-entry
# tree of the search benchmark (warm page cache), in one process with the
# search session the program uses (bench_search_match: every variant once per
# round, in turn; every result through the cache checked against the live
# walk with the same choices). Run twice: a figure counts when the second run
# gives it again. Writes its section of bench/RESULTS.md (searchmatch).
#
#     bench/search/match.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages python3

RUNS=${1:-21}
OUT=bench/out
TREE=$PWD/$OUT/tree
mkdir -p "$OUT"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target bench_search_match
BENCH=build/bench/search/bench_search_match
"$BENCH" "$TREE" qu+bo "$RUNS" > "$OUT/match-1.txt"
"$BENCH" "$TREE" qu+bo "$RUNS" > "$OUT/match-2.txt"

python3 - "$TREE" "$OUT/match-1.txt" "$OUT/match-2.txt" "$RUNS" <<'PY'
import os, platform, subprocess, sys, unicodedata, datetime
tree, first, second, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]

def read(path):
    return {k: float(v) for k, v in (line.split() for line in open(path))}

names = accented = 0
for _, folders, files in os.walk(tree):
    for name in folders + files:
        names += 1
        if any(unicodedata.category(c) == "Mn" for c in unicodedata.normalize("NFD", name)):
            accented += 1
runs_data = [read(first), read(second)]

def ratio(r, a, b):
    return r[f"{a}_ms_median"] / r[f"{b}_ms_median"]

def cell(r, v):
    return f"{r[v + '_ms_median']:.0f} ms | {r[v + '_ms_min']:.0f}–{r[v + '_ms_max']:.0f} ms"

r = runs_data[0]
rows = [
    ("live walk, accents as typed", "live_plain"),
    ("live walk, folder names matched", "live_folders"),
    ("live walk, accents folded", "live_fold"),
    ("repeat through the cache, accents as typed", "cached_plain"),
    ("repeat through the cache, accents folded", "cached_fold"),
    ("repeat through the cache, folder names matched", "cached_folders"),
]
goals = [
    ("a live search with folder matching on / off", "live_folders", "live_plain", 1.1),
    ("a repeat search with folder matching on, through the cache / a live walk with it on", "cached_folders", "live_folders", 0.25),
    ("accent folding on / off, live", "live_fold", "live_plain", 1.1),
    ("accent folding on / off, through the cache", "cached_fold", "cached_plain", 1.1),
]
lines = [
    "<!-- searchmatch:begin -->",
    "## Search: folder names and accents",
    "",
    f"Command: `bench/search/match.sh {runs}` (the tree of the search benchmark, {names:,} names, "
    f"{accented:,} of them ({100 * accented / names:.0f}%) holding accented letters; warm page cache; "
    f"the search `qu+bo`: {r['matches_fold0_folders0']:.0f} matches, {r['matches_fold0_folders1']:.0f} with folder names, "
    f"{r['matches_fold1_folders0']:.0f} with accents folded). {datetime.date.today()}, {os.cpu_count()} cores shared with other "
    f"work, every run on the same core (taskset), Linux {platform.release()}; in one process (`bench_search_match TREE qu+bo {runs}`), "
    "each round runs every variant once, in turn; every result through the cache was checked against the live walk with the same choices.",
    "",
    "| search | median wall | min–max |",
    "|---|---:|---:|",
]
lines += [f"| {label} | {cell(r, v)} |" for label, v in rows]
lines.append("")
for label, a, b, goal in goals:
    again = ratio(runs_data[1], a, b)
    lines.append(f"- {label}: **{ratio(r, a, b):.2f}×** (goal ≤ {goal}×); the second run {again:.2f}×")
lines.append("<!-- searchmatch:end -->")
sys.path.insert(0, "bench")
from results_section import write_section
write_section("searchmatch", "\n".join(lines) + "\n")
PY
