#!/usr/bin/python3
"""Expected peak files for indexing programs, written from the file layouts.

Profile 1 is "/data/sample.dat" (instrument text " 10  - XYSIGMA", 2theta, lambda 1.5406,
title "Sample CELL: 5.0 5.0 5.0 90 90 90 SPGR: F m -3 m"), three picked peaks, peak type 2
(Cu doublets), the dialogs at their presets with 10 lines used for DICVOL06. The date
lines are not compared. Writes programs/zentrel/analysis/tests/data/peaks_expected.*.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "programs", "zentrel", "analysis",
                   "tests", "data")
PEAKS = [(12.5, 1000.0, 100.0), (20.25, 500.5, 90.0), (33.125, 250.25, 80.5)]
TITLE = "Sample CELL: 5.0 5.0 5.0 90 90 90 SPGR: F m -3 m"


def F(v, w, d):
    """Fortran Fw.d (the point kept when d is 0)."""
    t = "%.*f" % (d, v) + ("." if d == 0 else "")
    return t.rjust(w) if len(t) <= w else "*" * w


def I(v, w):
    return str(v).rjust(w)


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


wave = "! WAVE: " + "".join(" " + F(v, 8, 5) for v in (1.540599, 1.54439, 0.5))
title30 = TITLE[:30]

write("peaks_expected.aps", ["! Data file : /data/sample.dat", "! Format    :  10  - XYSIGMA",
                             "! peak_position   peak_intensity    peak_background"]
      + ["".join(F(v, 15, 5) for v in p) for p in PEAKS])

write("peaks_expected.dic", [
    "# Input file for WDICVOL06",
    "# created by Zentrel-2006: (date)",
    "! DATA FILE: sample.dat",
    "! INSTRM:  10  - XYSIGMA",
    wave,
    " " + title30,
    "".join(" " + I(v, 3) for v in (3, 2, 1, 1, 1, 1, 0, 0)) + " " * 22 + "! N,ITYPE,JC,JT,JH,JO,JM,JTR",
    F(25, 6, 1) * 3 + F(0, 9, 1) + F(2500, 9, 1) + F(90, 6, 1) + F(125, 6, 1) + " " * 6
    + "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX",
    " " + F(1.540599, 8, 5) + (" " + F(0, 8, 3)) * 3 + " " * 18 + "! WAVE,POIMOL,DENS,DELDEN",
    " " + F(0.03, 8, 3) + " " + F(10, 8, 3) + "".join(I(v, 4) for v in (0, 0, 1, 0, 2)) + " " * 16
    + "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP",
] + [F(p[0], 14, 5) + F(p[1], 16, 3) + F(p[2], 16, 3) for p in PEAKS])

write("peaks_expected.ito", [
    title30,
    "0" + "0" + " " + "4" + I(0, 2) * 3 + F(3.0, 5, 2) + F(4.5, 5, 2) + F(1.540599, 10, 5) + I(0, 2) + "00"
    + I(3, 2) + I(6, 2) * 3 + I(0, 2),
    F(0, 10, 5) + F(4, 10, 5) + F(14, 10, 5) + F(0, 10, 5),
] + [F(p[0], 10, 5) for p in PEAKS] + ["0.0 ", "END"])

write("peaks_expected.inp", [
    "! DATA FILE: sample.dat", "! INSTRM:  10  - XYSIGMA", wave, title30,
] + ["".join("  " + F(v, 12, 5) for v in p) for p in PEAKS] + [
    " ", "  CHOICE=3,", "  WAVE=" + F(1.540599, 8, 5) + ",", "  MONO=" + F(125, 6, 2) + ",",
    "  VOL=" + F(1500, 7, 0) + ",", "  CEM=" + F(20, 5, 0) + ",", "  MERIT=" + F(10, 5, 0) + ",", "  END*"])

write("peaks_expected.sat", [
    "! Input file for Kvexa",
    "! created by Zentrel-2006: (date)",
    "! Data file : /data/sample.dat",
    "TITLE Sample",
    "SPGR     F m -3 m",
    "CELL     5.0 5.0 5.0 90 90 90",
    "SHORT-OUTPUT",
    "CWTOL 1.54060  0.300",
    "K_RANGE 0.0  0.5    0.0  0.5    0.0  0.5",
    "K_DIV   100         100         100",
    "! peak_position  peak_intensity  peak_background",
    "2THETA_LIST  " + I(3, 5),
] + ["".join(F(v, 15, 5) for v in p) for p in PEAKS])
