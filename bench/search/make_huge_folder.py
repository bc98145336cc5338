#!/usr/bin/env python3
"""Makes one folder holding COUNT empty files (default 1,000,000) for the huge-folder
benchmark: every other name holds "Song" (a match for `find song`), the others not.

    make_huge_folder.py FOLDER [COUNT]
"""
import os
import sys

folder = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
os.makedirs(folder, exist_ok=True)
have = sum(1 for _ in os.scandir(folder))
if have != count:
    for i in range(count):
        name = "%07d Some Artist - A Song Title.mp3" % i if i % 2 == 0 else "%07d Some Artist - Track.mp3" % i
        os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
