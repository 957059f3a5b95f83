#!/usr/bin/env bash
# make fuzz: builds the fuzz targets (preset fuzz: clang, libFuzzer, ASan, UBSan) and runs
# each for FUZZ_RUNS inputs (10^6 unless told), FUZZ_JOBS targets at once (4 unless told),
# then reports each target's runs and findings. FUZZ_TARGETS="anim replay" runs only those.
#
# Each target starts from its seeds (the game's own files of its kind, tests/replays, and
# fuzz/corpus/<name>: hand-made seeds and every input that once found a fault) copied into
# build/fuzz/run/corpus/<name>, where libFuzzer also keeps the new inputs it finds. A
# finding (crash, sanitizer report, unexpected exception, hang past 10 s, memory past
# 2 GB) is written to build/fuzz/run/findings/<name>/; the log beside it tells what it was.
set -uo pipefail
cd "$(dirname "$0")/.."
runs="${FUZZ_RUNS:-1000000}"
jobs="${FUZZ_JOBS:-4}"
build_jobs="${JOBS:-4}"

missing=()
while read -r pkg; do
    pkg="${pkg%%#*}"; pkg="${pkg//[[:space:]]/}"
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < fuzz/debian.txt
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing what fuzzing needs: ${missing[*]}"
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" || exit 1
fi

cmake --preset fuzz >/dev/null || exit 1
cmake --build build/fuzz -j "$build_jobs" || exit 1

out=build/fuzz/run
mkdir -p "$out"
targets=()
while read -r name src suffix seeds; do
    case "$name" in ""|\#*) continue ;; esac
    if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
    mkdir -p "$out/corpus/$name"
    rm -rf "$out/findings/$name" && mkdir -p "$out/findings/$name"
    if [ "$seeds" != "-" ]; then
        find "$seeds" -type f -name "*$suffix" -exec cp -n {} "$out/corpus/$name/" \;
    fi
    [ -d "fuzz/corpus/$name" ] && cp -n fuzz/corpus/"$name"/* "$out/corpus/$name/" 2>/dev/null
    targets+=("$name")
done < fuzz/targets.txt

run_one() {
    local name="$1"
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        "build/fuzz/fuzz_$name" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$name/" "$out/corpus/$name" >"$out/$name.log" 2>&1
    echo "$name: finished (exit $?)"
}
export -f run_one
export out runs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

echo
printf '%-14s %12s  %s\n' target runs findings
status=0
for name in "${targets[@]}"; do
    done_runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | tail -1 | grep -o '[0-9]*$')"
    found="$(find "$out/findings/$name" -type f | wc -l)"
    what=""
    if [ "$found" -gt 0 ]; then
        status=1
        what="  ($(grep -m1 -E 'ERROR: |runtime error|deadly signal|uncaught|timeout|out-of-memory' "$out/$name.log" | cut -c1-120))"
        what="$what -> $(find "$out/findings/$name" -type f | head -3 | tr '\n' ' ')"
    fi
    printf '%-14s %12s  %s%s\n' "$name" "${done_runs:-?}" "$found" "$what"
done
exit $status
