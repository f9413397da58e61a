#!/usr/bin/env bash
# Builds the fuzz drivers (clang with libFuzzer, address and undefined-behaviour
# sanitizers), gathers their seed corpora and runs each driver for a given time.
#
#   scripts/fuzz.sh [seconds] [driver ...]     default: 600 s, every driver
#   scripts/fuzz.sh seeds [driver ...]         adds to fuzz/seeds/<driver>/ the inputs of
#                                              the last campaign that reach code the
#                                              fixtures do not (at most 8 KB each)
#
# FUZZ_JOBS drivers run at a time (default 3), under nice FUZZ_NICE (default 10).
# FUZZ_SEEDS names further folders of real files for the seed corpora (blank-separated).
# A crash, sanitizer report, input that runs over 2 s or needs over 1 GB of memory stops
# the driver; the input is left in build/fuzz/campaign/artifacts/<driver>/.
# The inputs of fuzz/regressions/<driver>/ are run first and must pass, each within 2 s.
set -uo pipefail
cd "$(dirname "$0")/.."
secs="${1:-600}"
[ $# -gt 0 ] && shift
merge_seeds=0
if [ "$secs" = seeds ]; then
    merge_seeds=1
fi
all=(format numbers operators hall spacegroup cif mcif shelx cfl pcr kit observed dim resolution intensities controlfile tavrex stackfold densmap valsum tensora bodyfit diffrasim fetchnum molecules zentrel windowed)
drivers=("$@")
[ ${#drivers[@]} -eq 0 ] && drivers=("${all[@]}")
jobs="${FUZZ_JOBS:-3}"
nice_level="${FUZZ_NICE:-10}"

# The machine is shared: the build of the drivers uses at most six jobs.
CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-6}" scripts/setup.sh fuzz || exit 1
bin=build/fuzz/fuzz
out="$(pwd)/build/fuzz/campaign"
mkdir -p "$out/logs"
# Leaks of the system's graphics libraries are not reported (tools/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tools/lsan.supp}"
# shellcheck disable=SC2086
python3 fuzz/make_seeds.py . "$out/corpus" ${FUZZ_SEEDS:-} >/dev/null

run_one() {
    local d="$1"
    local log="$out/logs/$d.log"
    mkdir -p "$out/corpus/$d" "$out/artifacts/$d" "fuzz/seeds/$d"
    if compgen -G "fuzz/regressions/$d/*" >/dev/null; then
        if ! "$bin/fuzz_$d" -timeout=2 -rss_limit_mb=1024 fuzz/regressions/"$d"/* >"$out/logs/$d.regressions.log" 2>&1; then
            echo "$d: a regression input fails (see $out/logs/$d.regressions.log)"
            return 1
        fi
        # libFuzzer applies -timeout to fuzzed inputs only: a named input over the limit
        # is found by the time it reports.
        local slow
        slow=$(awk '/^Executed .* in [0-9]+ ms$/ && $(NF-1) > 2000 {print $2 " (" $(NF-1) " ms)"}' \
            "$out/logs/$d.regressions.log")
        if [ -n "$slow" ]; then
            echo "$d: a regression input runs over 2 s: $slow"
            return 1
        fi
    fi
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}" \
        nice -n "$nice_level" "$bin/fuzz_$d" -max_total_time="$secs" -timeout=2 -rss_limit_mb=1024 \
        -malloc_limit_mb=1024 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$out/artifacts/$d/" \
        "$out/corpus/$d" "fuzz/seeds/$d" >"$log" 2>&1
    local rc=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    if [ $rc -eq 0 ]; then
        echo "$d: ${runs:-?} executions in $secs s, no fault"
    else
        echo "$d: FAULT after ${runs:-?} executions (see $log and $out/artifacts/$d/)"
    fi
    return $rc
}

if [ $merge_seeds -eq 1 ]; then
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    # shellcheck disable=SC2086
    python3 fuzz/make_seeds.py . "$tmp/fixtures" ${FUZZ_SEEDS:-} >/dev/null
    for d in "${drivers[@]}"; do
        [ -d "$out/corpus/$d" ] || continue
        mkdir -p "$tmp/merged/$d" "fuzz/seeds/$d"
        cp "$tmp/fixtures/$d/"* "$tmp/merged/$d/" 2>/dev/null
        cp "fuzz/seeds/$d/"* "$tmp/merged/$d/" 2>/dev/null
        "$bin/fuzz_$d" -merge=1 -timeout=2 -rss_limit_mb=1024 -close_fd_mask=1 "$tmp/merged/$d" "$out/corpus/$d" \
            >"$out/logs/$d.merge.log" 2>&1
        # Inputs are named by their content's SHA-1, as make_seeds.py names the fixtures.
        for f in "$tmp/merged/$d/"*; do
            n="$(basename "$f")"
            [ -e "$tmp/fixtures/$d/$n" ] && continue
            [ "$(stat -c %s "$f")" -le 8192 ] && cp "$f" "fuzz/seeds/$d/"
        done
        echo "$d: $(ls "fuzz/seeds/$d" | wc -l) seeds"
    done
    exit 0
fi

status=0
running=0
for d in "${drivers[@]}"; do
    if [ ! -x "$bin/fuzz_$d" ]; then
        echo "unknown driver: $d (drivers: ${all[*]})"
        status=1
        continue
    fi
    run_one "$d" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
