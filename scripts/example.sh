#!/usr/bin/env bash
# Runs the bundled example of a companion program: scripts/example.sh <program>.
# The example folder examples/<program>/ is copied to out/examples/<program>/ and the
# program runs there as its run.txt says (args: the command-line arguments; input: the
# file typed at the keyboard); the file named by "writes" must be written and hold the
# text of "holds". The program is built first when it is not there.
# EXAMPLE_OUT and EXAMPLE_BUILD change the output folder and the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${1:?usage: scripts/example.sh <program>}"
dir="examples/$program"
if [ ! -f "$dir/run.txt" ]; then
  echo "No example for $program (examples/*/run.txt):" $(ls examples/*/run.txt | cut -d/ -f2)
  exit 1
fi
build="${EXAMPLE_BUILD:-build/release}"
bin="$build/programs/$program/$program"
if [ ! -x "$bin" ]; then
  if [ -d "$build" ]; then cmake --build "$build" --target "$program"; else scripts/setup.sh release "$program"; fi
fi
bin="$(cd "$(dirname "$bin")" && pwd)/$program"
field() { sed -n "s/^$1: *//p" "$dir/run.txt"; }
args="$(field args)"
input="$(field input)"
writes="$(field writes)"
holds="$(field holds)"
out="${EXAMPLE_OUT:-out/examples}/$program"
rm -rf "$out"
mkdir -p "$out"
cp -r "$dir"/. "$out"/
rm -f "$out/run.txt"
echo "=> cd $out && $program $args${input:+ < $input}"
# shellcheck disable=SC2086
(cd "$out" && "$bin" $args < "${input:-/dev/null}" > screen.txt 2>&1) || {
  tail -20 "$out/screen.txt"
  echo "$program ended in error (screen in $out/screen.txt)"
  exit 1
}
if [ -n "$writes" ] && [ ! -f "$out/$writes" ]; then
  echo "$program did not write $writes (screen in $out/screen.txt)"
  exit 1
fi
if [ -n "$holds" ] && ! grep -qF -- "$holds" "$out/$writes"; then
  echo "$out/$writes does not hold \"$holds\""
  exit 1
fi
echo "=> Outputs in $out/ (the screen in screen.txt${writes:+; see $writes})"
