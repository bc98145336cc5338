# Sourced first by every benchmark script: runs the rest of it on one CPU (the
# last one), so every command it compares runs on the same core. On shared
# machines the cores can differ in speed by a third from one moment to the next,
# which would otherwise show up in the ratios as whichever core a run landed on.
if [ -z "${SH_BENCH_PINNED:-}" ] && command -v taskset >/dev/null; then
  export SH_BENCH_PINNED=1
  exec taskset -c "$(( $(nproc) - 1 ))" "$0" "$@"
fi
