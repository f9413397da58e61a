#!/bin/sh
# Writes programs/zentrel/tests/data/stackfold_average_cell.prf: Stackfold's profile file
# of the AB-stacking example (average cell P63/mmc, Bragg ticks) against a synthetic
# observed pattern. Run from the source tree after a release build.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
cp "$root/programs/stackfold/tests/data/average_cell.stkd" "$work/"
cd "$work"
/usr/bin/python3 - <<'PY'
import math
n = 801
ys = [150000 + 5000 * math.exp(-((20 + 0.05 * i - 26.6) / 0.2) ** 2)
      + 3000 * math.exp(-((20 + 0.05 * i - 42.4) / 0.25) ** 2) for i in range(n)]
with open('observed.dat', 'w') as f:
    f.write('! synthetic graphite-like pattern\n')
    f.write('%12.4f%12.4f%12.4f\n' % (20.0, 0.05, 60.0))
    for k in range(0, n, 8):
        f.write(''.join('%14.2f' % y for y in ys[k:k + 8]) + '\n')
PY
"$root/build/release/programs/stackfold/stackfold" average_cell.stkd </dev/null >screen.txt
cp average_cell.prf "$root/programs/zentrel/tests/data/stackfold_average_cell.prf"
rm -rf "$work"
