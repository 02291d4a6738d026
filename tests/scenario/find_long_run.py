#!/usr/bin/env python3
"""Finds steering after a fixed prefix of a script so that the run lives past a survival time.

  tests/scenario/find_long_run.py build/release/pumpkin-orbit PREFIX PLAY_FRAME [SECONDS]

PREFIX is an input script that ends by pressing PlayButton on PLAY_FRAME (its gameplay draws,
e.g. the wheel's spins, change the run that follows, so the steering must be found after them).
The search steers with the arrow keys, choosing a direction every 18 frames (0.3 s): at each
choice it tries right, then left, playing on for a second with the choice held, and keeps the
first way that does not end in a death there; when neither does, it goes back one choice and takes the other way.
It stops once the run has lived SECONDS seconds (default 21), and prints the steering lines.
"""
import json
import os
import subprocess
import sys
import tempfile

THINK = 18
HORIZON = 60
BUDGET = 3000


def play(binary, text, tmp):
    path = os.path.join(tmp, "s.txt")
    with open(path, "w") as f:
        f.write(text)
    events = os.path.join(tmp, "e.jsonl")
    subprocess.run(["rm", "-rf", os.path.join(tmp, "d")], check=True)
    subprocess.run([binary, "--headless", "--data-dir", os.path.join(tmp, "d"), "--events",
                    events, "--input", path], check=True, stderr=subprocess.DEVNULL)
    death, seconds = None, 0
    with open(events) as f:
        for line in f:
            e = json.loads(line)
            if e["event"] == "death" and death is None:
                death = e["frame"]
            elif e["event"] == "second" and death is None:
                seconds = e["seconds"]
    return death, seconds


def steering(first, choices):
    lines, last = [], 0
    for i, d in enumerate(choices):
        if d != last:
            lines.append(f"{first + i * THINK} key {'right' if d > 0 else 'left'}")
            last = d
    return lines


def main():
    binary, prefix, play_frame = sys.argv[1], open(sys.argv[2]).read(), int(sys.argv[3])
    want = int(sys.argv[4]) if len(sys.argv) > 4 else 21
    first = play_frame + 15
    choices, tried, plays = [], [], 0
    with tempfile.TemporaryDirectory() as tmp:
        while plays < BUDGET:
            i = len(choices)
            frame = first + i * THINK
            options = [d for d in (1, -1) if d not in (tried[i] if i < len(tried) else [])]
            best = None
            for d in options:
                text = prefix + "\n".join(steering(first, choices + [d])) + \
                    f"\n{frame + HORIZON} quit\n"
                death, seconds = play(binary, text, tmp)
                plays += 1
                if death is None:
                    best = (d, seconds)
                    break
            if best is None:
                while choices:
                    choices.pop()
                    if len(tried[len(choices)]) < 2:
                        break
                del tried[len(choices) + 1:]
                if len(tried) <= len(choices):
                    tried.append([])
                continue
            if i < len(tried):
                tried[i].append(best[0])
            else:
                tried.append([best[0]])
            choices.append(best[0])
            if best[1] >= want:
                print("\n".join(steering(first, choices)))
                return
    print("nothing found", file=sys.stderr)
    sys.exit(1)


if __name__ == "__main__":
    main()
