#!/usr/bin/env python3
"""Finds a seed and a steering script in which the head takes pickups, for PickupsAndShopTest.

The real game plays each candidate headless. From the seeds given, the search steers with the
arrow keys, choosing a direction every 18 frames (0.3 s): at each choice it tries both ways,
plays on for a second with the choice held, and keeps a way that does not end in a death there,
preferring the one that took more pickups; when neither does, it goes back one choice and takes
the other way. A seed is done when the run has taken the pickups wanted, and the script then
leaves the run with Escape. Prints the best script found.

  tests/scenario/find_pickup_run.py build/release/pumpkin-orbit [FIRST_SEED] [SEEDS]
"""
import json
import os
import subprocess
import sys
import tempfile

THINK = 18          # frames between choices
HORIZON = 60        # frames a choice is played on before it is kept
FIRST_CHOICE = 20   # the play scene loads on frame 6
WANT_COINS = 2
WANT_POWER_UPS = 1
MAX_FRAME = 3600    # give up on a seed past a minute of play
BUDGET = 1500       # plays per seed


def script(seed, choices, end):
    lines = [f"seed {seed}", "5 press PlayButton"]
    last = 0
    for i, d in enumerate(choices):
        if d != last:
            lines.append(f"{FIRST_CHOICE + i * THINK} key {'right' if d > 0 else 'left'}")
            last = d
    lines.append(f"{end} quit")
    return "\n".join(lines) + "\n"


def play(binary, text, tmp):
    path = os.path.join(tmp, "s.txt")
    with open(path, "w") as f:
        f.write(text)
    events = os.path.join(tmp, "e.jsonl")
    subprocess.run([binary, "--headless", "--data-dir", os.path.join(tmp, "d"), "--events",
                    events, "--input", path], check=True, stderr=subprocess.DEVNULL)
    subprocess.run(["rm", "-rf", os.path.join(tmp, "d")], check=True)
    death, taken = None, []
    with open(events) as f:
        for line in f:
            e = json.loads(line)
            if e["event"] == "death" and death is None:
                death = e["frame"]
            elif e["event"] == "pickup":
                taken.append(e["template"])
    return death, taken


def enough(taken):
    coins = taken.count("Coin")
    return coins >= WANT_COINS and len(taken) - coins >= WANT_POWER_UPS


def search(binary, seed, tmp):
    choices, tried = [], []  # tried[i]: directions already tried at choice i
    plays = 0
    while plays < BUDGET:
        i = len(choices)
        frame = FIRST_CHOICE + i * THINK
        if frame > MAX_FRAME:
            return None
        options = [d for d in (1, -1) if d not in (tried[i] if i < len(tried) else [])]
        best = None
        for d in options:
            death, taken = play(binary, script(seed, choices + [d], frame + HORIZON), tmp)
            plays += 1
            if death is None and (best is None or len(taken) > len(best[1])):
                best = (d, taken)
        if best is None:
            # Both ways die: back up one choice and take its other way.
            while choices:
                choices.pop()
                if len(tried[len(choices)]) < 2:
                    break
            if not choices and tried and len(tried[0]) == 2:
                return None
            del tried[len(choices) + 1:]
            if len(tried) <= len(choices):
                tried.append([])
            continue
        if i < len(tried):
            tried[i].append(best[0])
        else:
            tried.append([best[0]])
        choices.append(best[0])
        if enough(best[1]):
            return choices, best[1], frame + HORIZON
    return None


def main():
    binary = sys.argv[1]
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    with tempfile.TemporaryDirectory() as tmp:
        for seed in range(first, first + count):
            found = search(binary, seed, tmp)
            if not found:
                print(f"seed {seed}: nothing", flush=True)
                continue
            choices, taken, leave = found
            print(f"seed {seed}: {' '.join(taken)}; leave with Escape on frame {leave}")
            print(script(seed, choices, leave).replace(f"{leave} quit", f"{leave} key escape"))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
