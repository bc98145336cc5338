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

keep=262144
# sparse_copy SRC DST: first and last $keep bytes of SRC, a hole between.
sparse_copy() {
  local size
  size=$(stat -c %s "$1")
  head -c "$keep" "$1" > "$2"
  truncate -s "$size" "$2"
  tail -c "$keep" "$1" | dd of="$2" bs=65536 seek=$((size - keep)) oflag=seek_bytes conv=notrunc status=none
}

# Per 100 files: 35 a, 20 b, 20 c, 10 d, 10 e, 4 f, 1 g.
kinds=()
for k in $(seq 35); do kinds+=(a-cbr128-info); done
for k in $(seq 20); do kinds+=(b-cbr320-info); done
for k in $(seq 20); do kinds+=(c-vbr-xing); done
for k in $(seq 10); do kinds+=(d-cover-art); done
for k in $(seq 10); do kinds+=(e-cbr-noinfo); done
for k in $(seq 4); do kinds+=(f-mpeg2); done
kinds+=(g-vbr-noheader)
for i in $(seq 0 3000); do
  kind=${kinds[$((i % 100))]}
  dst=$(printf '%s/song%04d-%s.mp3' "$out" "$i" "$kind")
  if [ "$kind" = g-vbr-noheader ]; then cp "$src/$kind.mp3" "$dst"; else sparse_copy "$src/$kind.mp3" "$dst"; fi
done
echo "made $(ls "$out" | wc -l) files in $out ($(du -sh "$out" | cut -f1) on disk)"
