#!/bin/sh
# Remakes cmake/function-order.txt: the game's functions that its runs execute, which the release
# build places first in the binary (CMakeLists.txt), so that a run touches few of its code pages
# (the kernel maps code in runs of 64 kB around each page first used: spread among the code never
# run, the functions a run uses map nearly all of it).
#
# Runs the release build under callgrind: a headless run of the memory benchmark's script
# (bench/survivor.txt, its first minute), then two short runs of it in a software-rendered window
# on Xvfb, one with an empty picture cache and one reading the cache that left. The file lists
# the headless run's functions first, then what only the windows ran, each part sorted, so that it
# changes where the code did. A function missing from it (new code) is merely placed after them.
#
#   tools/function-order.sh   (from the repository's root, after a release build; needs valgrind
#                              and Xvfb; takes about a minute and a half)
# Environment: PO_GAME (default build/release/pumpkin-orbit).
set -eu
export LC_ALL=C
game=${PO_GAME:-build/release/pumpkin-orbit}
out=cmake/function-order.txt
script=bench/survivor.txt
if [ ! -x "$game" ]; then
  echo "no game at $game: build the release preset first" >&2
  exit 1
fi
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The script cut to end on `quit` at frame $1.
cut_script() {
  awk -v end="$1" '/^[0-9]/ && $1 + 0 >= end { exit } { print } END { print end " quit" }' \
    "$script" >"$work/script-$1.txt"
  echo "$work/script-$1.txt"
}

# The functions of the game's own binary that a run under callgrind executed, one a line.
# $1: the run's name; $2: its environment (words without spaces); the rest: its arguments.
profile() {
  name=$1
  environment=$2
  shift 2
  # shellcheck disable=SC2086
  if ! env $environment valgrind --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/$name.out" "$game" --data-dir "$(mktemp -d "$work/data.XXXXXX")" \
    "$@" >/dev/null 2>&1; then
    echo "the $name run failed" >&2
    exit 1
  fi
  callgrind_annotate --threshold=100 --show-percs=no "$work/$name.out" 2>/dev/null |
    awk -v obj="[$binary]" '$NF == obj { print $(NF - 1) }' |
    sed 's/^[^:]*://' | grep -E '^[A-Za-z_][A-Za-z0-9_.$]*$' | sort -u >"$work/$name.txt"
}

binary=$(readlink -f "$game")
headless=$(cut_script 3600)
profile headless "SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$work/cache" --headless --input "$headless"

display=:$((90 + $$ % 100))
Xvfb "$display" -screen 0 640x1129x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
i=0
until [ -e "/tmp/.X11-unix/X${display#:}" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ]; then
    echo "Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
sleep 0.2
window=$(cut_script 600)
for run in window-cold window-warm; do
  profile "$run" "DISPLAY=$display SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
SDL_FRAMEBUFFER_ACCELERATION=0 XDG_CACHE_HOME=$work/cache-window" --uncapped --input "$window"
done

sort -u "$work/window-cold.txt" "$work/window-warm.txt" | comm -23 - "$work/headless.txt" \
  >"$work/window-only.txt"
{
  echo "# Made by tools/function-order.sh: the functions a headless run of bench/survivor.txt"
  echo "# executes, then those only a window adds. The release build places them first, in this"
  echo "# order (cmake/FunctionOrder.cmake)."
  cat "$work/headless.txt" "$work/window-only.txt"
} >"$out"
echo "$out: $(wc -l <"$work/headless.txt") functions of the headless run, then" \
  "$(wc -l <"$work/window-only.txt") more of the window's"
