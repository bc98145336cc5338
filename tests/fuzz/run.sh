#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs them one after another.
#   tests/fuzz/run.sh [SECONDS [TARGET...]]   default 180 seconds each, all targets
# Targets: mpeg tag id3v2 ini favorites search foldercache (fuzz_<target>; seeds in tests/fuzz/corpus/<target>/).
# New inputs go to build-fuzz/corpus-<target>; a crash is saved as build-fuzz/crash-<target>-*;
# each run's output is in build-fuzz/log-<target>.txt and its last lines are printed.
# One fuzzing process at a time, in this process (no -jobs/-workers), at a low priority.
# Make every crash a regression test in the normal test suite, then fix it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages clang
sh_install_packages "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev" # libFuzzer itself
secs=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(mpeg tag id3v2 ini favorites search foldercache)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONGHOUND_FUZZ=ON -DSONGHOUND_SANITIZE=ON -DSONGHOUND_TESTS=OFF
fi
cmake --build build-fuzz --parallel 2 --target "${targets[@]/#/fuzz_}"
export ASAN_OPTIONS=detect_leaks=0
failed=0
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus-$t"
  echo "== fuzz_$t for $secs s"
  status=0
  nice -n 10 "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$secs" -max_len=16384 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$t-" \
    "build-fuzz/corpus-$t" "tests/fuzz/corpus/$t" > "build-fuzz/log-$t.txt" 2>&1 || status=$?
  grep -E "^Done|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|deadly|crash-" \
    "build-fuzz/log-$t.txt" || true
  echo "corpus files: $(find "build-fuzz/corpus-$t" -type f | wc -l), exit $status"
  [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
