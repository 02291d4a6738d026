#!/usr/bin/env python3
"""Writes an input script whose first run lives through every hazard kind, for the memory
benchmark.

The game is deterministic headless, so a script can be searched for: play until the head dies,
then try steering differently a little before that frame, keep the choice that lives longest,
and go on from there. The run it finds replays the same in a window (bench/rss.sh). Past
SURVIVE frames (or when the search stops) the script goes on with a loop that ends each run,
restarts and steers, until FRAMES.

    bench/make_survivor.py [GAME] [FRAMES] [SURVIVE] > bench/survivor.txt
"""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

GAME = sys.argv[1] if len(sys.argv) > 1 else "build/release/pumpkin-orbit"
FRAMES = int(sys.argv[2]) if len(sys.argv) > 2 else 36000
# Nine kinds, 20 s each, and some seconds of the last one again.
SURVIVE = int(sys.argv[3]) if len(sys.argv) > 3 else 12000
# Where a tap lands on the round button (in a run: reverse; after a death: end the run) and on
# Restart / Play (the after-run and start scenes put them in the same place); neither touches
# another button in any scene.
ROUND_BUTTON = (270, 900)
RESTART = (270, 722)
START = 30  # the frame PlayButton is pressed on
# How far before a death a different choice is tried, and how far past the old death a trial
# must get to count.
BEFORE = [4, 8, 12, 18, 24, 32, 42, 55, 70]
LOOK_PAST = 600


def script(steers, end, tail_from=None):
    lines = ["seed 1", f"{START} press PlayButton"]
    lines += [f"{f} key {k}" for f, k in steers]
    if tail_from is not None:
        # Every 4 s: end the run if it is over, restart it, and steer a little.
        f = tail_from
        while f + 240 < end:
            lines.append(f"{f} tap {ROUND_BUTTON[0]} {ROUND_BUTTON[1]}")
            lines.append(f"{f + 60} tap {RESTART[0]} {RESTART[1]}")
            lines.append(f"{f + 120} key left")
            lines.append(f"{f + 180} key right")
            f += 240
    lines.append(f"{end} quit")
    return "\n".join(lines) + "\n"


def death_frame(steers, end):
    """The frame the head dies on, or `end` when it lives that long."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "s.txt")
        with open(path, "w") as f:
            f.write(script(steers, end))
        events = os.path.join(d, "e.jsonl")
        subprocess.run([GAME, "--headless", "--input", path, "--events", events,
                        "--data-dir", os.path.join(d, "data")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, SDL_AUDIODRIVER="dummy",
                                XDG_CACHE_HOME=os.path.join(d, "cache")))
        with open(events) as f:
            for line in f:
                e = json.loads(line)
                if e["event"] == "death":
                    return e["frame"]
    return end


def main():
    steers = [(START + 40, "left")]
    dead = death_frame(steers, FRAMES)
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=4)
    stuck = 0
    # Choices undone as dead ends: never taken again, or the search would undo and redo one
    # choice for ever.
    dead_ends = set()
    while dead < SURVIVE:
        last = steers[-1][0] if steers else START
        trials = []
        for back in BEFORE:
            at = dead - back
            if at <= last:
                continue
            for key in ("left", "right"):
                if steers and steers[-1][1] == key:
                    continue  # already turning that way
                trials.append(steers + [(at, key)])
        # Also: the last choice made earlier or later.
        if steers and len(steers) > 1:
            f, k = steers[-1]
            for shift in (-12, -6, 6, 12):
                if steers[-2][0] < f + shift < dead:
                    trials.append(steers[:-1] + [(f + shift, k)])
        end = min(FRAMES, dead + LOOK_PAST)
        trials = [t for t in trials if tuple(t) not in dead_ends]
        results = list(pool.map(lambda s: (death_frame(s, end), s), trials))
        best, best_steers = max(results, key=lambda r: r[0], default=(dead, steers))
        if best > dead:
            steers, dead, stuck = best_steers, best, 0
            if dead == end and end < FRAMES:
                dead = death_frame(steers, FRAMES)
        else:
            # No single change helps: undo the last choice and try again from the death before.
            stuck += 1
            if len(steers) <= 1 or stuck > 50:
                break
            dead_ends.add(tuple(steers))
            steers = steers[:-1]
            dead = death_frame(steers, FRAMES)
        print(f"{len(steers)} choices, alive to frame {dead}", file=sys.stderr)
    sys.stdout.write("# A run found by bench/make_survivor.py: it lives through every hazard kind.\n")
    sys.stdout.write(script(steers, FRAMES, tail_from=dead + 60))


main()
