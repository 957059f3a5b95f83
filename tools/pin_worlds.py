#!/usr/bin/env python3
"""Rewrites one column of the pinned world hashes in tests/support/PinnedWorlds.h.

Plays each row of the table (a recording in tests/replays, or the bot with a seed) with the
game given, headless from a fresh data folder, and writes the worldHash of its --state-out
file into the column. Prints each row that moved. A commit that changes the table says why
the worlds moved.

  tools/pin_worlds.py                                  # amd64, with build/dev/orbcast
  tools/pin_worlds.py --game build/phone/orbcast --column arm64 \\
      --emulator "qemu-aarch64-static -L /"            # the phone's column (make phone first)
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "tests", "support", "PinnedWorlds.h")
ROW = re.compile(r'^(\s*\{"(?P<name>[^"]+)", (?P<replay>"[^"]*"|nullptr), (?P<seed>\d+), '
                 r'(?P<frames>-?\d+), \{)(?P<hashes>[^}]*)(\}\},\s*)$')


def columns(text):
    m = re.search(r'kPinnedColumns\[\] = \{([^}]*)\}', text)
    return [c.strip().strip('"') for c in m.group(1).split(",")]


def play(game, emulator, row, workdir):
    data = os.path.join(workdir, row["name"])
    state = os.path.join(workdir, row["name"] + ".json")
    args = emulator + [game, "--headless", "--assets", os.path.join(ROOT, "assets"), "--data-dir", data,
                       "--state-out", state]
    if row["replay"] != "nullptr":
        args += ["--replay", os.path.join(ROOT, "tests", "replays", row["replay"].strip('"'))]
    else:
        args += ["--autoplay", "--seed", row["seed"]]
    if int(row["frames"]) >= 0:
        args += ["--frames", row["frames"]]
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        sys.exit(f"{row['name']}: the game ended with {run.returncode}\n{run.stdout}")
    with open(state) as f:
        return json.load(f)["worldHash"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "dev", "orbcast"))
    parser.add_argument("--column", default="amd64")
    parser.add_argument("--emulator", default="", help="the command that runs a game built for another processor")
    opts = parser.parse_args()
    with open(TABLE) as f:
        lines = f.read().split("\n")
    names = columns("\n".join(lines))
    if opts.column not in names:
        sys.exit(f"no column {opts.column}; the table has {', '.join(names)}")
    col = names.index(opts.column)
    emulator = shlex.split(opts.emulator)
    moved = 0
    with tempfile.TemporaryDirectory(prefix="orbcast-pin-") as workdir:
        for i, line in enumerate(lines):
            m = ROW.match(line)
            if not m:
                continue
            hashes = [h.strip().strip('"') for h in m.group("hashes").split(",")]
            new = play(opts.game, emulator, m.groupdict(), workdir)
            if hashes[col] != new:
                print(f"{m.group('name')}: {hashes[col] or '(none)'} -> {new}")
                moved += 1
            hashes[col] = new
            lines[i] = m.group(1) + ", ".join(f'"{h}"' for h in hashes) + m.group(7)
    with open(TABLE, "w") as f:
        f.write("\n".join(lines))
    print(f"{opts.column}: {moved} of the pinned worlds moved")


if __name__ == "__main__":
    main()
