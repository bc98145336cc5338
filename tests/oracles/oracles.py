#!/usr/bin/env python3
"""Prints what mutagen reads from MP3 files, for the tests that check an edited
tag the way other programs read it: one line per file,
"version\ttitle\tartist\talbum\tyear\tcomment\tgenre" (version 0 without ID3v2)."""
import sys

from mutagen.id3 import ID3, ID3NoHeaderError


def first(tag, key):
    frames = tag.getall(key)
    return str(frames[0].text[0]) if frames and frames[0].text else ""


for path in sys.argv[1:]:
    try:
        tag = ID3(path)
        version = tag.version[1]
    except ID3NoHeaderError:
        print("0\t\t\t\t\t\t")
        continue
    comments = [c for c in tag.getall("COMM") if c.desc == ""] or tag.getall("COMM")
    comment = str(comments[0].text[0]) if comments and comments[0].text else ""
    genre = ""
    if tag.getall("TCON"):
        genre = "; ".join(tag.getall("TCON")[0].genres)
    year = str(tag.getall("TDRC")[0].text[0]) if tag.getall("TDRC") else ""
    print("\t".join([str(version), first(tag, "TIT2"), first(tag, "TPE1"), first(tag, "TALB"), year, comment, genre]))
