#!/usr/bin/python3
"""Torsion angles of four fractional points in oblique cells, computed by gemmi.

Writes library/geometry/tests/data/torsion_oracle.txt, one case per line:
a b c alpha beta gamma  x1 y1 z1  x2 y2 z2  x3 y3 z3  x4 y4 z4  torsion_degrees
Run with Debian's interpreter: /usr/bin/python3 tools/geometry_oracle/make_torsion_table.py
"""
import math
import os
import random

import gemmi

random.seed(20261219)
here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "library", "geometry", "tests", "data", "torsion_oracle.txt")
lines = []
while len(lines) < 40:
    a, b, c = (round(random.uniform(3.0, 12.0), 3) for _ in range(3))
    al, be, ga = (round(random.uniform(70.0, 115.0), 2) for _ in range(3))
    try:
        cell = gemmi.UnitCell(a, b, c, al, be, ga)
    except Exception:
        continue
    if not cell.volume > 10.0 or math.isnan(cell.volume):
        continue
    pts = [[round(random.uniform(-0.5, 1.5), 4) for _ in range(3)] for _ in range(4)]
    cart = [cell.orthogonalize(gemmi.Fractional(*p)) for p in pts]
    ok = all(cart[i].dist(cart[i + 1]) > 1.0 for i in range(3))
    # keep chains whose bond angles are well away from 0 and 180 degrees
    ang1 = math.degrees(gemmi.calculate_angle(cart[0], cart[1], cart[2]))
    ang2 = math.degrees(gemmi.calculate_angle(cart[1], cart[2], cart[3]))
    if not ok or not (20 < ang1 < 160 and 20 < ang2 < 160):
        continue
    t = math.degrees(gemmi.calculate_dihedral(*cart))
    vals = [a, b, c, al, be, ga] + [v for p in pts for v in p] + [round(t, 5)]
    lines.append(" ".join(str(v) for v in vals))
with open(out, "w") as f:
    f.write("\n".join(lines) + "\n")
print(len(lines), "cases written to", out)
