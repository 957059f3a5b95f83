#!/usr/bin/env bash
# Installs whatever Debian package of the given lists (deps/debian.txt unless told) is
# missing. Runs apt-get update once, and only when something is missing. A package named
# with an architecture ("libsdl2-dev:arm64") adds that architecture to dpkg first.
# Usage: install-deps.sh [LIST...]   (lists relative to the repository or absolute)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(deps/debian.txt)
missing=()
arches=()
for list in "${lists[@]}"; do
    case "$list" in /*) ;; *) list="$here/$list" ;; esac
    while read -r pkg; do
        pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
        [ -z "$pkg" ] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
            case "$pkg" in *:*) arches+=("${pkg##*:}") ;; esac
        fi
    done < "$list"
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
for arch in $(printf '%s\n' "${arches[@]+"${arches[@]}"}" | sort -u); do
    if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        echo "adding the $arch architecture to dpkg"
        $sudo dpkg --add-architecture "$arch"
    fi
done
export DEBIAN_FRONTEND=noninteractive

# Another package manager run (unattended upgrades on a fresh machine, a second install)
# may hold apt's lock: then this says so and waits for it, up to lock_timeout seconds.
# apt-get install waits by itself (DPkg::Lock::Timeout); apt-get update fails at once on
# the package lists' lock, so it is tried again every few seconds.
lock_timeout=300
apt_get() {
    local errors status
    errors="$(mktemp)"
    status=0
    $sudo apt-get "$@" 2>"$errors" || status=$?
    if [ "$status" -ne 0 ] && grep -q "Could not get lock" "$errors"; then
        echo "waiting up to ${lock_timeout} s for another package manager run to let go of apt's lock:"
        grep -m 1 "Could not get lock" "$errors" || true
        local deadline=$((SECONDS + lock_timeout))
        while :; do
            status=0
            $sudo apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" \
                2>"$errors" || status=$?
            if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
                break
            fi
            sleep 5
        done
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
}
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
