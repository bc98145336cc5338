#!/usr/bin/env bash
# Installs what building Songhound needs, when it is missing (Debian/Ubuntu).
# Sourced by run.sh and test.sh; quick when everything is there.
set -euo pipefail

SH_PACKAGES=(cmake g++ make qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core)

sh_missing_packages() {
  local missing=()
  for p in "${SH_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

sh_install_packages() {
  local missing
  missing=$(sh_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Songhound needs these packages: $missing (install them with your package manager)" >&2
    exit 1
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "Please install as root: apt-get install $missing" >&2; exit 1
    fi
  fi
  echo "Installing: $missing"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# sh_build <build-dir> [cmake options...]: configure once, then build.
sh_build() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@"
  fi
  cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}
