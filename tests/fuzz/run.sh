#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one.
#   tests/fuzz/run.sh [SECONDS]   default 180 seconds per target
# New inputs go to build-fuzz/corpus-*; a crash is saved as build-fuzz/crash-*.
# Keep any crash as a regression test: copy it into tests/fixtures/mp3/fuzz-regressions/.
set -euo pipefail
cd "$(dirname "$0")/../.."
secs=${1:-180}
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONGHOUND_FUZZ=ON -DSONGHOUND_SANITIZE=ON -DSONGHOUND_TESTS=OFF
fi
cmake --build build-fuzz --target fuzz_mpeg fuzz_tag --parallel 2
export ASAN_OPTIONS=detect_leaks=0
for t in mpeg tag; do
  mkdir -p "build-fuzz/corpus-$t"
  "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$secs" -max_len=16384 -timeout=10 \
    -artifact_prefix="build-fuzz/crash-$t-" "build-fuzz/corpus-$t" "tests/fuzz/corpus/$t"
done
