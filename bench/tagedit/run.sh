#!/usr/bin/env bash
# The tag-edit benchmark: a tag edit of a 10 MB song with 4 MB of cover art
# against copying the file and syncing the copy (cp then fsync), alternated
# round by round, on the disk of the working copy (bench/out/tagedit/).
# Writes its section of bench/RESULTS.md.
#
#     bench/tagedit/run.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../pin.sh"
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages lame sox python3

ROUNDS=${1:-21}
[ -f bench/out/sources/b-cbr320-info.mp3 ] || bench/details/make-songs.sh
mkdir -p bench/out/tagedit
[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target bench_tagedit

RESULT=$(build/bench/tagedit/bench_tagedit bench/out/sources/b-cbr320-info.mp3 bench/out/tagedit "$ROUNDS")
FS=$(stat -f -c %T bench/out/tagedit)
MACHINE="$(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1)), Linux $(uname -r), file system $FS"

python3 - "$RESULT" "$MACHINE" "$ROUNDS" <<'PY'
import sys, datetime
result, machine, rounds = sys.argv[1], sys.argv[2], sys.argv[3]
lines = [
    "<!-- tagedit:begin -->",
    "## Tag edit: a 10 MB song with 4 MB of cover art",
    "",
    f"Command: `bench/tagedit/run.sh {rounds}` ({rounds} rounds after one warm-up, the edit and the copy "
    f"alternating round by round on one CPU). {datetime.date.today().isoformat()}, {machine}, Release build; "
    "the machine is shared with other work.",
    "",
    "The song: an ID3v2.3 tag (title, artist, 4 MB of cover art, TCON after it, 1 KiB of padding), LAME "
    "320 kbit/s audio up to 10,000,000 bytes, an ID3v1 tag. Each edit changes the title and the genre in "
    "both tags; the file is written whole to a temporary file beside it, synced and renamed over it.",
    "",
    result.rstrip("\n"),
    "<!-- tagedit:end -->",
]
sys.path.insert(0, "bench")
from results_section import write_section
write_section("tagedit", "\n".join(lines) + "\n")
PY
