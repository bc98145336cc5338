#!/usr/bin/env bash
# Builds Songhound and runs every test. Exits non-zero on any failure.
#   ./test.sh             the normal build and tests (folder build/)
#   ./test.sh --sanitize  the same with AddressSanitizer and UBSan (folder build-sanitize/)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
sh_install_packages

dir=build
opts=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONGHOUND_SANITIZE=ON)
  export ASAN_OPTIONS=detect_leaks=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
sh_build "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
