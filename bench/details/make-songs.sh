#!/usr/bin/env bash
# Makes the 3001 song files of the details benchmark in bench/out/songs/.
# Seven kinds of real LAME/ffmpeg files (3 to 4 minutes each) in a mix like a
# modern collection. To keep the disk use small, most copies keep the first
# and last 256 KiB of their song with a hole of the right size between them:
# every read the benchmarked loops make lands on real bytes (the middle probe
# of a file without a VBR header lands in the hole and finds no frame, as it
# finds the same bit rate in a real one). The files that need every frame
# (VBR without a header) are full copies.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=bench/out/songs
src=bench/out/sources
mkdir -p "$out" "$src"
rm -f "$out"/*.mp3

if [ ! -f "$src/g-vbr-noheader.mp3" ]; then
  sox -R -n -r 44100 -c 2 -b 16 "$src/music.wav" synth 200 pinknoise tremolo 0.3 90 vol 0.7
  sox -R -n -r 22050 -c 2 -b 16 "$src/music22.wav" synth 180 pinknoise tremolo 0.3 90 vol 0.7
  { printf '\xff\xd8\xff\xe0'; head -c 60000 /dev/urandom; } > "$src/cover.jpg"
  tags=(--tt "A Song Title" --ta "Some Artist" --tl "An Album" --ty 2019 --tn 3 --tg Rock)
  lame --quiet -b 128 "${tags[@]}" --add-id3v2 "$src/music.wav" "$src/a-cbr128-info.mp3"
  lame --quiet -b 320 "${tags[@]}" --add-id3v2 "$src/music.wav" "$src/b-cbr320-info.mp3"
  lame --quiet -V 2 "${tags[@]}" --add-id3v2 "$src/music.wav" "$src/c-vbr-xing.mp3"
  lame --quiet -b 192 "${tags[@]}" --add-id3v2 --ti "$src/cover.jpg" "$src/music.wav" "$src/d-cover-art.mp3"
  lame --quiet -b 160 -t "${tags[@]}" --id3v1-only "$src/music.wav" "$src/e-cbr-noinfo.mp3"
  lame --quiet -b 64 "${tags[@]}" "$src/music22.wav" "$src/f-mpeg2.mp3"
  lame --quiet -V 4 -t "${tags[@]}" --id3v1-only "$src/music.wav" "$src/g-vbr-noheader.mp3"
fi

# Per 100 files: 35 a, 20 b, 20 c, 10 d, 10 e, 4 f, 1 g. Every file of the kinds
# a to f carries an ID3v2 tag as today's taggers write it (v2.3 or v2.4, UTF-16
# title, a TCON in one of its forms before or after the picture) with 0.5 to
# 5 MB of cover art; e and g keep their ID3v1 tag only. Most copies keep the
# first and last 256 KiB of their audio with a hole of the right size between,
# and the picture's data is a hole too: every read the benchmarked loops make
# lands on real bytes, but for TagLib's, which reads the picture (zeros). g is
# a full copy.
python3 bench/details/tagged_copies.py "$src" "$out"
