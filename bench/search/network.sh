#!/usr/bin/env bash
# The network-share benchmark: a tree mounted through a FUSE pass-through that
# answers every request after DELAY_US microseconds (bench/search/slowfs.c, as
# a file server one round trip away does), then, round after round, one run of
# each in turn, the file system mounted afresh before every run
# (bench/search/slowmount.sh remount):
#   NEW find --no-cache qu+bo MOUNT        the walker measured
#   TODAY find --no-cache qu+bo MOUNT      the walker it is compared with (built from main)
#   fdfind -j K ... MOUNT                  the same search (K from THREADS)
#   parallel_walk K MOUNT                  every folder read by K threads, nothing matched
# all on the same cores (bench/search/cores.sh: 11-13). Then Stop on the slow
# mount of the large tree: bench_search_gui --stop (next to each songhound-cli
# in its build folder, when built there). Prints NEW / TODAY (goal <= 0.3x) and
# how long after Stop the search ends (goal <= 100 ms), medians with min-max,
# and writes the "network" section of bench/RESULTS.md. Needs /dev/fuse and root
# (mounting), libfuse3-dev to build the pass-through.
#
#     bench/search/network.sh NEW_CLI TODAY_CLI [RUNS]
#
# RUNS: rounds (5). Environment: DELAY_US (1000), THREADS ("4 16 64", fd and
# the floor), NET_TREE (bench/out/tree-small: bench/search/make_tree.py with 165
# artists, 30,000 entries: the large tree takes over a minute per walk at 1 ms),
# STOP_TREE (bench/out/tree, the search benchmark's), NEW_GUI, TODAY_GUI (the
# bench_search_gui to run Stop with), NEW_LABEL, TODAY_LABEL, SH_BENCH_CORES (11-13).
set -euo pipefail
source "$(dirname "$0")/cores.sh"
cd "$(dirname "$0")/../.."

if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: bench/search/network.sh NEW_CLI TODAY_CLI [RUNS] (two songhound-cli binaries)" >&2
  exit 2
fi
if [ ! -c /dev/fuse ]; then
  echo "network.sh: /dev/fuse is missing: this benchmark needs FUSE (modprobe fuse; in a container, pass the device /dev/fuse)" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "network.sh: run it as root (it mounts the pass-through)" >&2
  exit 1
fi
source scripts/setup.sh
sh_install_packages python3 fd-find libfuse3-dev pkg-config

NEW=$(realpath "$1")
TODAY=$(realpath "$2")
RUNS=${3:-5}
DELAY_US=${DELAY_US:-1000}
THREADS=${THREADS:-4 16 64}
OUT=bench/out
NET_TREE=$(realpath -m "${NET_TREE:-$OUT/tree-small}")
STOP_TREE=$(realpath -m "${STOP_TREE:-$OUT/tree}")
gui_beside() { local g; g="$(dirname "$1")/../../bench/search/bench_search_gui"; [ -x "$g" ] && realpath "$g" || true; }
NEW_GUI=${NEW_GUI:-$(gui_beside "$NEW")}
TODAY_GUI=${TODAY_GUI:-$(gui_beside "$TODAY")}
TEXT=qu+bo

mkdir -p "$OUT"
[ -d "$NET_TREE" ] || python3 bench/search/make_tree.py "$NET_TREE" 165
[ -d "$STOP_TREE" ] || python3 bench/search/make_tree.py "$STOP_TREE"
gcc -O2 -o "$OUT/readdir_walk" bench/search/readdir_walk.c
gcc -O2 -pthread -o "$OUT/parallel_walk" bench/search/parallel_walk.c
# shellcheck disable=SC2046
gcc -O2 -o "$OUT/slowfs" bench/search/slowfs.c $(pkg-config --cflags --libs fuse3)

