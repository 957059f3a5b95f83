#!/usr/bin/env python3
"""Writes tests/replays/three-levels.replay: a generated input that plays levels 1 to 3
from a fresh store through their success screens, at fixed 1/60 s frames.

Each level: a tap on the start control once the main menu is in, the right arrow held
until the finish line (on level 2, whose finish line stays shut while its enemy lives,
held to under the enemy's hover platform, then a cast on the joystick: the sphere
steered straight up to the enemy, held there while it grows, and let go to burst on it,
which wins the level), and 5.5 s after the win (the success screen dims in for 0.5 s
after 2 s, its footer comes in 1.25 s + 1 s later) a tap on the rewarded button in the
middle of the screen, 310 px above the bottom. The frame of each win is read from the
game's own debug log, so the file is made level by level:

    python3 tests/e2e/three_levels_replay.py build/dev/orbcast
"""
import json
import re
import subprocess
import sys
import tempfile

DT = 1.0 / 60.0
RIGHT = 71  # engine key number of the right arrow
BUTTON = (360, 310)
START = (360, 640)
STICK = (592, 132)  # the middle of the joystick (bottom right); 52 px is full deflection


def write(path, events, frames):
    with open(path, "w") as f:
        f.write(json.dumps({"format": "orbcast-replay", "version": 1, "seed": 1, "screen": [720, 1280]}) + "\n")
        for i in range(frames):
            line = {"dt": DT}
            if i in events:
                line["events"] = events[i]
            f.write(json.dumps(line) + "\n")


def wins(game, path):
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([game, "--headless", "--replay", path, "--data-dir", data, "--log-level", "debug"],
                             capture_output=True, text=True, check=True)
    return [int(m) for m in re.findall(r"state: game WinStage, interface InGame \(frame (\d+)\)", out.stdout + out.stderr)]


def main():
    game = sys.argv[1]
    target = "tests/replays/three-levels.replay"
    events = {}
    start = 40  # the main menu is in after 15 frames; the level is built by then
    for level in range(3):
        events.setdefault(start, []).append(["down", *START])
        events.setdefault(start + 2, []).append(["up", *START])
        events.setdefault(start + 4, []).append(["key_down", RIGHT])
        if level == 1:
            # Right for 1.15 s (to x 4, two coins on the way), then the cast.
            stop = start + 4 + 69
            events.setdefault(stop, []).append(["key_up", RIGHT])
            press = stop + 2
            events.setdefault(press, []).append(["down", *STICK])
            hold = int(3.6 * 60)
            for f in range(1, hold):
                if f < 75:
                    at = (STICK[0], STICK[1] + 60)  # up, full speed
                else:
                    at = (STICK[0] + (8 if f % 2 else -8), STICK[1])  # held where it is
                events.setdefault(press + f, []).append(["move", *at])
            events.setdefault(press + hold, []).append(["up", *STICK])
        write(target, events, start + 60 * 30)
        won = wins(game, target)
        if len(won) <= level:
            sys.exit(f"level {level + 1} was not won")
        w = won[level]
        if level != 1:
            events.setdefault(w + 2, []).append(["key_up", RIGHT])
        tap = w + int(5.5 * 60)
        events.setdefault(tap, []).append(["down", *BUTTON])
        events.setdefault(tap + 3, []).append(["up", *BUTTON])
        # 1.8 s to the result, a frame to build, the menu's 0.25 s entry, and a margin.
        start = tap + 3 + 108 + 1 + 15 + 30
    write(target, events, start + 30)


main()
