#!/bin/sh
# Start-up benchmark: time from exec to the first presented frame, the game against the floor
# program, in A B A B pairs on one Xvfb server, with the software renderer and with GL.
# Prints the medians of each and the median of the per-pair ratios (game / floor).
#
#   bench/startup.sh [PAIRS]          (default 5; run from the repository's root after a
#                                      release build)
# Environment: PO_GAME (default build/release/pumpkin-orbit), PO_FLOOR_SRC (the floor's sources,
# default ../shared/perf), PO_CACHE=warm|cold (warm: the picture cache is filled by one run
# before timing; cold: every run starts with an empty one). Both programs run with one
# XDG_CACHE_HOME, where Mesa also keeps its compiled shaders; a cold run empties only the game's
# picture cache, so both meet the same warm shader cache (an empty one costs a GL run of either
# program a few hundred milliseconds of compiling at its first present).
set -eu
pairs=${1:-5}
game=${PO_GAME:-build/release/pumpkin-orbit}
floor_src=${PO_FLOOR_SRC:-../shared/perf}
cache_mode=${PO_CACHE:-warm}
. "$(dirname "$0")/floor_lib.sh"

bench_prepare
bench_start_x

run_game() {  # $1: software|gl
  if [ "$cache_mode" = cold ]; then rm -rf "$work/cache/pumpkin-orbit"; fi
  if [ "$1" = software ]; then
    set -- env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  else
    set -- env
  fi
  PERF_T0_NS=$(date +%s%N) XDG_CACHE_HOME="$work/cache" LD_PRELOAD="$shim" "$@" \
    "$game" --frames 2 --data-dir "$work/data" 2>&1 >/dev/null |
    sed -n 's/^shim_exec_to_first_present_ms=//p'
}
run_floor() {  # $1: software|gl
  PERF_T0_NS=$(date +%s%N) XDG_CACHE_HOME="$work/cache" LD_PRELOAD="$shim" "$floor" --"$1" --frames 2 2>&1 >/dev/null |
    sed -n 's/^shim_exec_to_first_present_ms=//p'
}

for mode in software gl; do
  # One untimed run of each fills the data folder, the picture cache and the page cache.
  run_game "$mode" >/dev/null
  run_floor "$mode" >/dev/null
  : >"$work/pairs"
  i=0
  while [ "$i" -lt "$pairs" ]; do
    g=$(run_game "$mode")
    f=$(run_floor "$mode")
    echo "$g $f" >>"$work/pairs"
    i=$((i + 1))
  done
  bench_report "exec to first present, $mode, cache $cache_mode (ms)" "$work/pairs"
done
