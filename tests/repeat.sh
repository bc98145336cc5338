#!/usr/bin/env bash
# Runs the test suite (ctest in build/) N times in a row with every core kept
# busy, and says how many runs failed and which tests failed how often.
#   tests/repeat.sh [--no-load] N [CTEST_OPTIONS...]
#   tests/repeat.sh 20                  the whole suite 20 times under load
#   tests/repeat.sh 100 -R '^tst_x11$'  one test 100 times under load
# The load is one busy loop per core (nproc), started here; only those
# processes (and the suite run under way) are ended, by their ids, when the
# runs are over, on Ctrl-C and on kill (TERM; a script started in the
# background by another script ignores Ctrl-C's signal).
# Build first (./test.sh, or cmake --build build). A failed run's output is
# kept as build/repeat/run-K.txt. Exits non-zero when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

load=1
if [ "${1:-}" = "--no-load" ]; then load=0; shift; fi
runs=${1:-}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tests/repeat.sh [--no-load] N [CTEST_OPTIONS...]" >&2
  exit 2
fi
shift
if [ ! -f build/CTestTestfile.cmake ]; then
  echo "No tests in build/: build first (./test.sh or cmake --build build)." >&2
  exit 2
fi
cores=$(nproc 2>/dev/null || echo 2)
ctest_options=("$@")
[ ${#ctest_options[@]} -gt 0 ] || ctest_options=(--parallel "$cores")

busy=()
suite=""
stop_load() {
  local pid
  # The suite run under way (on Ctrl-C or a kill), then the busy loops.
  if [ -n "$suite" ]; then kill "$suite" 2>/dev/null || true; wait "$suite" 2>/dev/null || true; fi
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap stop_load EXIT
trap 'stop_load; exit 130' INT
trap 'stop_load; exit 143' TERM
if [ "$load" = 1 ]; then
  for ((i = 0; i < cores; ++i)); do
    (while :; do :; done) &
    busy+=("$!")
  done
  echo "load: ${#busy[@]} busy loops (pids ${busy[*]})"
fi

logs=build/repeat
mkdir -p "$logs"
rm -f "$logs"/run-*.txt
failed_runs=0
declare -A failures=()
start=$SECONDS
for ((run = 1; run <= runs; ++run)); do
  status=0
  # In the background and waited for, so that a signal ends it at once.
  (cd build && exec ctest --output-on-failure "${ctest_options[@]}") > "$logs/current.txt" 2>&1 &
  suite=$!
  wait "$suite" || status=$?
  suite=""
  if [ "$status" -eq 0 ]; then
    echo "run $run/$runs: passed"
    continue
  fi
  failed_runs=$((failed_runs + 1))
  mv "$logs/current.txt" "$logs/run-$run.txt"
  # ctest names the failed tests as "N:name" lines in this file.
  names=()
  if [ -f build/Testing/Temporary/LastTestsFailed.log ]; then
    while IFS=: read -r _ name; do
      [ -n "$name" ] && names+=("$name") && failures[$name]=$((${failures[$name]:-0} + 1))
    done < build/Testing/Temporary/LastTestsFailed.log
  fi
  echo "run $run/$runs: FAILED (${names[*]:-ctest exit $status}), output in $logs/run-$run.txt"
done
rm -f "$logs/current.txt"

if [ "$load" = 1 ]; then load_text="$cores busy loops"; else load_text="no load of its own"; fi
echo "== $runs runs in $((SECONDS - start)) s, $load_text, ctest ${ctest_options[*]}"
echo "failed runs: $failed_runs of $runs"
for name in "${!failures[@]}"; do
  echo "  $name failed in ${failures[$name]} runs"
done
[ "$failed_runs" -eq 0 ]
