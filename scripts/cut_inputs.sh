#!/usr/bin/env bash
# Runs korvcon on every bundled example with its control file cut after each line, and
# each console program on its bundled example (examples/<program>/run.txt) with each of
# the example's files cut in turn, and checks each run. Meant for the sanitizer build:
#
#   scripts/cut_inputs.sh [build folder] [program ...]   default: build/asan, korvcon and
#                                                        every program with an example
#
# korvcon either finishes ("END", status 0) or stops with status 1 and a message that
# names a file; a refused control file names its damaged line or says that it ended.
# A program either finishes (status 0; the runs that finish without the example's output
# are counted) or stops with a status from 1 to 125 and a message that names a file (the
# keyboard, for the file typed there). No run may end on a sanitizer report, a signal or a
# time-out, and no input file of the folder may change (checksums before and after). Files
# of more than 200 lines are cut at 100 places spread over them (the first lines among them).
#
# Prints one line per failing run and a summary per program; exits 1 when a run fails.
set -uo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/asan}")"
[ $# -gt 0 ] && shift
wanted=("$@")
if [ ${#wanted[@]} -eq 0 ]; then
    wanted=(korvcon)
    for r in examples/*/run.txt; do wanted+=("$(basename "$(dirname "$r")")"); done
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Leaks of the system's graphics libraries are not reported (tools/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(pwd)/tools/lsan.supp}"
total_runs=0
total_bad=0

sanitizer_report() { grep -q -E "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$1"; }

korvcon_runs() {
    local bin="$build/engine/console/korvcon"
    [ -x "$bin" ] || { echo "korvcon: no binary at $bin"; total_bad=$((total_bad + 1)); return; }
    local examples runs=0 bad=0
    examples="$(pwd)/examples/korvcon"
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
            if sanitizer_report "$dir/screen.txt"; then
                why="a sanitizer report"
            elif grep -q "^ => END" "$dir/screen.txt"; then
                [ $status -eq 0 ] || why="finished with status $status"
            else
                [ $status -eq 1 ] || why="stopped with status $status"
                grep -q -E "$code\.pcr|file|File" "$dir/screen.txt" || why="$why; no file named"
                # A refusal of the cut control file that places a damaged record names the
                # file's line; where a record is missing the reader's end-of-file line or the
                # section's own message stands instead (a cut that leaves a whole control file
                # stops later, on a file that it names).
                if grep -q -E "the PCR file:" "$dir/screen.txt" &&
                    ! grep -q -E "End of file|Error reading the .*[Pp]hase" "$dir/screen.txt"; then
                    grep -q -E "$code\.pcr" "$dir/screen.txt" || why="$why; the control file not named"
                    grep -q -E "line:? *[0-9]+|first line" "$dir/screen.txt" || why="$why; no line named"
                fi
            fi
            [ "$before" = "$after" ] || why="$why; an input file changed"
            if [ -n "$why" ]; then
                bad=$((bad + 1))
                echo "korvcon: $code.pcr cut after line $n: ${why#; }"
                tail -3 "$dir/screen.txt" | sed 's/^/    /'
            fi
            rm -rf "$dir"
        done
    done
    echo "korvcon: $runs runs, $bad failing the check"
    total_runs=$((total_runs + runs))
    total_bad=$((total_bad + bad))
}

# The places after which a file of n lines is cut.
cut_points() {
    local n=$1
    if [ "$n" -le 200 ]; then
        seq 0 $((n - 1))
    else
        { seq 0 19; for ((k = 0; k < 80; k++)); do echo $((20 + k * (n - 20) / 80)); done; } | sort -n -u
    fi
}

program_runs() {
    local program="$1"
    local example
    example="$(pwd)/examples/$program"
    local bin="$build/programs/$program/$program"
    [ -f "$example/run.txt" ] || { echo "$program: no example (examples/$program/run.txt)"; total_bad=$((total_bad + 1)); return; }
    [ -x "$bin" ] || { echo "$program: no binary at $bin"; total_bad=$((total_bad + 1)); return; }
    field() { sed -n "s/^$1: *//p" "$example/run.txt"; }
    local args input writes runs=0 bad=0 finished=0 short=0
    args="$(field args)"
    input="$(field input)"
    writes="$(field writes)"
    while IFS= read -r rel; do
        lines=$(wc -l < "$example/$rel")
        for n in $(cut_points "$lines"); do
            dir="$work/$program.$n"
            rm -rf "$dir"
            mkdir -p "$dir"
            cp -r "$example"/. "$dir"/
            rm -f "$dir/run.txt"
            head -n "$n" "$example/$rel" > "$dir/$rel"
            before="$(cd "$dir" && find . -type f -print0 | sort -z | xargs -0 md5sum)"
            # shellcheck disable=SC2086
            (cd "$dir" && timeout 120 "$bin" $args < "${input:-/dev/null}" > "$work/screen.txt" 2>&1)
            status=$?
            after="$(cd "$dir" && echo "$before" | awk '{print $2}' | xargs md5sum 2>&1)"
            runs=$((runs + 1))
            why=""
            if sanitizer_report "$work/screen.txt"; then
                why="a sanitizer report"
            elif [ $status -eq 0 ]; then
                # A cut that is still a whole input may ask for less than the example's output.
                finished=$((finished + 1))
                [ -z "$writes" ] || [ -f "$dir/$writes" ] || short=$((short + 1))
            elif [ $status -gt 125 ] || [ $status -eq 124 ]; then
                why="ended with status $status"
            else
                # A cut file typed at the keyboard is named as the keyboard input.
                named="$(basename "$rel")|${rel%%.*}|file"
                [ "$rel" = "$input" ] && named="$named|keyboard"
                grep -q -i -E "$named" "$work/screen.txt" || why="status $status; no file named"
            fi
            [ "$before" = "$after" ] || why="$why; an input file changed"
            if [ -n "$why" ]; then
                bad=$((bad + 1))
                echo "$program: $rel cut after line $n: ${why#; }"
                tail -3 "$work/screen.txt" | sed 's/^/    /'
            fi
            rm -rf "$dir"
        done
    done < <(cd "$example" && find . -type f ! -name run.txt | sed 's|^\./||' | sort)
    echo "$program: $runs runs ($finished finished, $short of them without $writes), $bad failing the check"
    total_runs=$((total_runs + runs))
    total_bad=$((total_bad + bad))
}

for p in "${wanted[@]}"; do
    if [ "$p" = korvcon ]; then korvcon_runs; else program_runs "$p"; fi
done
echo "$total_runs runs, $total_bad failing the check"
[ $total_bad -eq 0 ]
