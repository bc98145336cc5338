#!/usr/bin/env bash
# The cold-disk benchmark, on the ~300,000-entry tree of the search benchmark:
# before every timed run the page cache is dropped (bench/search/dropcaches.sh:
# sync, echo 3 > /proc/sys/vm/drop_caches, then the program about to run and its
# libraries read back in), then one of
#   songhound-cli find --no-cache qu+bo TREE         (CLI; and BASE, an older one, when given)
#   fdfind -j K ... TREE, the same search             (K from FD_THREADS)
#   parallel_walk K TREE                              (K from FLOOR_THREADS: every folder read by
#                                                      K threads, nothing matched: the device's limit)
# in turn, round after round, all on the same cores (bench/search/cores.sh: 11-13).
# Then warm: songhound-cli against the plain readdir loop (bench/alternate.py).
# Prints cold songhound-cli / fd's best thread count (goal <= 0.8x) and warm
# songhound-cli / readdir loop (goal <= 1.05x), medians with min-max, and
# writes the "cold" section of bench/RESULTS.md. Needs root (it drops the page
# cache of the whole machine: RUNS x (2 + FD_THREADS + FLOOR_THREADS) drops).
#
#     bench/search/cold.sh [RUNS [CLI [BASE]]]
#
# RUNS: cold rounds (5); CLI: the songhound-cli to measure (build/src/cli/songhound-cli,
# built Release when missing); BASE: another songhound-cli to measure beside it.
# Environment: FD_THREADS ("1 3 8 16"), FLOOR_THREADS ("1 8 16 32"), WARM_RUNS (21),
# CLI_LABEL, BASE_LABEL (how the section names the two), SH_BENCH_CORES (11-13).
set -euo pipefail
source "$(dirname "$0")/cores.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages python3 fd-find

RUNS=${1:-5}
CLI=${2:-}
BASE=${3:-}
FD_THREADS=${FD_THREADS:-1 3 8 16}
FLOOR_THREADS=${FLOOR_THREADS:-1 8 16 32}
WARM_RUNS=${WARM_RUNS:-21}
OUT=bench/out
TREE=$PWD/$OUT/tree
TEXT=qu+bo

if [ ! -w /proc/sys/vm/drop_caches ]; then
  echo "cold.sh: cannot write /proc/sys/vm/drop_caches: run it as root" >&2
  exit 1
fi
mkdir -p "$OUT"
[ -d "$TREE" ] || python3 bench/search/make_tree.py "$TREE"
gcc -O2 -o "$OUT/readdir_walk" bench/search/readdir_walk.c
gcc -O2 -pthread -o "$OUT/parallel_walk" bench/search/parallel_walk.c
if [ -z "$CLI" ]; then
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
  cmake --build build --parallel 2 --target songhound-cli
  CLI=build/src/cli/songhound-cli
fi
CLI=$(realpath "$CLI")
[ -z "$BASE" ] || BASE=$(realpath "$BASE")
FD=$(command -v fdfind || command -v fd)
# fd: files only, hidden folders skipped (as the walker does), no ignore files read
# (bench/out is in the repository's .gitignore); both terms anywhere in the name,
# case folded; songs by extension in any case. (rounds.py splits commands at blanks, no shell.)
fd_command() { echo "$FD -I -j $1 -t f -i -e mp3 qu.*bo|bo.*qu $TREE"; }

# Every command must list the same files (as paths below TREE), and every floor
# run count what the one-thread loop counts.
relative() { sed "s|^$TREE/||" | LC_ALL=C sort; }
"$CLI" find --no-cache "$TEXT" "$TREE" | relative > "$OUT/cold-cli.txt"
check_same() {
  if ! cmp -s "$OUT/cold-cli.txt" "$2"; then
    echo "cold.sh: $1 and $CLI list different files:" >&2
    diff "$OUT/cold-cli.txt" "$2" | head >&2
    exit 1
  fi
}
if [ -n "$BASE" ]; then
  "$BASE" find --no-cache "$TEXT" "$TREE" | relative > "$OUT/cold-base.txt"
  check_same "$BASE" "$OUT/cold-base.txt"
fi
for k in $FD_THREADS; do
  read -ra fd_words <<< "$(fd_command "$k")" # the very command that is timed
  "${fd_words[@]}" | relative > "$OUT/cold-fd.txt"
  check_same "fd -j $k" "$OUT/cold-fd.txt"
done
ENTRIES=$("$OUT/readdir_walk" "$TREE")
for k in $FLOOR_THREADS; do
  got=$("$OUT/parallel_walk" "$k" "$TREE")
  [ "$got" = "$ENTRIES" ] || { echo "cold.sh: parallel_walk $k counts $got entries, readdir_walk $ENTRIES" >&2; exit 1; }
done
MATCHES=$(wc -l < "$OUT/cold-cli.txt")

