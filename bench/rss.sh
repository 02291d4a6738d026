#!/bin/sh
# Memory benchmark: peak resident set of the game against the floor program, in A B A B pairs,
# headless (the game's --headless, the floor's --no-render) and in a software-rendered window on
# Xvfb; then whether a long windowed run stays flat: the peak of a long run against the peak of
# its first minute. Prints medians and the median of the per-pair ratios (game / floor).
#
#   bench/rss.sh [PAIRS] [LONG_FRAMES]   (defaults 5 and 36000, ten minutes of game time; run
#                                         from the repository's root after a release build)
# Environment: PO_GAME, PO_FLOOR_SRC as for bench/startup.sh; PO_SCRIPT, the input script of the
# windowed runs (default: bench/survivor.txt, a run that lives through every hazard kind).
set -eu
pairs=${1:-5}
long_frames=${2:-36000}
game=${PO_GAME:-build/release/pumpkin-orbit}
floor_src=${PO_FLOOR_SRC:-../shared/perf}
script=${PO_SCRIPT:-$(dirname "$0")/survivor.txt}
frames=3600
. "$(dirname "$0")/floor_lib.sh"

bench_prepare
bench_start_x

# The script cut to end on `quit` at frame $1, so a run of the game lasts as long as the floor's.
cut_script() {
  awk -v end="$1" '/^[0-9]/ && $1 + 0 >= end { exit } { print } END { print end " quit" }' \
    "$script" >"$work/script-$1.txt"
  echo "$work/script-$1.txt"
}

peak_kb() {  # the command's maximum resident set size in kB
  /usr/bin/time -f 'peak_kb=%M' "$@" 2>&1 >/dev/null | sed -n 's/^peak_kb=//p' | tail -1
}

# Every run of the game starts on a new data folder, as the script was made on one.
fresh_data() {
  mktemp -d "$work/data.XXXXXX"
}

short=$(cut_script "$frames")
game_headless() {
  peak_kb env SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" \
    "$game" --headless --input "$short" --data-dir "$(fresh_data)"
}
floor_headless() {
  peak_kb env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$floor" --no-render --frames "$frames"
}
game_window() {  # $1: the script
  # A sound device, as a player has: the dummy one.
  peak_kb env SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    XDG_CACHE_HOME="$work/cache" "$game" --uncapped --input "$1" --data-dir "$(fresh_data)"
}
floor_window() {
  peak_kb "$floor" --software --frames "$frames"
}

for mode in headless window; do
  : >"$work/pairs"
  i=0
  while [ "$i" -lt "$pairs" ]; do
    if [ "$mode" = headless ]; then
      g=$(game_headless)
      f=$(floor_headless)
    else
      g=$(game_window "$short")
      f=$(floor_window)
    fi
    echo "$(awk -v k="$g" 'BEGIN { print k / 1024 }') $(awk -v k="$f" 'BEGIN { print k / 1024 }')" \
      >>"$work/pairs"
    i=$((i + 1))
  done
  bench_report "peak RSS, $mode, $frames frames (MB)" "$work/pairs"
done

# Flatness: "game" is the long run's peak, "floor" the first minute's.
long=$(cut_script "$long_frames")
: >"$work/pairs"
i=0
while [ "$i" -lt 3 ]; do
  l=$(game_window "$long")
  m=$(game_window "$short")
  echo "$(awk -v k="$l" 'BEGIN { print k / 1024 }') $(awk -v k="$m" 'BEGIN { print k / 1024 }')" \
    >>"$work/pairs"
  i=$((i + 1))
done
bench_report "peak RSS, window, $long_frames frames against the first $frames (MB)" "$work/pairs" |
  sed 's/game /long run /; s/floor /first minute /'
