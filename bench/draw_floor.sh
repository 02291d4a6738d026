#!/bin/sh
# Drawing cost in a software-rendered window: CPU per frame of the game against the floor
# program, both drawing into a 540×960 window on one Xvfb server with SDL's software renderer.
# Each runs a long and a short run, and (CPU of the long − CPU of the short) ÷ the frames between
# drops start-up out. Runs go game, floor, game, floor… for PAIRS pairs; prints each pair and the
# medians (the machine is shared and noisy: only figures of one batch compare).
#
#   bench/draw_floor.sh [PAIRS] [SCRIPT]   (default 3 and bench/survivor.txt; from the
#                                           repository's root after a release build)
# Environment: PO_GAME (default build/release/pumpkin-orbit), PO_FLOOR_SRC (default
# ../shared/perf), LONG and SHORT (frames, default 3600 and 600).
#
# The survivor script keeps one run alive through every hazard kind (the trail always on
# screen) only while gameplay is unchanged: bench/make_survivor.py finds a new one. A script of
# short runs that any version plays alike (Play, then the round button and Restart in turn),
# as compare_floor.sh writes, is fairer between versions whose runs differ.
set -eu
pairs=${1:-3}
script=${2:-bench/survivor.txt}
game=${PO_GAME:-build/release/pumpkin-orbit}
floor_src=${PO_FLOOR_SRC:-../shared/perf}
long=${LONG:-3600}
short=${SHORT:-600}
. "$(dirname "$0")/floor_lib.sh"

bench_prepare
bench_start_x
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy
export XDG_CACHE_HOME="$work/cache"

# CPU seconds (user + system) of a command.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/time"
}
game_run() {
  rm -rf "$work/data"
  mkdir -p "$work/data"
  cpu "$game" --windowed --uncapped --input "$script" --frames "$1" --data-dir "$work/data"
}
floor_run() {
  cpu "$floor" --software --frames "$1"
}
per_frame() {  # runner -> µs per frame
  a=$("$1" "$long")
  b=$("$1" "$short")
  awk -v a="$a" -v b="$b" -v n="$((long - short))" 'BEGIN { printf "%.0f\n", (a - b) / n * 1e6 }'
}

game_run "$short" >/dev/null  # fills the picture cache
: >"$work/pairs"
i=1
while [ "$i" -le "$pairs" ]; do
  g=$(per_frame game_run)
  f=$(per_frame floor_run)
  echo "pair $i: game $g µs/frame, floor $f µs/frame, ratio $(awk -v g="$g" -v f="$f" 'BEGIN { printf "%.2f", g / f }')"
  echo "$g $f" >>"$work/pairs"
  i=$((i + 1))
done
bench_report "software window, CPU µs per frame" "$work/pairs"
