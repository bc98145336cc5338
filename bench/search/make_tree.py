#!/usr/bin/env python3
"""Builds a synthetic music tree for the search benchmark.

    make_tree.py FOLDER [ARTISTS]

About 300,000 entries with the default 1,650 artists: artist/album/track
folders, mixed-case extensions, non-ASCII names, cover pictures and text files,
a hidden folder full of songs, and a symbolic link that loops back to the top.
The same tree every time (fixed seed).
"""
import os
import random
import sys

WORDS = ["love", "queen", "bohemian", "night", "blue", "quick", "bop", "road", "fire",
         "dream", "rock", "boogie", "quiet", "storm", "heart", "gold", "river", "bossa",
         "équipe", "über", "niño", "mañana", "café", "日本", "東京", "Ωmega", "straße"]
EXTS = [".mp3"] * 6 + [".MP3", ".Mp3", ".mP3", ".wav", ".flac", ".ogg", ".m4a"]


def title(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n)).title()


def touch(path):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))


def main():
    root = sys.argv[1]
    artists = int(sys.argv[2]) if len(sys.argv) > 2 else 1650
    rng = random.Random(20240601)
    os.makedirs(root, exist_ok=True)
    count = 0
    for a in range(artists):
        artist = os.path.join(root, "%04d %s" % (a, title(rng, 2)))
        os.mkdir(artist)
        count += 1
        for b in range(rng.randint(7, 11)):
            album = os.path.join(artist, "%02d - %s" % (b, title(rng, 3)))
            os.mkdir(album)
            count += 1
            for t in range(rng.randint(14, 22)):
                touch(os.path.join(album, "%02d %s%s" % (t + 1, title(rng, 3), rng.choice(EXTS))))
                count += 1
            touch(os.path.join(album, "cover.jpg"))
            count += 1
        touch(os.path.join(artist, "notes.txt"))
        count += 1
    hidden = os.path.join(root, ".hidden cache")
    os.mkdir(hidden)
    for t in range(500):
        touch(os.path.join(hidden, "%03d %s.mp3" % (t, title(rng, 3))))
    count += 501
    os.symlink(root, os.path.join(root, "0000 loop back"))
    count += 1
    print("%d entries under %s" % (count, root))


if __name__ == "__main__":
    main()
