#!/usr/bin/env bash
# Builds Songhound (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
sh_install_packages
sh_build build -DCMAKE_BUILD_TYPE=Release
exec ./build/src/app/songhound "$@"
