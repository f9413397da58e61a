#!/usr/bin/env bash
# Sets up, builds and runs the main job on the bundled example.
# Outputs go to out/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
mkdir -p out/demo
build/release/examples/demo/demo_listing examples/demo/cell.dat out/demo/listing.out
echo "Outputs are in out/demo/"
