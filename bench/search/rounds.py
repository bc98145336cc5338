"""Times commands round after round, one run of each in turn (as
bench/alternate.py does), with an untimed step before every timed run: drop
the page cache, mount a file system afresh... Writes every run's wall time.

    python3 bench/search/rounds.py OUT.json RUNS [--before=COMMAND] NAME=COMMAND...

COMMANDs are split at blanks (no shell); their output goes to /dev/null and
each must end with exit code 0. The before COMMAND gets the timed command's
words after its own. OUT.json: {"order": [NAME...], "wall_ms": {NAME: [...]},
"cpu_ms": {NAME: [...]}}, the runs in round order.

Also a module: load(), best(), ratio(), rows()... for the scripts that write the figures.
"""

import json
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from alternate import run  # noqa: E402


def load(path):
    """What main() wrote to path, with the wall times' median of each command as "median"."""
    with open(path) as f:
        data = json.load(f)
    data["median"] = {n: statistics.median(w) for n, w in data["wall_ms"].items()}
    return data


def best(data, prefix):
    """Of the commands whose names begin with prefix, the one of the lowest median."""
    return min((n for n in data["order"] if n.startswith(prefix)), key=data["median"].get)


def ratio(data, a, b, bold=True):
    """'median× (rounds min×-max×)' of a / b, round by round; the median in bold."""
    r = [x / y for x, y in zip(data["wall_ms"][a], data["wall_ms"][b])]
    m = f"{statistics.median(r):.2f}×"
    return f"{'**' + m + '**' if bold else m} (rounds {min(r):.2f}×-{max(r):.2f}×)"


def rows(data, names):
    """The table rows: name, median wall, min-max, median CPU of each command."""
    wall, cpu = data["wall_ms"], data["cpu_ms"]
    return [f"| {names[n]} | {data['median'][n]:.0f} ms | {min(wall[n]):.0f}-{max(wall[n]):.0f} ms | "
            f"{statistics.median(cpu[n]):.0f} ms |" for n in data["order"]]


def keyvalues(path):
    """The "key number" lines of a file (bench/alternate.py's and bench_search_gui's output)."""
    with open(path) as f:
        return {k: float(v) for k, v in re.findall(r"^(\w+) ([0-9.]+)$", f.read(), re.M)}


def reference_names(data):
    """The table names of the fdK and floorK commands, each kind's best marked."""
    names = {}
    fdbest, floorbest = best(data, "fd"), best(data, "floor")
    for n in data["order"]:
        if n.startswith("fd"):
            names[n] = f"fd -j {n[2:]}" + (" (its best)" if n == fdbest else "")
        elif n.startswith("floor"):
            k = n[5:]
            names[n] = (f"parallel_walk {k} (the floor: every folder read by {k} thread{'s' if k != '1' else ''}, "
                        "nothing matched)" + (" (its best)" if n == floorbest else ""))
    return names


def main():
    out, runs = sys.argv[1], int(sys.argv[2])
    before = []
    args = sys.argv[3:]
    if args and args[0].startswith("--before="):
        before = args[0].split("=", 1)[1].split()
        args = args[1:]
    commands = [arg.split("=", 1) for arg in args]
    wall = {name: [] for name, _ in commands}
    cpu = {name: [] for name, _ in commands}
    for r in range(runs):
        for name, command in commands:
            argv = command.split()
            if before:
                subprocess.run(before + argv, check=True)
            w, c, _ = run(argv)  # wall, CPU, blocks read
            wall[name].append(w)
            cpu[name].append(c)
        print(f"round {r + 1}/{runs}: " + ", ".join(f"{n} {wall[n][-1]:.0f} ms" for n, _ in commands),
              file=sys.stderr)
    with open(out, "w") as f:
        json.dump({"order": [n for n, _ in commands], "wall_ms": wall, "cpu_ms": cpu}, f)


if __name__ == "__main__":
    main()
