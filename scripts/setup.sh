#!/usr/bin/env bash
# Installs what building Songhound needs, when it is missing (Debian/Ubuntu).
# Sourced by run.sh and test.sh; quick when everything is there.
set -euo pipefail

# xvfb, openbox, x11-utils: the window tests run the windows under a real X server and window manager.
SH_PACKAGES=(cmake g++ make qt6-base-dev libgl-dev fonts-dejavu-core desktop-file-utils xvfb openbox x11-utils)
SH_PACKAGES+=(libxcb1-dev)  # the window tests wait for the window manager through libxcb
# packaging checks: the AppStream and menu entry validators, the manual pages' renderers,
# the shells whose completion is tested, dpkg-shlibdeps for `cpack -G DEB`.
SH_PACKAGES+=(appstream desktop-file-utils man-db groff-base zsh fish dpkg-dev)
SH_PACKAGES+=(vlc-bin vlc-plugin-base mpv)  # test oracles: the players read the playlists the program writes
SH_PACKAGES+=(libglib2.0-dev shared-mime-info)  # GIO's headers: a file goes to its default player by its exact bytes
SH_PACKAGES+=(dbus weston qt6-wayland)  # the late-tray test's session bus; the Wayland test's headless compositor
SH_PACKAGES+=(ffmpeg python3-mutagen libtag1-dev)  # test oracles: what players read back from an edited tag (ffprobe, mutagen, TagLib)

sh_missing_packages() {
  local missing=()
  for p in "${SH_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

SH_PACKAGES+=(fusefat dosfstools mtools)  # the folder cache tests: a FAT image mounted through FUSE, changed by mtools
SH_PACKAGES+=(fd-find)  # bench: the cold-disk and network benchmarks time fd beside the walker
SH_PACKAGES+=(libfuse3-dev)  # bench: the network benchmark's slow FUSE pass-through (mounted as root: no fuse3 package, which would replace fuse's fusermount)
SH_PACKAGES+=(dbus-bin)  # the late-tray test: dbus-monitor shows when the program first looks for the tray
SH_PACKAGES+=(xdotool)  # the window place test drags, closes and types into windows as a user would

# Set SONGHOUND_SKIP_PACKAGES=1 to build with what is installed, without the check (README.md).
sh_install_packages() {
  if [ "${SONGHOUND_SKIP_PACKAGES:-0}" = 1 ]; then return 0; fi
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "No dpkg here: not checking packages (needs cmake, g++, Qt 6 base development files)." >&2
    return 0
  fi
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
  sh_apt_get $sudo update -qq
  # shellcheck disable=SC2086
  sh_apt_get $sudo install -y -qq --no-install-recommends $missing
}

# sh_apt_get [sudo] ARGS...: apt-get ARGS, waiting while another apt (unattended
# upgrades on a fresh machine) holds the package manager's locks, up to
# SONGHOUND_APT_LOCK_WAIT seconds (600 by default). apt-get waits for the dpkg
# lock itself (DPkg::Lock::Timeout); the lists and archives locks it gives up on
# at once, so it is asked again while its only complaint is a held lock.
sh_apt_get() {
  local sudo=()
  if [ "${1:-}" = sudo ]; then sudo=(sudo); shift; fi
  local limit=${SONGHOUND_APT_LOCK_WAIT:-600} start=$SECONDS status errors
  errors=$(mktemp)
  while :; do
    status=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get -o "DPkg::Lock::Timeout=$limit" "$@" 2> "$errors" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" \
      || [ $((SECONDS - start)) -ge "$limit" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$status"
    fi
    echo "Waiting for another package manager to finish ($(grep -m1 "Could not get lock" "$errors"))" >&2
    sleep 5
  done
}

# sh_build <build-dir> [cmake options...]: configure (quick when nothing changed), then build.
# SONGHOUND_WERROR=1 turns warnings into errors (CI).
sh_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DSONGHOUND_WERROR="${SONGHOUND_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc 2>/dev/null || echo 2)"
}
