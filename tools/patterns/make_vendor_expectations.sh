#!/bin/sh
# Expected points of the vendor fixtures as xyconv (Debian package libxy-bin) reads them.
# Run from the repository root after make_vendor_fixtures.py:
#     sh tools/patterns/make_vendor_expectations.sh library/patterns/tests/data
# Output: one block per file, "# <file> <type>" then "x y" lines.
set -e
d="$1"
out="$d/vendor_expected.txt"
echo "# Points read by xyconv $(xyconv -v 2>&1 | head -1) from the vendor fixtures" > "$out"
for entry in quartz_counts.uxd:uxd cobalt_cps.uxd:uxd silicon.xrdml:xrdml corundum.csv:csv \
            sample5.udf:philips_udf ncaf_dmc.dat:riet7; do
    f="${entry%%:*}"
    t="${entry##*:}"
    echo "# $f $t" >> "$out"
    xyconv -s -t "$t" "$d/$f" - | grep -v '^#' | awk 'NF >= 2 && $1 != "nan" { print $1, $2 }' >> "$out"
done
