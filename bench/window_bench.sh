#!/usr/bin/env bash
# Frame times of the game in a real window, on a private X server (Xvfb), as a player
# meets them: the main menu, a busy level (level 4, start tapped, Right held) and the
# end-level screen after winning level 1. Each scene is a --record run; the recording's
# per-frame "dt" is the wall-clock duration of that frame, and --report-frames gives each
# frame's own work (from its start until it would wait for the next frame's start). The
# frames of the scene itself (found from the game's state lines in its debug log) give
# the percentiles.
#
#   bench/window_bench.sh [--game PATH] [--seconds S] [--out DIR] [--size WxH] [--quick]
#                         [-- EXTRA GAME FLAGS]
#
# Prints per-scene lines and the RESULT lines listed in `results` below: per scene its
# p50 and p95, and over all three scenes' frames together the p50, p95 and p99 of the
# frame times and the p95 of the frames' own work. The run fails when the lines printed
# are not those listed. --quick holds each scene only briefly (its figures are no
# measure). Where no X server can start it prints one line and exits 0. Needs Xvfb,
# xdotool, sqlite3 and python3. Run by hand or by `make bench`; frame times depend on the
# machine and what else runs on it (the load is printed).
set -u
results=(window_menu_frame_p50_ms window_menu_frame_p95_ms window_level_frame_p50_ms window_level_frame_p95_ms
  window_end_frame_p50_ms window_end_frame_p95_ms window_frame_p50_ms window_frame_p95_ms window_frame_p99_ms
  window_frame_work_p95_ms)
game=build/dev/orbcast
seconds=8
settle=60  # frames left out at the start of each scene
out=""
size=720x1280
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case "$1" in
    --game) game=$2; shift 2;;
    --seconds) seconds=$2; shift 2;;
    --out) out=$2; shift 2;;
    --size) size=$2; shift 2;;
    --quick) seconds=2.5; settle=10; shift;;
    *) echo "window_bench: unknown option $1" >&2; exit 2;;
  esac
done
[ "${1:-}" = -- ] && shift
extra=("$@")
command -v Xvfb >/dev/null || { echo "window_bench: skipped: no X server could start here (Xvfb is not installed)"; exit 0; }
for t in xdotool sqlite3 python3; do
  command -v $t >/dev/null || { echo "window_bench: $t is missing (apt-get install xvfb xdotool sqlite3 python3)" >&2; exit 2; }
done
[ -x "$game" ] || { echo "window_bench: no game at $game (make build, or --game PATH)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/window_bench.XXXXXX)
mkdir -p "$out"
assets=$(cd "$(dirname "$0")/.." && pwd)/assets

exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null)
xpid=$!
read -r -t 10 disp <&3 || { echo "window_bench: skipped: no X server could start here (Xvfb)"; exit 0; }
export DISPLAY=:$disp
gpid=""
cleanup() { [ -n "$gpid" ] && kill "$gpid" 2>/dev/null; kill "$xpid" 2>/dev/null; }
trap cleanup EXIT

