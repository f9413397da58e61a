#!/usr/bin/env bash
# Sets up, builds and runs the benchmarks of bench/ (release build). With arguments, only
# the benchmark programs whose names hold one of the words.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
for program in build/release/bench/bench_*; do
  [ -x "$program" ] || continue
  name="$(basename "$program")"
  if [ "$#" -gt 0 ]; then
    keep=0
    for word in "$@"; do [[ "$name" == *"$word"* ]] && keep=1; done
    [ "$keep" = 1 ] || continue
  fi
  echo "== $name"
  "$program"
done
