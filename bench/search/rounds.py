"""Times commands round after round, one run of each in turn (as
bench/alternate.py does), with an untimed step before every timed run: drop
the page cache, mount a file system afresh... Writes every run's wall time.

    python3 bench/search/rounds.py OUT.json RUNS [--before=COMMAND] NAME=COMMAND...

COMMANDs are split at blanks (no shell); their output goes to /dev/null and
each must end with exit code 0. The before COMMAND gets the timed command's
words after its own. OUT.json: {"order": [NAME...], "wall_ms": {NAME: [...]},
"cpu_ms": {NAME: [...]}}, the runs in round order.

Also a module: summary() and ratios() for the scripts that print the figures.
"""

import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from alternate import run  # noqa: E402


def summary(values, unit=" ms", digits=0):
    """'median (min-max)' of values."""
    f = f"{{:.{digits}f}}"
    return (f"{f.format(statistics.median(values))}{unit} "
            f"({f.format(min(values))}-{f.format(max(values))})")


def ratios(a, b):
    """Round by round a / b."""
    return [x / y for x, y in zip(a, b)]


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
            w, c = run(argv)
            wall[name].append(w)
            cpu[name].append(c)
        print(f"round {r + 1}/{runs}: " + ", ".join(f"{n} {wall[n][-1]:.0f} ms" for n, _ in commands),
              file=sys.stderr)
    with open(out, "w") as f:
        json.dump({"order": [n for n, _ in commands], "wall_ms": wall, "cpu_ms": cpu}, f)


if __name__ == "__main__":
    main()
