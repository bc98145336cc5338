#!/usr/bin/env bash
# Runs every benchmark (bench/*/run.sh); each rewrites its own section of bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")/.."
for script in bench/*/run.sh; do
  echo "== $script"
  "$script"
done
