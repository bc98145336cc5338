#!/usr/bin/env bash
# Rebuilds the pictures under resources/ from the drawings in main.cpp.
#   tools/makepictures/make.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build-makepictures"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel 2 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/makepictures" "$root/resources"
