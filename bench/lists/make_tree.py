#!/usr/bin/env python3
"""Makes a synthetic music tree of about N entries (files and folders) for the
list benchmarks: Letter/Artist/Album/NN - Title.ext, mostly .mp3 (some .MP3),
with covers, playlists and other audio mixed in. Deterministic (fixed seed).

    make_tree.py TREE [N]      (N defaults to 300000)
"""
import os
import random
import sys

WORDS = ["love", "night", "queen", "rock", "blue", "dance", "heart", "fire", "rain", "star",
         "road", "dream", "home", "gold", "river", "summer", "wild", "city", "light", "moon",
         "café", "señor", "über", "noël", "déjà", "amor", "jazz", "soul", "king", "time"]


def title(rng, words):
    return " ".join(rng.choice(WORDS).capitalize() if i == 0 else rng.choice(WORDS)
                    for i in range(words))


def main():
    root = sys.argv[1]
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
    rng = random.Random(20240601)
    entries = 0
    artist_no = 0
    while entries < target:
        artist_no += 1
        artist = "%s %d" % (title(rng, 2), artist_no)
        letter_dir = os.path.join(root, artist[0].upper())
        artist_dir = os.path.join(letter_dir, artist)
        os.makedirs(artist_dir, exist_ok=True)
        entries += 1
        for album_no in range(rng.randint(1, 4)):
            album_dir = os.path.join(artist_dir, "%s (%d)" % (title(rng, 3), 1970 + album_no))
            os.makedirs(album_dir, exist_ok=True)
            entries += 1
            for track in range(1, rng.randint(8, 16)):
                ext = rng.choice([".mp3"] * 12 + [".MP3", ".m4a", ".flac"])
                name = "%02d - %s%s" % (track, title(rng, rng.randint(1, 4)), ext)
                open(os.path.join(album_dir, name), "w").close()
                entries += 1
            for extra in ("cover.jpg", "album.m3u"):
                open(os.path.join(album_dir, extra), "w").close()
                entries += 1
    print("%d entries under %s" % (entries, root))


if __name__ == "__main__":
    main()
