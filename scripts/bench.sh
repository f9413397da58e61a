#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks of bench/ (release build). With arguments, only
# the benchmark programs whose names hold one of the words. Ends with status 1, naming
# them, when a benchmark program fails or one of its benchmarks reports an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
failed=()
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
for program in build/release/bench/bench_*; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  if [ "$#" -gt 0 ]; then
    keep=0
    for word in "$@"; do [[ "$name" == *"$word"* ]] && keep=1; done
    [ "$keep" = 1 ] || continue
  fi
  echo "== $name"
  status=0
  "$program" 2>&1 | tee "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    failed+=("$name (status $status)")
  elif grep -q "ERROR OCCURRED" "$log"; then
    failed+=("$name ($(grep -c "ERROR OCCURRED" "$log") benchmarks reported an error)")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "Benchmarks that failed:"
  for f in "${failed[@]}"; do echo "  $f"; done
  exit 1
fi
