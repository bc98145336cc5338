#!/usr/bin/env bash
# Builds and runs the song-details benchmark (never run by CI).
#   bench/details/run.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -d bench/out/songs ] && [ "$(ls bench/out/songs | wc -l)" -ge 3001 ] || bench/details/make-songs.sh
if [ ! -f build-bench/CMakeCache.txt ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSONGHOUND_BENCH=ON -DSONGHOUND_TESTS=OFF
fi
cmake --build build-bench --target bench_details --parallel 2
build-bench/bench/details/bench_details bench/out/songs "${1:-7}"
