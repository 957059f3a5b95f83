#!/usr/bin/env bash
# Time from starting the game to its first frame shown in a window, as a player meets it:
# the real binary on a private X server (Xvfb), a fresh data folder each run (the sounds'
# cache kept from a first run, as after the first launch). The game prints a line after
# each frame it has shown (--report-frames); the clock runs from just before the process
# is started to that first line.
#
#   bench/first_frame_bench.sh [--game PATH] [--runs N] [--size WxH] [--quick]
#
# Prints each run and the median as the RESULT line listed in `results` below; the run
# fails when the lines printed are not those listed. --quick starts the game twice (its
# figure is no measure). Where no X server can start it prints one line and exits 0.
# Needs Xvfb and python3. Run by hand or by `make bench`; the time depends on the machine
# and what else runs on it (the load is printed).
set -u
results=(window_first_frame_ms)
game=build/dev/orbcast
runs=7
size=720x1280
while [ $# -gt 0 ]; do
  case "$1" in
    --game) game=$2; shift 2;;
    --runs) runs=$2; shift 2;;
    --size) size=$2; shift 2;;
    --quick) runs=1; shift;;
    *) echo "first_frame_bench: unknown option $1" >&2; exit 2;;
  esac
done
command -v Xvfb >/dev/null || { echo "first_frame_bench: skipped: no X server could start here (Xvfb is not installed)"; exit 0; }
command -v python3 >/dev/null || { echo "first_frame_bench: python3 is missing (apt-get install python3)" >&2; exit 2; }
[ -x "$game" ] || { echo "first_frame_bench: no game at $game (make build, or --game PATH)" >&2; exit 2; }
assets=$(cd "$(dirname "$0")/.." && pwd)/assets

exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null)
xpid=$!
read -r -t 10 disp <&3 || { echo "first_frame_bench: skipped: no X server could start here (Xvfb)"; exit 0; }
export DISPLAY=:$disp
work=$(mktemp -d /tmp/first_frame_bench.XXXXXX)
cleanup() { kill "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

python3 - "$game" "$assets" "$work" "$runs" <<'PY' | tee "$work/results.txt"
import os, shutil, subprocess, sys, time
game, assets, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def first_frame(data):
    t0 = time.perf_counter()
    p = subprocess.Popen([game, "--assets", assets, "--data-dir", data, "--log-level", "error",
                          "--report-frames"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    ms = None
    for line in p.stdout:
        if line.startswith("frame 1 "):
            ms = (time.perf_counter() - t0) * 1000
            break
    p.terminate()
    p.wait()
    if ms is None:
        sys.exit("first_frame_bench: the game showed no frame")
    return ms
seed = os.path.join(work, "seed")
first_frame(seed)  # the first launch: sounds synthesised into the cache
times = []
for i in range(runs):
    data = os.path.join(work, f"run{i}")
    os.makedirs(data)
    shutil.copytree(os.path.join(seed, "cache"), os.path.join(data, "cache"))
    times.append(first_frame(data))
    print(f"run {i + 1}: {times[-1]:.1f} ms")
times.sort()
print(f"load average: {' '.join(open('/proc/loadavg').read().split()[:3])}, {os.cpu_count()} cores")
print(f"RESULT window_first_frame_ms {times[len(times) // 2]:.1f} ms")
PY
[ "${PIPESTATUS[0]}" = 0 ] || exit 1
# The RESULT lines printed are exactly those listed.
printed=$(sed -n 's/^RESULT \([a-z0-9_]*\) .*/\1/p' "$work/results.txt" | sort)
declared=$(printf '%s\n' "${results[@]}" | sort)
if [ "$printed" != "$declared" ]; then
  echo "first_frame_bench: the RESULT lines printed differ from those listed: $(echo $printed)" >&2
  exit 1
fi