COMMANDS=("songhound=$CLI find --no-cache $TEXT $TREE")
[ -z "$BASE" ] || COMMANDS+=("base=$BASE find --no-cache $TEXT $TREE")
for k in $FD_THREADS; do COMMANDS+=("fd$k=$(fd_command "$k")"); done
for k in $FLOOR_THREADS; do COMMANDS+=("floor$k=$PWD/$OUT/parallel_walk $k $TREE"); done
python3 bench/search/rounds.py "$OUT/cold.json" "$RUNS" --before=bench/search/dropcaches.sh "${COMMANDS[@]}"

WARM=("readdir=$PWD/$OUT/readdir_walk $TREE" "songhound=$CLI find --no-cache $TEXT $TREE")
[ -z "$BASE" ] || WARM+=("base=$BASE find --no-cache $TEXT $TREE")
python3 bench/alternate.py "$WARM_RUNS" 3 "${WARM[@]}" > "$OUT/cold-warm.txt"

DEVICE=$(df --output=source "$TREE" | tail -1)
KIND=$(df --output=fstype "$TREE" | tail -1)
if [ "$(lsblk -dno ROTA "$DEVICE" 2>/dev/null | head -1 | tr -d ' ')" = 1 ]; then KIND+=", reported rotational"; fi
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r), the tree on $DEVICE ($KIND)"
CORES=$(taskset -pc $$ | sed 's/.*: //')
python3 - "$OUT/cold.json" "$OUT/cold-warm.txt" "$RUNS" "$WARM_RUNS" "$MATCHES" "$ENTRIES" "$MACHINE" "$CORES" \
  "${CLI_LABEL:-songhound-cli ($CLI)}" "${BASE:+${BASE_LABEL:-songhound-cli ($BASE)}}" <<'PY'
import datetime, sys
sys.path.insert(0, "bench")
sys.path.insert(0, "bench/search")
from results_section import write_section
from rounds import best, keyvalues, load, ratio, reference_names, rows
path, warmpath, runs, warmruns, matches, entries, machine, cores, label, baselabel = sys.argv[1:11]
data = load(path)
warm = keyvalues(warmpath)
fdbest, floorbest = best(data, "fd"), best(data, "floor")
names = {"songhound": f"{label}: `find --no-cache qu+bo`", "base": f"{baselabel}: the same"}
names.update(reference_names(data))
lines = ["<!-- cold:begin -->", "## Search: cold disks (folders read in parallel)", "",
         f"Command: `bench/search/cold.sh {runs}` (the tree of the search benchmark, {int(entries):,} entries, "
         f"{int(matches):,} matches, every command listing the same files, checked; before every timed run the page cache, "
         "folder and inode caches dropped (`sync; echo 3 > /proc/sys/vm/drop_caches`) and the program's own files read back in, "
         f"`bench/search/dropcaches.sh`; {runs} rounds, one run of each command in turn, `bench/search/rounds.py`). "
         f"{datetime.date.today().isoformat()}, {machine}; every command on cores {cores} (taskset), shared with other work.", "",
         "| command (cold) | median wall | min-max | CPU |", "|---|---:|---:|---:|"]
lines += rows(data, names)
lines += ["", f"Warm (`bench/alternate.py {warmruns} 3`, after 3 warm-up rounds):", "",
          "| command (warm) | median wall | min-max |", "|---|---:|---:|"]
wnames = [("readdir", "plain readdir loop (C, one thread)"), ("songhound", names["songhound"])]
if baselabel:
    wnames.append(("base", names["base"]))
for k, n in wnames:
    lines.append(f"| {n} | {warm[k + '_wall_ms_median']:.0f} ms | {warm[k + '_wall_ms_min']:.0f}-{warm[k + '_wall_ms_max']:.0f} ms |")
limit = data["median"][fdbest] <= 1.1 * data["median"][floorbest]
lines += ["",
          f"- cold songhound-cli / fd's best (fd -j {fdbest[2:]}): {ratio(data, 'songhound', fdbest)} (goal ≤ 0.8×)",
          f"- cold fd's best / the floor's best (parallel_walk {floorbest[5:]}): {ratio(data, fdbest, floorbest, False)}"
          + (" — fd is at the device's limit" if limit else " — fd is not at the device's limit"),
          f"- cold songhound-cli / the floor's best: {ratio(data, 'songhound', floorbest, False)}"]
if "floor1" in data["median"]:
    lines.append(f"- cold songhound-cli / the floor with one thread (parallel_walk 1): {ratio(data, 'songhound', 'floor1', False)}")
if baselabel:
    lines.append(f"- cold {label} / {baselabel}: {ratio(data, 'songhound', 'base', False)}")
lines.append(f"- warm songhound-cli / readdir loop: **{warm['songhound_ratio_median']:.2f}×** "
             f"(rounds {warm['songhound_ratio_min']:.2f}×-{warm['songhound_ratio_max']:.2f}×) (goal ≤ 1.05×)")
if baselabel:
    lines.append(f"- warm {baselabel} / readdir loop: {warm['base_ratio_median']:.2f}× "
                 f"(rounds {warm['base_ratio_min']:.2f}×-{warm['base_ratio_max']:.2f}×)")
lines.append("<!-- cold:end -->")
write_section("cold", "\n".join(lines) + "\n")
PY
