#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs them one after another.
#   tests/fuzz/run.sh [--parallel] [SECONDS [TARGET...]]   default 180 seconds each, all targets
# --parallel runs the targets at the same time, one process (one core) each.
# Targets: mpeg tag id3v2 ini favorites search foldercache (fuzz_<target>; seeds in tests/fuzz/corpus/<target>/).
# New inputs go to build-fuzz/corpus-<target>; a crash is saved as build-fuzz/crash-<target>-*;
# each run's output is in build-fuzz/log-<target>.txt and its last lines are printed.
# Otherwise one fuzzing process at a time; each in one process (no -jobs/-workers), at a low priority.
# Make every crash a regression test in the normal test suite, then fix it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/setup.sh
sh_install_packages clang
sh_install_packages "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev" # libFuzzer itself
parallel=0
if [ "${1:-}" = "--parallel" ]; then parallel=1; shift; fi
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
start() { # start TARGET: its run in the background ($!), its output in build-fuzz/log-TARGET.txt
  local t=$1
  mkdir -p "build-fuzz/corpus-$t"
  nice -n 10 "build-fuzz/tests/fuzz/fuzz_$t" -max_total_time="$secs" -max_len=16384 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/crash-$t-" \
    "build-fuzz/corpus-$t" "tests/fuzz/corpus/$t" > "build-fuzz/log-$t.txt" 2>&1 &
}
report() { # report TARGET STATUS: the run's last lines
  local t=$1 status=$2
  echo "== fuzz_$t, $secs s"
  grep -E "^Done|stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY|deadly|crash-" \
    "build-fuzz/log-$t.txt" || true
  echo "corpus files: $(find "build-fuzz/corpus-$t" -type f | wc -l), exit $status"
  [ "$status" -eq 0 ]
}
runs=()
# Ending this script ends the runs it started (by their ids).
trap 'for pid in "${runs[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
failed=0
if [ "$parallel" = 1 ]; then
  echo "== ${targets[*]} at once, $secs s each"
  for t in "${targets[@]}"; do start "$t"; runs+=("$!"); done
fi
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if [ "$parallel" = 1 ]; then pid=${runs[$i]}; else start "$t"; pid=$!; runs=("$pid"); fi
  status=0
  wait "$pid" || status=$?
  report "$t" "$status" || failed=1
done
runs=()
exit "$failed"
