#!/usr/bin/env bash
# Run before each timed run of the cold benchmark (bench/search/cold.sh):
# writes out dirty pages, drops the page cache with the folder and inode
# caches (for the whole machine), then reads the program about to run and its
# shared libraries back in, so the timed run finds the disk cold and its own
# code warm.
#
#     bench/search/dropcaches.sh PROGRAM [ITS ARGUMENTS...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: dropcaches.sh PROGRAM [ARGS...]" >&2; exit 2; }
if [ ! -w /proc/sys/vm/drop_caches ]; then
  echo "dropcaches.sh: cannot write /proc/sys/vm/drop_caches (run as root)" >&2
  exit 1
fi
sync
echo 3 > /proc/sys/vm/drop_caches
program=$(command -v "$1")
mapfile -t libraries < <(ldd "$program" 2>/dev/null | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) .*/\1/p')
cat "$program" "${libraries[@]}" > /dev/null
