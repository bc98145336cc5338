#!/usr/bin/env bash
# Runs every benchmark (bench/*/run.sh, each rewriting its own section of
# bench/RESULTS.md with its figures, ratios and command), then the summary at
# the top of bench/RESULTS.md: every goal with its figure, and which are not met.
#     bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for script in bench/*/run.sh; do
  echo "== $script"
  "$script"
done
python3 bench/summary.py
