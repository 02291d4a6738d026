#!/usr/bin/env bash
# CPU per simulated frame, headless, of the game against the floor program (bare SDL2 + Box2D
# drawing the same kind of play scene, in ../shared/perf): each is run for a long and a short
# run, and (CPU of the long − CPU of the short) ÷ the difference in frames drops start-up out.
# Runs alternate game, floor, game, floor… for PAIRS pairs; the median of the per-pair ratios is
# what counts, as the machine is shared and noisy.
#
#   bench/compare_floor.sh [GAME_BINARY]     (default build/release/pumpkin-orbit)
#   PAIRS=5 LONG=60000 SHORT=6000 FLOOR_SRC=../shared/perf bench/compare_floor.sh
#
# The game plays a scripted loop of runs: Play, the round button every 40 frames (reversing the
# turn; after a death it ends the run), Restart 20 frames later, so most frames are play frames
# with hazards falling and a few are scene loads and the after-run scene.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/release/pumpkin-orbit}"
floor_src="${FLOOR_SRC:-$root/../shared/perf}"
pairs="${PAIRS:-5}"
long="${LONG:-60000}"
short="${SHORT:-6000}"
out="$root/build/floor"

if [[ ! -x "$out/floor" ]]; then
  cmake -S "$floor_src" -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$out" -j8 >/dev/null
fi
[[ -x "$game" ]] || { echo "no game binary at $game (build the release preset first)" >&2; exit 1; }

script="$out/busy-run.txt"
{
  echo "5 press PlayButton"
  for ((f = 40; f < long; f += 40)); do
    echo "$f tap 270 872"
    echo "$((f + 20)) tap 270 722"
  done
} >"$script"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Prints the CPU seconds (user + system) the command took, in microseconds.
cpu_us() {
  local t
  t="$( ( "$@" >/dev/null 2>&1; times ) | tail -1)"
  # `times` prints the children's "XmY.ZZZs XmY.ZZZs".
  awk '{
    n = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); n += p[1] * 60 + p[2] }
    printf "%d\n", n * 1e6
  }' <<<"$t"
}

game_run() {
  local data
  data="$(mktemp -d)"
  cpu_us "$game" --headless --input "$script" --frames "$1" --data-dir "$data"
  rm -rf "$data"
}
floor_run() {
  cpu_us "$out/floor" --no-render --frames "$1"
}

per_frame() {  # runner -> µs per frame
  local a b
  a="$("$1" "$long")"
  b="$("$1" "$short")"
  awk -v a="$a" -v b="$b" -v n="$((long - short))" 'BEGIN { printf "%.2f\n", (a - b) / n }'
}

ratios=()
for ((i = 1; i <= pairs; i++)); do
  g="$(per_frame game_run)"
  f="$(per_frame floor_run)"
  r="$(awk -v g="$g" -v f="$f" 'BEGIN { printf "%.2f\n", g / f }')"
  ratios+=("$r")
  echo "pair $i: game ${g} µs/frame, floor ${f} µs/frame, ratio ${r}"
done
median="$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
echo "median ratio: $median"