MOUNT=$(mktemp -d /tmp/songhound-slowfs.XXXXXX)
cleanup() {
  bench/search/slowmount.sh unmount "$MOUNT" || echo "network.sh: could not unmount $MOUNT" >&2
  rmdir "$MOUNT" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
slow() { bench/search/slowmount.sh remount "$DELAY_US" "$1" "$MOUNT"; }

# Every command lists the same files as TODAY on the local tree (paths below the
# searched folder), and the floor counts what the one-thread loop counts.
FD=$(command -v fdfind || command -v fd)
fd_command() { echo "$FD -I -j $1 -t f -i -e mp3 qu.*bo|bo.*qu $MOUNT"; }
relative() { sed "s|^$1/||" | LC_ALL=C sort; }
"$TODAY" find --no-cache "$TEXT" "$NET_TREE" | relative "$NET_TREE" > "$OUT/net-local.txt"
check_same() {
  if ! cmp -s "$OUT/net-local.txt" "$2"; then
    echo "network.sh: $1 on the slow mount lists other files than $TODAY on the folder itself:" >&2
    diff "$OUT/net-local.txt" "$2" | head >&2
    exit 1
  fi
}
for cli in "$NEW" "$TODAY"; do
  slow "$NET_TREE"
  "$cli" find --no-cache "$TEXT" "$MOUNT" | relative "$MOUNT" > "$OUT/net-check.txt"
  check_same "$cli" "$OUT/net-check.txt"
done
ENTRIES=$("$OUT/readdir_walk" "$NET_TREE")
for k in $THREADS; do
  slow "$NET_TREE"
  read -ra fd_words <<< "$(fd_command "$k")" # the very command that is timed
  "${fd_words[@]}" | relative "$MOUNT" > "$OUT/net-check.txt"
  check_same "fd -j $k" "$OUT/net-check.txt"
  got=$("$OUT/parallel_walk" "$k" "$MOUNT")
  [ "$got" = "$ENTRIES" ] || { echo "network.sh: parallel_walk $k counts $got entries on the mount, readdir_walk $ENTRIES" >&2; exit 1; }
done
MATCHES=$(wc -l < "$OUT/net-local.txt")

COMMANDS=("new=$NEW find --no-cache $TEXT $MOUNT" "today=$TODAY find --no-cache $TEXT $MOUNT")
for k in $THREADS; do COMMANDS+=("fd$k=$(fd_command "$k")"); done
for k in $THREADS; do COMMANDS+=("floor$k=$PWD/$OUT/parallel_walk $k $MOUNT"); done
python3 bench/search/rounds.py "$OUT/net.json" "$RUNS" \
  "--before=bench/search/slowmount.sh remount $DELAY_US $NET_TREE $MOUNT" "${COMMANDS[@]}"

# Stop during a search of the large tree on the slow mount, through the main window.
: > "$OUT/net-stop.txt"
WHICH=(new); [ "$NEW" = "$TODAY" ] || WHICH+=(today)
for which in "${WHICH[@]}"; do
  gui=$([ "$which" = new ] && echo "$NEW_GUI" || echo "$TODAY_GUI")
  if [ -z "$gui" ]; then
    echo "network.sh: no bench_search_gui beside the $which songhound-cli: Stop not measured for it" >&2
    continue
  fi
  slow "$STOP_TREE"
  "$gui" --stop "$MOUNT" 10 2>/dev/null | sed "s/^/${which}_/" >> "$OUT/net-stop.txt" ||
    echo "network.sh: $gui --stop failed on the slow mount: Stop not measured for the $which walk" >&2
done
bench/search/slowmount.sh unmount "$MOUNT"

MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r)"
CORES=$(taskset -pc $$ | sed 's/.*: //')
python3 - "$OUT/net.json" "$OUT/net-stop.txt" "$RUNS" "$DELAY_US" "$MATCHES" "$ENTRIES" "$MACHINE" "$CORES" \
  "${NEW_LABEL:-$NEW}" "$([ "$NEW" = "$TODAY" ] && echo "${NEW_LABEL:-$NEW}" || echo "${TODAY_LABEL:-$TODAY}")" "$(realpath --relative-to=. "$NET_TREE")" "$(realpath --relative-to=. "$STOP_TREE")" <<'PY'
import datetime, sys
sys.path.insert(0, "bench")
sys.path.insert(0, "bench/search")
from results_section import write_section
from rounds import best, keyvalues, load, ratio, reference_names, rows
path, stoppath, runs, delay, matches, entries, machine, cores, newlabel, todaylabel, tree, stoptree = sys.argv[1:13]
data = load(path)
stop = keyvalues(stoppath)
same = newlabel == todaylabel
fdbest, floorbest = best(data, "fd"), best(data, "floor")
names = {"new": f"{newlabel}: `find --no-cache qu+bo`",
         "today": f"{todaylabel} (today's walk): the same" + (" again" if same else "")}
names.update(reference_names(data))
lines = ["<!-- network:begin -->", f"## Search: a network share ({int(delay) / 1000:g} ms per request)", "",
         f"Command: `bench/search/network.sh NEW_CLI TODAY_CLI {runs}` (the tree `{tree}`, `bench/search/make_tree.py` with 165 artists, "
         f"{int(entries):,} entries, {int(matches):,} matches, mounted through `bench/search/slowfs.c`, a read-only FUSE pass-through "
         f"that answers every request after {int(delay)} µs, many requests at once, READDIRPLUS off, the kernel keeping names one second; "
         "mounted afresh before every run; every command listing the same files as the walk of the folder itself, checked; "
         f"{runs} rounds, one run of each command in turn, `bench/search/rounds.py`). {datetime.date.today().isoformat()}, {machine}; "
         f"every command on cores {cores} (taskset), shared with other work.", "",
         "| command | median wall | min-max | CPU |", "|---|---:|---:|---:|"]
lines += rows(data, names)
lines += ["", f"- at 1 ms per request, new walk / today's walk: {ratio(data, 'new', 'today')} (goal ≤ 0.3×)" if not same else
          f"- the same walker twice, round by round: {ratio(data, 'new', 'today', False)} (the benchmark's own noise)",
          f"- new walk / fd's best (fd -j {fdbest[2:]}): {ratio(data, 'new', fdbest, False)}",
          f"- new walk / the floor's best (parallel_walk {floorbest[5:]}): {ratio(data, 'new', floorbest, False)}"]
for which, label in (("new", newlabel),) + ((("today", todaylabel),) if not same else ()):
    if f"{which}_stop_to_end_ms_max" in stop:
        lines.append(f"- Stop, {label} (`bench_search_gui --stop MOUNT 10` on `{stoptree}` through the same mount, a click posted "
                     f"150 to 330 ms into the search): handled after median {stop[which + '_stop_to_handler_ms_median']:.0f} ms; "
                     f"the search has ended after median {stop[which + '_stop_to_end_ms_median']:.0f} ms, at most "
                     f"**{stop[which + '_stop_to_end_ms_max']:.0f} ms** (goal ≤ 100 ms)")
lines.append("<!-- network:end -->")
write_section("network", "\n".join(lines) + "\n")
PY
