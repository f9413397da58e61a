#!/usr/bin/env bash
# Builds the Fortran table program with gfortran, runs it and writes the expected
# results of the format engine to platform/runtime/tests/data/format_oracle.tsv.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../platform/runtime/tests/data/format_oracle.tsv"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gfortran -O0 -Wno-underflow -o "$work/format_oracle" "$here/format_oracle.f90"
(cd "$work" && ./format_oracle) > "$out"
echo "$(wc -l < "$out") cases written to $out"
