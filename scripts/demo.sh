#!/usr/bin/env bash
# Sets up, builds what the demo runs and runs the main job on the bundled example.
# Outputs go to out/demo/; the bundled files stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release korvcon
# The console engine refines the garnet neutron pattern (D1A, 1.909 A) from the bundled
# control file, in a copy: the run rewrites its control file with the refined values.
rm -rf out/demo/korvcon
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
echo "into build/release/bin, where each finds the others; start them from there on a copy of an"
echo "example (a run rewrites its control file), e.g."
echo "  build/release/bin/korvbar                                   (the launcher of the suite)"
echo "  mkdir -p out/korvwin && cp examples/korvcon/garnet.* out/korvwin/ && cd out/korvwin && ../../build/release/bin/korvwin garnet garnet.raw"
if [ -d build/release/bin ]; then echo "build/release/bin holds: $(ls build/release/bin | tr '\n' ' ')"; fi
