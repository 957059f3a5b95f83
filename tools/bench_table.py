#!/usr/bin/env python3
"""The table of benchmark figures in docs/benchmarks.md.

  tools/bench_table.py check [TABLE]
      Every RESULT name a benchmark declares (the list given to bench::Run in
      bench/*_bench.cpp, the `results` array of each bench/*_bench.sh) has exactly one row,
      under its benchmark, and the table has no other rows. Exit 1 naming each difference.
  tools/bench_table.py update LOG "MACHINE" [TABLE]
      Writes the figures of a `make bench` log (its "== <bench>" headers and RESULT lines)
      into the "Last" column, and MACHINE (cores, load, date) into the line above the table.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ROW = re.compile(r"^\| `([a-z0-9_]+)` \| `([a-z0-9_.]+)` \|")


def declared():
    names = {}
    for src in sorted((ROOT / "bench").glob("*_bench.cpp")):
        m = re.search(r"bench::Run run\(argc, argv,\s*\{(.*?)\}\);", src.read_text(), re.S)
        if not m:
            sys.exit(f"{src.relative_to(ROOT)}: no bench::Run with its RESULT names")
        for name in re.findall(r'"([a-z0-9_]+)"', m.group(1)):
            names[name] = src.stem
    for sh in sorted((ROOT / "bench").glob("*_bench.sh")):
        m = re.search(r"^results=\((.*?)\)", sh.read_text(), re.S | re.M)
        if not m:
            sys.exit(f"bench/{sh.name}: no results=( ... ) list")
        for name in m.group(1).split():
            names[name] = sh.name
    return names


def check(table):
    rows = {}
    problems = []
    for n, line in enumerate(table.read_text().splitlines(), 1):
        m = ROW.match(line)
        if not m:
            continue
        if m.group(1) in rows:
            problems.append(f"{table.name}:{n}: `{m.group(1)}` has a second row")
        rows[m.group(1)] = (m.group(2), n)
    names = declared()
    for name, bench in sorted(names.items()):
        if name not in rows:
            problems.append(f"{table.name}: no row for `{name}` ({bench})")
        elif rows[name][0] != bench:
            problems.append(f"{table.name}:{rows[name][1]}: `{name}` is under `{rows[name][0]}`, it is {bench}'s")
    for name, (bench, n) in sorted(rows.items()):
        if name not in names:
            problems.append(f"{table.name}:{n}: `{name}` is declared by no benchmark")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def update(table, log, machine):
    figures, bench = {}, None
    for line in pathlib.Path(log).read_text(errors="replace").splitlines():
        if line.startswith("== "):
            bench = pathlib.Path(line[3:].strip()).name
        m = re.match(r"^RESULT ([a-z0-9_]+) (\S+) (\S+)$", line)
        if m and bench:
            figures[(bench, m.group(1))] = m.group(2)
    out = []
    for line in table.read_text().splitlines():
        m = ROW.match(line)
        if m and (m.group(2), m.group(1)) in figures:
            cells = line.split(" | ")
            cells[-1] = figures[(m.group(2), m.group(1))] + " |"
            line = " | ".join(cells)
        if line.startswith("Last figures: "):
            line = "Last figures: " + machine + "."
        out.append(line)
    table.write_text("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 2 and sys.argv[1] == "check":
        sys.exit(check(pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "docs" / "benchmarks.md"))
    if len(sys.argv) >= 4 and sys.argv[1] == "update":
        table = pathlib.Path(sys.argv[4]) if len(sys.argv) > 4 else ROOT / "docs" / "benchmarks.md"
        sys.exit(update(table, sys.argv[2], sys.argv[3]))
    sys.exit(__doc__)
