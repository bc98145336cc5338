#!/usr/bin/env bash
# Stop on a network share that stopped answering: the search benchmark's small
# tree mounted through the slow pass-through (bench/search/slowfs.c, 1 ms per
# request), whose server is then frozen (SIGSTOP) either before the search
# begins or 120 ms into it, so that the walk waits in a system call that does
# not return. bench_search_gui --stop MOUNT 1 clicks Stop 150-330 ms into the
# search and says how long after the click the search had ended for the user;
# the server is let go 2 s later (the process cannot end before: the kernel
# holds its stuck thread until the server answers). Writes the "deadshare"
# section of bench/RESULTS.md. Needs /dev/fuse and root (mounting).
#
#     bench/search/deadshare.sh [ROUNDS] [GUI]
#
# ROUNDS: runs of each case (5); GUI: the bench_search_gui to run
# (build/bench/search/bench_search_gui).
set -euo pipefail
source "$(dirname "$0")/cores.sh"
cd "$(dirname "$0")/../.."
ROUNDS=${1:-5}
GUI=${2:-build/bench/search/bench_search_gui}
TREE=bench/out/tree-small
MOUNT=bench/out/deadshare-mount
[ "$(id -u)" -eq 0 ] && [ -c /dev/fuse ] || { echo "deadshare.sh: needs root and /dev/fuse" >&2; exit 1; }
[ -x "$GUI" ] || { echo "deadshare.sh: no $GUI (build it first)" >&2; exit 1; }
[ -d "$TREE" ] || { echo "deadshare.sh: no $TREE (bench/search/network.sh makes it)" >&2; exit 1; }
cc -O2 -o bench/out/slowfs bench/search/slowfs.c $(pkg-config --cflags --libs fuse3)
mkdir -p "$MOUNT"
server=
cleanup() { # a frozen server let go, the mount gone, also when a run fails
  [ -n "$server" ] && kill -CONT "$server" 2>/dev/null || true
  bench/search/slowmount.sh unmount "$PWD/$MOUNT" || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
OUT=bench/out/deadshare.txt
: > "$OUT"
for round in $(seq "$ROUNDS"); do
  for freeze in 0 0.12; do
    bench/search/slowmount.sh remount 1000 "$PWD/$TREE" "$PWD/$MOUNT"
    server=$(pgrep -f "slowfs 1000 $PWD/$TREE $PWD/$MOUNT" | head -1)
    (sleep "$freeze"; kill -STOP "$server") &
    freezer=$!
    [ "$freeze" = 0 ] && wait "$freezer"
    (sleep 2.5; kill -CONT "$server") &
    thaw=$!
    end=$("$GUI" --stop "$MOUNT" 1 2>/dev/null | sed -n 's/^stop_to_end_ms_max //p')
    [ -n "$end" ] || { echo "deadshare.sh: $GUI --stop gave no figure" >&2; exit 1; }
    wait "$freezer" "$thaw" 2>/dev/null || true
    kill -CONT "$server" 2>/dev/null || true
    echo "$freeze $end" >> "$OUT"
  done
done
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r)"
python3 - "$OUT" "$ROUNDS" "$MACHINE" <<'PY'
import sys, statistics, datetime
path, rounds, machine = sys.argv[1:4]
cases = {}
for line in open(path):
    freeze, end = line.split()
    cases.setdefault(freeze, []).append(float(end))
def cell(values):
    return f"median {statistics.median(values):.0f} ms ({min(values):.0f}-{max(values):.0f} ms)"
worst = max(max(v) for v in cases.values())
lines = [
    "<!-- deadshare:begin -->",
    "## Stop on a network share that stopped answering",
    "",
    f"Command: `bench/search/deadshare.sh {rounds}` (the small tree of the network benchmark through the slow "
    "pass-through at 1 ms per request, its server frozen with SIGSTOP; `bench_search_gui --stop MOUNT 1` clicks "
    f"Stop 150-330 ms into the search; {rounds} runs of each case). {datetime.date.today().isoformat()}, {machine}, "
    "Release build.",
    "",
    f"- server frozen before the search began (the walk waits in its first `stat`): the search ended for the user {cell(cases['0'])} after Stop",
    f"- server frozen 120 ms into the search (the readers wait in `getdents` and `openat`): {cell(cases['0.12'])} after Stop",
    f"- at most **{worst:.0f} ms** (goal ≤ 100 ms); before this, the search went on until the server answered again "
    "(a frozen server: never; by hand, the program of 2027-01-03 before the change, the server let go after 3 s: "
    "the search ended 2828 and 2855 ms after Stop).",
    "<!-- deadshare:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("deadshare", "\n".join(lines) + "\n")
print("\n".join(lines))
PY
