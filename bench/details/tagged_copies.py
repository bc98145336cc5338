#!/usr/bin/env python3
"""Makes the 3001 songs of the details benchmark from the seven sources (see make-songs.sh).

    tagged_copies.py SOURCES OUT
"""
import os
import sys

KEEP = 262144
src, out = sys.argv[1], sys.argv[2]
kinds = (["a-cbr128-info"] * 35 + ["b-cbr320-info"] * 20 + ["c-vbr-xing"] * 20 + ["d-cover-art"] * 10
         + ["e-cbr-noinfo"] * 10 + ["f-mpeg2"] * 4 + ["g-vbr-noheader"])
TCON_FORMS = [b"(17)", b"Rock", b"(17)Rock", b"17", b"(9)", b"Indie Pop"]


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame_header(major, fid, size):
    return fid + (syncsafe(size) if major == 4 else size.to_bytes(4, "big")) + b"\0\0"


def frame(major, fid, data):
    return frame_header(major, fid, len(data)) + data


def strip_id3v2(data):
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        return data[10 + size + (10 if data[5] & 0x10 else 0):]
    return data


def pieces(i, kind, audio):
    """The file as (bytes, hole) pieces: bytes written, then hole bytes skipped."""
    if kind in ("e-cbr-noinfo", "g-vbr-noheader"):
        return [(audio, 0)] if kind == "g-vbr-noheader" else sparse(audio)
    major = 3 if i % 2 == 0 else 4
    art = 500_000 + (i * 7919) % 4_500_000
    title = "Song title %d — ünïcode" % i
    text = [frame(major, b"TIT2", b"\x01\xff\xfe" + title.encode("utf-16-le")),
            frame(major, b"TPE1", b"\0Some Artist"), frame(major, b"TALB", b"\0An Album"),
            frame(major, b"TYER" if major == 3 else b"TDRC", b"\x002019"), frame(major, b"TRCK", b"\x003/12")]
    tcon = frame(major, b"TCON", b"\0" + TCON_FORMS[i % len(TCON_FORMS)])
    apic_head = b"\0image/jpeg\0\x03\0\xff\xd8\xff\xe0"
    apic = frame_header(major, b"APIC", len(apic_head) + art) + apic_head
    after = [tcon] if i % 3 else []
    before = [] if i % 3 else [tcon]
    padding = 1024 if i % 5 else 1 << 20
    body = len(b"".join(text + before)) + len(apic) + art + len(b"".join(after)) + padding
    head = b"ID3" + bytes([major, 0, 0]) + syncsafe(body) + b"".join(text + before) + apic
    return [(head, art), (b"".join(after) + b"\0" * padding, 0)] + sparse(audio)


def sparse(audio):
    if len(audio) <= 2 * KEEP:
        return [(audio, 0)]
    return [(audio[:KEEP], len(audio) - 2 * KEEP), (audio[-KEEP:], 0)]


sources = {}
for kind in set(kinds):
    with open(os.path.join(src, kind + ".mp3"), "rb") as f:
        data = f.read()
    sources[kind] = data if kind in ("e-cbr-noinfo", "g-vbr-noheader") else strip_id3v2(data)
for i in range(3001):
    kind = kinds[i % 100]
    with open(os.path.join(out, "song%04d-%s.mp3" % (i, kind)), "wb") as f:
        for data, hole in pieces(i, kind, sources[kind]):
            f.write(data)
            if hole:
                f.seek(hole, os.SEEK_CUR)
        f.truncate()
