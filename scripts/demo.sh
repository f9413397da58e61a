#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled example.
# Outputs go to out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
mkdir -p out/demo
build/release/examples/demo/demo_listing examples/demo/cell.dat out/demo/listing.out
# The console engine on a bundled control file (its run log goes to corundum_run.log).
mkdir -p out/demo/korvcon
cp examples/korvcon/corundum.pcr out/demo/korvcon/
(cd out/demo/korvcon && ../../../build/release/engine/console/korvcon corundum corundum corundum_run)
echo "Outputs are in out/demo/"
