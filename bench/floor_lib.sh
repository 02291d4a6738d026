# Shared steps of the start-up and memory benchmarks (sourced, not run).
# Needs: $game, $floor_src. Sets: $work (a temporary folder, removed at exit), $floor, $shim.

bench_prepare() {
  if [ ! -x "$game" ]; then
    echo "no game at $game: build the release preset first" >&2
    exit 1
  fi
  floor_build=build/floor
  if [ ! -x "$floor_build/floor" ]; then
    cmake -S "$floor_src" -B "$floor_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$floor_build" >/dev/null
  fi
  floor=$floor_build/floor
  shim=$PWD/build/first-present-shim.so
  if [ ! -f "$shim" ]; then
    gcc -shared -fPIC -O2 -o "$shim" "$floor_src/first-present-shim.c" -ldl
  fi
  work=$(mktemp -d)
  xvfb_pid=
  trap bench_cleanup EXIT INT TERM
  mkdir -p "$work/data"
}

bench_cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}

# One X server for the whole batch, so that its start-up is in no run's time.
bench_start_x() {
  display=:$((90 + $$ % 100))
  Xvfb "$display" -screen 0 640x1129x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  i=0
  until xdpyinfo -display "$display" >/dev/null 2>&1 || [ -e "/tmp/.X11-unix/X${display#:}" ]; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then
      echo "Xvfb did not start" >&2
      exit 1
    fi
    sleep 0.05
  done
  sleep 0.2
  export DISPLAY="$display"
}

# Prints "TITLE: game median, floor median, median ratio" from lines of "GAME FLOOR".
bench_report() {
  awk -v title="$1" '
    function median(a, n,    i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j > 0 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    NF == 2 && $2 > 0 { n++; g[n] = $1; f[n] = $2; r[n] = $1 / $2 }
    END {
      if (n == 0) { print title ": no measurements"; exit 1 }
      printf "%s: game %.1f, floor %.1f, ratio %.2f (median of %d pairs)\n", title, median(g, n), median(f, n), median(r, n), n
    }' "$2"
}
