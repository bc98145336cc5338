#!/usr/bin/env bash
# The song-details benchmark, in one run: the Length, Size and Genre texts of
# 3001 songs against a plain loop that opens each file, reads its first 4096
# and last 128 bytes and closes it, and against TagLib where libtag1-dev is
# installed (never a dependency of the program). Makes the songs under
# bench/out/ once and writes its section of bench/RESULTS.md.
#
#     bench/details/run.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages lame sox python3

ROUNDS=${1:-9}
SONGS=bench/out/songs
[ -d "$SONGS" ] && [ "$(find "$SONGS" -name '*.mp3' | wc -l)" -ge 3001 ] || bench/details/make-songs.sh
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target bench_details

RESULT=$(build/bench/details/bench_details "$SONGS" "$ROUNDS")
# Each run is kept: the section shows the last one whole and the ratios of the one before it.
mkdir -p bench/out/details-runs
echo "$RESULT" > "bench/out/details-runs/$(date -u +%Y%m%dT%H%M%S).txt"
PREVIOUS=$(ls bench/out/details-runs/*.txt | sort | tail -2 | head -1)
TAGLIB=$(pkg-config --modversion taglib 2>/dev/null || echo "not installed")
MACHINE="$(nproc --all) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r), Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6), TagLib $TAGLIB"

python3 - "$RESULT" "$MACHINE" "$ROUNDS" "$PREVIOUS" <<'PY'
import sys, datetime
result, machine, rounds, previous = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
before = open(previous).read()
rerun = []
if before.strip() != result.strip():
    rerun = ["- the run before this one (same command): " + "; ".join(
        line[2:].split(" (goal")[0] for line in before.splitlines()
        if line.startswith(("- details / plain POSIX", "- details / plain `QFile`", "- the details' system calls")))]
lines = [
    "<!-- details:begin -->",
    "## Song details: Length, Size and Genre of 3001 files with cover art",
    "",
    f"Command: `bench/details/run.sh {rounds}`, twice (songs: `bench/details/make-songs.sh`; {rounds} rounds, each "
    "round an untimed run of every loop (which brings the files' pages back if other work dropped the page cache) "
    "and then one timed run of every loop in turn, each ratio taken within a round: median, and the least and "
    "most over the rounds; one thread, pinned to one core by bench/pin.sh). "
    f"{datetime.date.today().isoformat()}, {machine}, Release build; cores shared with other work.",
    "",
    "The songs: 3001 files of 3 to 3⅓ minutes made with LAME 3.100, per 100 files 35 CBR 128 kbit/s "
    "with Info; 20 CBR 320 kbit/s the same; 20 VBR (`-V 2`) with Xing; 10 CBR 192 kbit/s; 4 MPEG-2 "
    "22.05 kHz; all of these with an ID3v2 tag as today's taggers write it (v2.3 or v2.4, UTF-16 title, "
    "TCON as (17), Rock, (17)Rock, 17, (9) or free text, before or after the picture, 1 KiB or 1 MiB of "
    "padding) holding 0.5 to 5 MB of cover art; 10 CBR 160 kbit/s without Info, ID3v1 only; "
    "1 VBR without any VBR header, ID3v1 only (its 2 MB are read to count the frames). Most copies keep "
    "the first and last 256 KiB of their audio with a hole of the right size between, and the picture's "
    "data is a hole: every read of the timed loops lands on real bytes but TagLib's, which reads the "
    "pictures (as zeros from the page cache).",
    "",
    result.rstrip("\n"),
    *rerun,
    "- why 1.5× the POSIX loop is out of reach: the reads the details must make are at their least number (a song "
    "with cover art: the tag's first page, the frames after the picture with the start of the audio, the audio's "
    "start after a long padding, the end; eight spots of a CBR file without a header; all 2 MB of the 30 VBR files "
    "without a header, whose frames are counted), and those system calls alone, replayed by a loop that does "
    "nothing with the bytes, take more than 1.5× the POSIX loop already (the row and ratio above). The details "
    "add their parsing and texts on top (the last ratio of that line).",
    "<!-- details:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("details", "\n".join(lines) + "\n")
PY
