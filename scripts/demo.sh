#!/usr/bin/env bash
# Sets up, builds what the demo runs and runs the main job on the bundled example.
# Outputs go to out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release demo_listing korvcon
mkdir -p out/demo
build/release/examples/demo/demo_listing examples/demo/cell.dat out/demo/listing.out
# The console engine refines the garnet neutron pattern (D1A, 1.909 A) from the bundled
# control file; the control file is rewritten with the refined values.
mkdir -p out/demo/korvcon
cp examples/korvcon/garnet.pcr examples/korvcon/garnet.raw out/demo/korvcon/
(cd out/demo/korvcon && ../../../build/release/engine/console/korvcon garnet garnet.raw garnet_run >garnet_screen.txt)
echo "Outputs are in out/demo/"
echo "korvcon listing:        out/demo/korvcon/garnet.out (short listing garnet.sum, run log garnet_run.log)"
echo "refined control file:   out/demo/korvcon/garnet.pcr"
if [ -f out/demo/korvcon/garnet.prf ]; then echo "profile file:           out/demo/korvcon/garnet.prf"; fi
echo
scripts/refined_result.sh out/demo/korvcon/garnet.sum
echo
echo "The windowed programs (on a desktop): scripts/setup.sh release suite_bin builds every program"
echo "into build/release/bin, where each finds the others; start them from there, e.g."
echo "  build/release/bin/korvbar                                   (the launcher of the suite)"
echo "  cd examples/korvcon && ../../build/release/bin/korvwin garnet garnet.raw"
if [ -d build/release/bin ]; then echo "build/release/bin holds: $(ls build/release/bin | tr '\n' ' ')"; fi