# start SCENE DATADIR: the game in a window, recording; sets gpid and win.
start() {
  "$game" --assets "$assets" --data-dir "$2" --log-level debug --record "$out/$1.rec" --report-frames "${extra[@]}" \
    >"$out/$1.log" 2>&1 &
  gpid=$!
  win=""
  for _ in $(seq 100); do win=$(xdotool search --pid "$gpid" 2>/dev/null | head -1); [ -n "$win" ] && break; sleep 0.1; done
  [ -n "$win" ] || { echo "window_bench: no window appeared; see $out/$1.log" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$win")"  # WIDTH, HEIGHT
}
# await SCENE PATTERN [TIMEOUT]: waits for a line of the game's log.
await() {
  for _ in $(seq $(( ${3:-30} * 10 ))); do grep -q "$2" "$out/$1.log" && return 0; sleep 0.1; done
  echo "window_bench: '$2' did not come within ${3:-30} s; see $out/$1.log" >&2; exit 1
}
stop() { kill -TERM "$gpid"; wait "$gpid"; gpid=""; }
tap_start() { xdotool mousemove --window "$win" $((WIDTH / 2)) $((HEIGHT * 70 / 100)) click 1; }

# The main menu of a first launch.
data=$(mktemp -d); start menu "$data"
await menu "interface MainMenu"
sleep "$seconds"; stop; rm -rf "$data"

# Level 4, Right held from the start tap.
data=$(mktemp -d)
"$game" --headless --frames 2 --assets "$assets" --data-dir "$data" >/dev/null 2>&1
sqlite3 "$data/prefs.sqlite" "insert or replace into prefs values('level',4,NULL)"
start level "$data"
await level "interface MainMenu"; sleep 1
tap_start; await level "interface InGame"
xdotool keydown --window "$win" Right
sleep "$seconds"; xdotool keyup --window "$win" Right; stop; rm -rf "$data"

# Level 1 run to the finish, then the success screen left standing.
data=$(mktemp -d); start end "$data"
await end "interface MainMenu"; sleep 1
tap_start; await end "interface InGame"
xdotool keydown --window "$win" Right
await end "interface SuccessLevel" 60
xdotool keyup --window "$win" Right
sleep "$seconds"; stop; rm -rf "$data"

kill "$xpid" 2>/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
python3 - "$out" "$settle" <<'EOF' | tee "$out/results.txt"
import json, re, sys
out, settle = sys.argv[1], int(sys.argv[2])
# The frames of each scene: from its state (plus a second to settle) to the next state change.
scenes = [("menu", "MainMenu"), ("level", "InGame"), ("end", "SuccessLevel")]
def pct(v, p):
    v = sorted(v)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]
pooled, work = [], []
for name, state in scenes:
    dts = [json.loads(l)["dt"] * 1000 for l in open(f"{out}/{name}.rec").read().splitlines()[1:]]
    log = open(f"{out}/{name}.log").read()
    works = {int(m.group(1)): int(m.group(2)) / 1000
             for m in re.finditer(r"^frame (\d+) \d+ us \d+ cpu_us (\d+) work_us$", log, re.M)}
    first, last = None, len(dts)
    for m in re.finditer(r"interface (\w+) \(frame (\d+)\)", log):
        if m.group(1) == state and first is None:
            first = int(m.group(2))
        elif first is not None:
            last = min(last, int(m.group(2)) - 1)
            break
    if first is None:
        sys.exit(f"window_bench: {name}: the game never reached {state}")
    frames = dts[first + settle:last]  # frame n is line n; a second to settle
    if len(frames) < settle:
        sys.exit(f"window_bench: {name}: only {len(frames)} frames in {state}")
    pooled += frames
    work += [works[n + 1] for n in range(first + settle, last) if n + 1 in works]  # dts[n] is frame n+1
    fps = 1000 * len(frames) / sum(frames)
    print(f"{name:6s} frames {len(frames):4d}  p50 {pct(frames, 50):6.2f} ms  p95 {pct(frames, 95):6.2f} ms"
          f"  p99 {pct(frames, 99):6.2f} ms  mean fps {fps:5.1f}")
    print(f"RESULT window_{name}_frame_p50_ms {pct(frames, 50):.2f} ms")
    print(f"RESULT window_{name}_frame_p95_ms {pct(frames, 95):.2f} ms")
print(f"RESULT window_frame_p50_ms {pct(pooled, 50):.2f} ms")
print(f"RESULT window_frame_p95_ms {pct(pooled, 95):.2f} ms")
print(f"RESULT window_frame_p99_ms {pct(pooled, 99):.2f} ms")
if not work:
    sys.exit("window_bench: the game reported no frame's work (--report-frames)")
print(f"RESULT window_frame_work_p95_ms {pct(work, 95):.2f} ms")
EOF
[ "${PIPESTATUS[0]}" = 0 ] || exit 1
# The RESULT lines printed are exactly those listed.
printed=$(sed -n 's/^RESULT \([a-z0-9_]*\) .*/\1/p' "$out/results.txt" | sort)
declared=$(printf '%s\n' "${results[@]}" | sort)
if [ "$printed" != "$declared" ]; then
  echo "window_bench: the RESULT lines printed differ from those listed:" >&2
  diff <(echo "$declared") <(echo "$printed") | grep -v '^[<>] *$' | sed -n 's/^</  listed, not printed:/p; s/^>/  printed, not listed:/p' >&2
  exit 1
fi
