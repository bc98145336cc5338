#!/usr/bin/env bash
# The song-list benchmark, in one run:
#   songhound-cli list --text / --html over the ~300,000-entry tree
#   against   find TREE -iname '*mp3' | sort -f   (the same walk and a sort, no document).
# Uses the search benchmark's tree (bench/search/make_tree.py, under bench/out/), checks
# that the lists hold the songs find sees and that every HTML link names an existing
# file with its title, and writes its section of bench/RESULTS.md.
#
#     bench/lists/run.sh [RUNS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages hyperfine python3

RUNS=${1:-11}
OUT=bench/out
TREE=$PWD/$OUT/tree
LISTS=$PWD/$OUT/lists
mkdir -p "$OUT" "$LISTS"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target songhound-cli

CLI=$PWD/build/src/cli/songhound-cli

# The lists hold what find sees outside hidden folders (names longer than ".mp3").
"$CLI" list --text Bench --out "$LISTS" "$TREE" >/dev/null
"$CLI" list --html Bench --out "$LISTS" "$TREE" >/dev/null
SONGS=$(find "$TREE" -type d -name '.*' -prune -o -iname '??*mp3' -print | wc -l)
FOUND=$(find "$TREE" -iname '*mp3' | wc -l)
python3 - "$LISTS" "$SONGS" <<'PY'
import os, sys
from html.parser import HTMLParser
from urllib.parse import urlparse, unquote
folder, songs = sys.argv[1], int(sys.argv[2])
text = open(os.path.join(folder, "Bench.txt"), "rb").read().decode("utf-8").split("\r\n")
assert len(text) - 9 == songs, (len(text) - 9, songs)
assert text[3] == "There were %d songs found in... " % songs, text[3]

class Links(HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.href, self.text = [], None, ""
    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.href, self.text = dict(attrs).get("href"), ""
    def handle_data(self, data):
        if self.href is not None:
            self.text += data
    def handle_endtag(self, tag):
        if tag == "a" and self.href is not None:
            self.links.append((self.href, self.text))
            self.href = None

page = open(os.path.join(folder, "Bench.html"), "rb").read()
assert all(b < 128 for b in page), "the page is not plain ASCII"
parser = Links()
parser.feed(page.decode("ascii"))
links = parser.links[1:]  # the first is the maker's address
assert len(links) == songs, (len(links), songs)
for href, title in links:
    url = urlparse(href)
    path = unquote(url.path)
    assert url.scheme == "file" and os.path.exists(path), href
    assert os.path.basename(path)[:-4] == title, (href, title)
PY

hyperfine --warmup 2 --runs "$RUNS" --export-json "$OUT/lists.json" \
  -n "find | sort -f" "find '$TREE' -iname '*mp3' | sort -f > /dev/null" \
  -n "songhound-cli list --text" "'$CLI' list --text Bench --out '$LISTS' '$TREE' > /dev/null" \
  -n "songhound-cli list --html" "'$CLI' list --html Bench --out '$LISTS' '$TREE' > /dev/null"
TEXT_MB=$(du -m "$LISTS/Bench.txt" | cut -f1)
HTML_MB=$(du -m "$LISTS/Bench.html" | cut -f1)
MEM=$( { /usr/bin/time -f "%M" "$CLI" list --html Bench --out "$LISTS" "$TREE" >/dev/null; } 2>&1 | tail -1)

python3 - "$OUT/lists.json" "$SONGS" "$FOUND" "$RUNS" "$TEXT_MB" "$HTML_MB" "$MEM" <<'PY'
import json, sys, datetime, os
data = json.load(open(sys.argv[1]))["results"]
songs, found, runs, text_mb, html_mb, mem = sys.argv[2:8]
r = {x["command"]: x for x in data}
ref, text, html = r["find | sort -f"], r["songhound-cli list --text"], r["songhound-cli list --html"]
def ms(x): return x * 1000
lines = [
    "<!-- lists:begin -->",
    "## Song lists: text and HTML list (issue 7)",
    "",
    "Command: `bench/lists/run.sh` (the search benchmark's tree, `bench/out/tree`; warm cache). "
    f"The lists hold {int(songs):,} songs (find -iname '*mp3' prints {int(found):,}: it also enters the "
    "hidden folder); the text list has one line per song, and every one of the HTML list's links "
    f"names an existing file with its title. Text list {text_mb} MB, HTML list {html_mb} MB; the HTML "
    f"run peaks at {int(mem) // 1024} MB. {datetime.date.today()}, {os.cpu_count()} cores shared with "
    f"other work, all commands on the same one, hyperfine, {runs} runs each after 2 warm-ups.",
    "",
    "| command | median wall | user | system |",
    "|---|---:|---:|---:|",
]
for n, x in (("find TREE -iname '*mp3' \\| sort -f", ref), ("songhound-cli list --text", text),
             ("songhound-cli list --html", html)):
    lines.append(f"| {n} | {ms(x['median']):.0f} ms | {ms(x['user']):.0f} ms | {ms(x['system']):.0f} ms |")
lines += [
    "",
    f"- text list / find | sort: **{text['median'] / ref['median']:.2f}×** (goal ≤ 1.5×)",
    f"- HTML list / find | sort: **{html['median'] / ref['median']:.2f}×** (goal ≤ 1.5×)",
    "- find | sort runs in two processes (both cores) and sorts bytes (C.UTF-8 here); the lists run in "
    "one thread, collate with ICU in the user's language and build the document.",
    "<!-- lists:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("lists", "\n".join(lines) + "\n")
PY
