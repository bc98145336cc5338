"""Writes the summary section of bench/RESULTS.md: every goal that a benchmark
section states as "(goal ≤ X)", "(goal: at most X)" or "(goal: at least X)",
with the figure measured next to it and whether the goal is met.
Run by bench/run.sh after the benchmarks; reads only bench/RESULTS.md."""

import datetime
import os
import platform
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from results_section import write_section  # noqa: E402

GOAL = re.compile(r"\(goal:? (≤|≥|at most|at least) ([0-9.]+) ?(×|ms|MB|%)\)")
BOLD = re.compile(r"\*\*([0-9.]+)(×| ms| MB|%)\*\*")
PLAIN = re.compile(r"([0-9.]+) ?(×|ms\b|MB\b|%)")
UNITS = {"×": "{:.2f}×", "ms": "{:.0f} ms", "MB": "{:.0f} MB", "%": "{:.1f}%"}


def goals(text):
    for m in re.finditer(r"<!-- (\w+):begin -->\n## ([^\n]*)\n(.*?)<!-- \1:end -->", text, re.S):
        name, title, body = m.groups()
        if name == "summary":
            continue
        for line in body.splitlines():
            g = GOAL.search(line)
            if not g:
                continue
            before = line[: g.start()]
            figures = BOLD.findall(before) or PLAIN.findall(before)
            if not figures:
                continue
            value = float(figures[-1][0])
            limit = float(g.group(2))
            upper = g.group(1) in ("≤", "at most")
            met = value <= limit if upper else value >= limit
            what = before.lstrip("- ").split(":")[0].replace("**", "").strip()
            unit = g.group(3)
            figure = UNITS[unit].format(value)
            goal = f"{'≤' if upper else '≥'} {limit:g}" + (f" {unit}" if unit in ("ms", "MB") else unit)
            yield title.split(":")[0], what.replace("|", "\\|"), figure, goal, met


def main(path="bench/RESULTS.md"):
    rows = list(goals(open(path).read()))
    missed = [r for r in rows if not r[4]]
    lines = [
        "<!-- summary:begin -->",
        "## Summary",
        "",
        f"`bench/run.sh` ran every benchmark below on {datetime.date.today()} "
        f"({os.cpu_count()} cores shared with other work, each benchmark on one of them (bench/pin.sh), {platform.system()} {platform.release()}) "
        "and rewrote this file; each section names the command that made it.",
        "",
    ]
    if missed:
        lines.append(f"**{len(missed)} of {len(rows)} goals are not met:** "
                     + "; ".join(f"{r[0]}: {r[1]} is {r[2]} (goal {r[3]})" for r in missed) + ".")
    else:
        lines.append(f"All {len(rows)} goals are met.")
    lines += ["", "| benchmark | measure | figure | goal | met |", "|---|---|---:|---:|---|"]
    for bench, what, figure, goal, met in rows:
        lines.append(f"| {bench} | {what} | {figure} | {goal} | {'yes' if met else '**NOT MET**'} |")
    lines.append("<!-- summary:end -->")
    write_section("summary", "\n".join(lines) + "\n", path, first=True)


if __name__ == "__main__":
    main(*sys.argv[1:])
