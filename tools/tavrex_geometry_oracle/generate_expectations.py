#!/usr/bin/python3
"""Expectations of the Tavrex geometry and atomic-data keywords from independent libraries.

d-spacings, sin(theta)/lambda, Q and Bragg angles of given reflections come from
cctbx's unit cell; so do interatomic distances and the angles at the middle atom.

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_geometry_oracle/generate_expectations.py
Writes programs/tavrex/tests/data/oracle/d_spacings.txt and distances.txt.
"""
import math
import os

from cctbx import uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tavrex", "tests", "data", "oracle")

WAVELENGTH = 0.8  # far from every anode line, so the calculator keeps it as given
CELLS = [
    (10.0, 10.0, 10.0, 90.0, 90.0, 90.0),
    (5.1, 6.2, 7.3, 90.0, 101.5, 90.0),
    (4.5, 7.1, 10.3, 97.2, 112.5, 81.4),
    (5.0, 5.0, 12.0, 90.0, 90.0, 120.0),
]
REFLECTIONS = [(1, 0, 0), (0, 1, 0), (1, 1, 0), (1, -1, 0), (1, 2, 3), (-1, -2, -3), (-2, 1, 4), (3, 0, -2)]


def main():
    rows = ["# cell | h k l | d | stl | Q | theta | 2theta at lambda %.4f (cctbx)" % WAVELENGTH]
    for cell in CELLS:
        uc = uctbx.unit_cell(cell)
        for hkl in REFLECTIONS:
            d = uc.d(hkl)
            stl = 0.5 / d
            x = WAVELENGTH / (2 * d)
            theta = math.degrees(math.asin(x)) if x < 1 else float("nan")
            rows.append("%s|%d %d %d|%.4f|%.4f|%.4f|%.4f|%.4f" % (
                " ".join("%.4f" % v for v in cell), *hkl, d, stl, 4 * math.pi * stl, theta, 2 * theta))
    with open(os.path.join(OUT, "d_spacings.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")

    rows = ["# cell | x1 y1 z1 | x2 y2 z2 | x3 y3 z3 | d(1-2) | d(2-3) | angle 1-2-3 (cctbx)"]
    points = [((0.1, 0.2, 0.3), (0.35, 0.15, 0.42), (0.3, 0.45, 0.6)),
              ((0.0, 0.0, 0.0), (0.5, 0.5, 0.5), (0.9, 0.1, 0.7)),
              ((0.12, 0.87, 0.05), (0.2, 0.7, 0.3), (-0.1, 0.6, 0.25))]
    for cell in CELLS[1:]:
        uc = uctbx.unit_cell(cell)
        for p1, p2, p3 in points:
            rows.append("%s|%s|%s|%s|%.5f|%.5f|%.2f" % (
                " ".join("%.4f" % v for v in cell), " ".join("%.4f" % v for v in p1),
                " ".join("%.4f" % v for v in p2), " ".join("%.4f" % v for v in p3),
                uc.distance(p1, p2), uc.distance(p2, p3), uc.angle(p1, p2, p3)))
    with open(os.path.join(OUT, "distances.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
