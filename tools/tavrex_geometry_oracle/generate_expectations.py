#!/usr/bin/python3
"""Expectations of the Tavrex geometry and atomic-data keywords from independent libraries.

d-spacings, sin(theta)/lambda, Q and Bragg angles of given reflections come from
cctbx's unit cell.

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_geometry_oracle/generate_expectations.py
Writes programs/tavrex/tests/data/oracle/d_spacings.txt.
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


if __name__ == "__main__":
    main()
