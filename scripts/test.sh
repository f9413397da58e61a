#!/usr/bin/env bash
# Sets up, builds and runs every test. With "asan", builds and tests under the
# address and undefined-behaviour sanitizers instead; with "tsan", under the thread
# sanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/setup.sh "$preset"
ctest --preset "$preset"
