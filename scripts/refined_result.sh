#!/usr/bin/env bash
# Prints the refined result of a korvcon run from its short listing (.sum): each phase's
# cell with its standard deviations in parentheses, the Bragg R-factor of each phase,
# and Rwp and chi-square of the pattern (all non-excluded points, not corrected for
# background); for integrated intensities (single-crystal data), each phase's RF2, RF2w,
# RF and Chi2. Ends with status 1 when the file holds none of these (a run that did not
# finish, or not a short listing).
set -euo pipefail
sum="${1:?usage: scripts/refined_result.sh <run>.sum}"
awk '
function esd(v, s,    d, p, n) {
  # value(esd) with the esd in units of the last printed digit of the value
  p = index(v, ".")
  d = p ? length(v) - p : 0
  n = sprintf("%.0f", s * 10 ^ d)
  return (n + 0 > 0) ? v "(" n ")" : v
}
/=> Phase No\./ {
  phase = $4 + 0; name = ""; if (phase > phases) phases = phase
  for (i = 5; i <= NF; i++) name = name (name == "" ? "" : " ") $i
}
/=> Cell parameters/ { cell = 1; k = 0; next }
cell == 1 && NF == 2 { v[++k] = esd($1, $2); if (k == 6) { cell = 0; cells[phase] = v[1] " " v[2] " " v[3] " " v[4] " " v[5] " " v[6]; names[phase] = name } next }
/RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS/ { points = 1 }
/R-factors \(not corrected for background\)/ && points == 1 { wanted = 1; next }
wanted == 1 && /Rwp:/ { for (i = 1; i < NF; i++) { if ($i == "Rwp:") rwp = $(i + 1); if ($i == "Chi2:") chi2 = $(i + 1) } wanted = 0; points = 2 }
/R-Factors and Chi2 for Integrated Intensity Pattern/ { intensities = 1; next }
intensities == 1 && /=> Phase:/ { iphase = $3 + 0; next }
intensities == 1 && /=>    RF2 -factor :/ { rf2[iphase] = $NF; if (iphase > iphases) iphases = iphase }
intensities == 1 && /=>    RF2w-factor :/ { rf2w[iphase] = $NF }
intensities == 1 && /=>    RF  -factor :/ { rf[iphase] = $NF }
intensities == 1 && /=>    Chi2\(Intens\):/ { ichi2[iphase] = $NF }
/=> Phase:/ { bphase = $3 + 0 }
/=> Bragg R-factor:/ { bragg[bphase] = $4 }
END {
  print "Refined result (" FILENAME "):"
  for (p = 1; p <= phases; p++) {
    if (!(p in cells)) continue
    print "  Phase " p "  " names[p]
    split(cells[p], c, " ")
    print "    a = " c[1] "  b = " c[2] "  c = " c[3] " A"
    print "    alpha = " c[4] "  beta = " c[5] "  gamma = " c[6] " deg"
    if (p in bragg) print "    Bragg R-factor: " bragg[p]
  }
  if (rwp != "" || chi2 != "") print "  Rwp: " rwp "   Chi2: " chi2
  for (p = 1; p <= iphases; p++)
    if (p in rf2) print "  Phase " p " (integrated intensities)  RF2: " rf2[p] "   RF2w: " rf2w[p] "   RF: " rf[p] "   Chi2: " ichi2[p]
  if (rwp == "" && chi2 == "" && iphases == 0) {
    print FILENAME ": no agreement factors found (the run did not finish, or this is not a short listing)" > "/dev/stderr"
    exit 1
  }
}' "$sum"
