"""Times commands side by side: one run of each in turn, round after round,
so that every command meets the same load (on a shared machine the load
changes from second to second, which blocks of runs of one command each
would show as a difference between the commands).

    python3 bench/alternate.py [--warm COMMAND] RUNS WARMUPS NAME=COMMAND...

Each COMMAND is split at blanks (no shell), its output goes to /dev/null and
it must end with exit code 0. Prints per command: NAME_wall_ms_median,
NAME_cpu_ms_median (user and system of the process), and for every command
after the first: NAME_ratio_median, the median of its round-by-round ratio
to the first command's wall time (with NAME_wall_ms_min/max and
NAME_ratio_min/max beside them). --warm runs COMMAND, untimed, before every
round (for files whose pages other work on the machine may drop), and a
round in which a command read from the disk all the same is run again
(rounds_redone counts them)."""

import os
import statistics
import sys
import time


def run(argv):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = (time.perf_counter_ns() - start) / 1e6
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000, usage.ru_inblock


def main():
    args = sys.argv[1:]
    warm = None
    if args[0] == "--warm":
        warm, args = args[1].split(), args[2:]
    runs, warmups = int(args[0]), int(args[1])
    commands = [arg.split("=", 1) for arg in args[2:]]
    for _ in range(warmups):
        for _, command in commands:
            run(command.split())
    wall = {name: [] for name, _ in commands}
    cpu = {name: [] for name, _ in commands}
    redone = 0
    done = 0
    while done < runs and redone < 4 * runs:
        if warm:
            run(warm)
        got = [run(command.split()) for _, command in commands]
        if warm and any(blocks for _, _, blocks in got):
            redone += 1  # read from the disk: the page cache was dropped during the round
            continue
        done += 1
        for (name, _), (w, c, _) in zip(commands, got):
            wall[name].append(w)
            cpu[name].append(c)
    first = commands[0][0]
    if warm:
        print(f"rounds_redone {redone}")
    for name, _ in commands:
        print(f"{name}_wall_ms_median {statistics.median(wall[name]):.1f}")
        print(f"{name}_wall_ms_min {min(wall[name]):.1f}")
        print(f"{name}_wall_ms_max {max(wall[name]):.1f}")
        print(f"{name}_cpu_ms_median {statistics.median(cpu[name]):.1f}")
        if name != first:
            ratios = [a / b for a, b in zip(wall[name], wall[first])]
            print(f"{name}_ratio_median {statistics.median(ratios):.3f}")
            print(f"{name}_ratio_min {min(ratios):.3f}")
            print(f"{name}_ratio_max {max(ratios):.3f}")


if __name__ == "__main__":
    main()
