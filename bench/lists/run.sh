#!/usr/bin/env bash
# Times songhound-cli's text and HTML lists of a large synthetic tree against
# GNU find + sort doing the same walk and sort, in the same run.
#   bench/lists/run.sh [TREE]    (default TREE: /tmp/songhound-bench-lists; made when missing)
# Needs a built tree (./test.sh or cmake --build build). Prints the best of 5 runs each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
cli=${SONGHOUND_CLI:-$repo/build/src/cli/songhound-cli}
tree=${1:-/tmp/songhound-bench-lists}
runs=${RUNS:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

[ -x "$cli" ] || { echo "build songhound-cli first ($cli)" >&2; exit 1; }
if [ ! -d "$tree" ]; then
  python3 "$here/make_tree.py" "$tree" 300000
fi

best() { # best wall time in seconds of "$@", over $runs runs
  local best=
  for _ in $(seq "$runs"); do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  printf '%.3f' "$best"
}

reference() { find "$tree" -iname '*mp3' | sort -f; }
entries=$(find "$tree" | wc -l)
songs=$(find "$tree" -iname '*mp3' | wc -l)
# Warm the cache once, so every contender reads from memory.
reference >/dev/null

ref=$(best reference)
text=$(best "$cli" list --text Bench --out "$out" "$tree")
html=$(best "$cli" list --html Bench --out "$out" "$tree")
lines=$(( $(wc -l <"$out/Bench.txt") - 8 ))

echo "tree: $tree ($entries entries, $songs songs; text list lines: $lines)"
echo "find -iname '*mp3' | sort -f : ${ref} s"
echo "songhound-cli list --text    : ${text} s  ($(echo "scale=2; $text / $ref" | bc -l)x)"
echo "songhound-cli list --html    : ${html} s  ($(echo "scale=2; $html / $ref" | bc -l)x)"
echo "locale: LANG=${LANG:-} LC_ALL=${LC_ALL:-}; $(nproc) cores; load: $(cut -d' ' -f1-3 /proc/loadavg)"
