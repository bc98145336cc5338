#!/usr/bin/env bash
# Mounts a folder through the slow pass-through (bench/search/slowfs.c, built
# as bench/out/slowfs), which answers every request after DELAY_US
# microseconds, and unmounts it again.
#
#     bench/search/slowmount.sh mount DELAY_US FOLDER MOUNTPOINT
#     bench/search/slowmount.sh remount DELAY_US FOLDER MOUNTPOINT [IGNORED...]
#     bench/search/slowmount.sh unmount MOUNTPOINT
#
# remount (unmount if mounted, then mount) is what the network benchmark runs
# before each timed run, so that every run starts with the kernel knowing
# nothing of the mounted folders (it keeps names for a second). Extra words
# after remount's own are ignored (bench/search/rounds.py passes the command).
set -euo pipefail
SLOWFS=${SLOWFS:-$(cd "$(dirname "$0")/../.." && pwd)/bench/out/slowfs}

unmount() {
  local at=$1
  mountpoint -q "$at" || return 0
  if [ "$(id -u)" -eq 0 ]; then
    umount "$at" 2>/dev/null || umount -l "$at"
  else
    fusermount3 -u "$at" 2>/dev/null || fusermount -u "$at" 2>/dev/null || fusermount -uz "$at"
  fi
}

mount_slow() {
  local delay=$1 folder=$2 at=$3
  if [ ! -c /dev/fuse ]; then
    echo "slowmount.sh: /dev/fuse is missing: this needs FUSE (modprobe fuse; in a container, pass the device /dev/fuse)" >&2
    exit 1
  fi
  [ -x "$SLOWFS" ] || { echo "slowmount.sh: $SLOWFS is not built (bench/search/network.sh builds it)" >&2; exit 1; }
  # Without -f slowfs returns once the folder is mounted and answers in the background;
  # it ends when the folder is unmounted.
  "$SLOWFS" "$delay" "$folder" "$at" -o max_threads=128,max_idle_threads=128
  mountpoint -q "$at" || { echo "slowmount.sh: mounting $folder at $at failed" >&2; exit 1; }
}

case "${1:-}" in
  mount) [ $# -eq 4 ] || { echo "usage: slowmount.sh mount DELAY_US FOLDER MOUNTPOINT" >&2; exit 2; }
         mount_slow "$2" "$3" "$4" ;;
  remount) [ $# -ge 4 ] || { echo "usage: slowmount.sh remount DELAY_US FOLDER MOUNTPOINT" >&2; exit 2; }
           unmount "$4"; mount_slow "$2" "$3" "$4" ;;
  unmount) [ $# -eq 2 ] || { echo "usage: slowmount.sh unmount MOUNTPOINT" >&2; exit 2; }
           unmount "$2" ;;
  *) echo "usage: slowmount.sh mount|remount|unmount ..." >&2; exit 2 ;;
esac
