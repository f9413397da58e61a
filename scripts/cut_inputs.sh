#!/usr/bin/env bash
# Runs korvcon on every bundled example with its control file cut after each line, and
# checks each run: it either finishes ("END", status 0) or stops with status 1 and a
# message that names a file (and, for a cut control file, its line); no input file of
# the folder changes (checksums before and after). Meant for the sanitizer build:
#
#   scripts/cut_inputs.sh [korvcon binary]     default: build/asan/engine/console/korvcon
#
# Prints one line per failing run and a summary; exits 1 when a run fails the check.
set -uo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/asan/engine/console/korvcon}")"
[ -x "$bin" ] || { echo "no korvcon at $bin"; exit 1; }
examples="$(pwd)/examples/korvcon"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
runs=0
bad=0
for pcr in "$examples"/*.pcr; do
    code="$(basename "$pcr" .pcr)"
    lines=$(wc -l < "$pcr")
    for ((n = 0; n < lines; n++)); do
        dir="$work/$code.$n"
        mkdir -p "$dir"
        cp "$examples"/* "$dir"/ 2>/dev/null
        head -n "$n" "$pcr" > "$dir/$code.pcr"
        before="$(cd "$dir" && md5sum -- * | sort)"
        (cd "$dir" && KORVANE="$dir" timeout 120 "$bin" "$code" < /dev/null > screen.txt 2>&1)
        status=$?
        after="$(cd "$dir" && md5sum -- $(echo "$before" | awk '{print $2}') | sort)"
        runs=$((runs + 1))
        why=""
        if grep -q "^ => END" "$dir/screen.txt"; then
            [ $status -eq 0 ] || why="finished with status $status"
        else
            [ $status -eq 1 ] || why="stopped with status $status"
            grep -q -E "$code\.pcr|file|File" "$dir/screen.txt" || why="$why; no file named"
            if grep -q "end of file" "$dir/screen.txt"; then
                grep -q "after line:" "$dir/screen.txt" || why="$why; no line named"
            fi
        fi
        [ "$before" = "$after" ] || why="$why; an input file changed"
        if [ -n "$why" ]; then
            bad=$((bad + 1))
            echo "$code.pcr cut after line $n: ${why#; }"
            tail -3 "$dir/screen.txt" | sed 's/^/    /'
        fi
        rm -rf "$dir"
    done
done
echo "$runs runs, $bad failing the check"
[ $bad -eq 0 ]
