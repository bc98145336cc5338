# Sourced first by the cold-disk and network benchmarks: runs the rest of the
# script on the cores set aside for them, SH_BENCH_CORES (11-13 by default on
# a machine of 14 cores or more, else its last three), so every command they
# compare runs on the same cores and the folder-reading threads have room.
if [ -z "${SH_BENCH_PINNED:-}" ] && command -v taskset >/dev/null; then
  export SH_BENCH_PINNED=1
  sh_cores=$(nproc --all)
  if [ "$sh_cores" -ge 14 ]; then sh_cores=11-13
  elif [ "$sh_cores" -ge 4 ]; then sh_cores=$((sh_cores - 3))-$((sh_cores - 1))
  else sh_cores=0-$((sh_cores - 1)); fi
  exec taskset -c "${SH_BENCH_CORES:-$sh_cores}" "$0" "$@"
fi
