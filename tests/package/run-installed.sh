#!/usr/bin/env bash
# The package as a player gets it: unpacked into a temporary root, the game run from there
# with no --assets (and from a folder with no resources of its own) must find the
# resources installed beside it, say so, and come up on the main menu; with those
# resources gone it must stop with a clear message, never reading the source tree it was
# built from.
#   run-installed.sh orbcast_<version>_amd64.deb
set -euo pipefail
deb="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg-deb -x "$deb" "$root"
game="$root/usr/games/orbcast"
assets="$root/usr/share/games/orbcast"
fail() { echo "run-installed: $*" >&2; exit 1; }
cd "$work"

log="$work/run.log"
"$game" --headless --frames 120 --strict --data-dir "$work/data" --state-out "$work/state.json" \
    --screenshot "100:$work/menu.png" >"$log" 2>&1 || fail "the installed game failed: $(cat "$log")"
grep -q "assets $assets\$" "$log" || fail "the installed game did not say it reads $assets: $(cat "$log")"
grep -q '"guiActiveState": "MainMenu"' "$work/state.json" || fail "the installed game is not on the main menu"
[ -s "$work/menu.png" ] || fail "the installed game drew no picture of the menu"

mv "$assets" "$work/moved"
status=0
"$game" --headless --frames 5 --data-dir "$work/data" >"$log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "without its resources the game exited $status, not 1: $(cat "$log")"
grep -q "the resource folder $assets does not exist" "$log" ||
    fail "without its resources the game did not name the missing folder: $(cat "$log")"
echo "run-installed: $(basename "$deb") runs from an unpacked root on its own resources"
