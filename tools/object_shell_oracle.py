#!/usr/bin/python3
"""Expectation of the structure-factor tests for a spherical-shell object atom.

One oxygen point atom and a zinc shell (SPHS: radius R holding N atoms, f'' as the
imaginary part of the object) under two operators (x, y, z) and (-x, -y, z + 1/2):
the average of |F(h)|^2 and |F(-h)|^2 summed directly with numpy, the X-ray factors
from cctbx's it1992 table (Debian python3-cctbx). Run with Debian's interpreter:
/usr/bin/python3 tools/object_shell_oracle.py
Writes engine/structure_factors/tests/data/object_shell_oracle.txt.
"""
import math
import os

import numpy as np
from cctbx.eltbx import xray_scattering

OUT = os.path.join(os.path.dirname(__file__), "..", "engine", "structure_factors", "tests", "data",
                   "object_shell_oracle.txt")

OPS = [(np.eye(3), np.zeros(3)), (np.diag([-1.0, -1.0, 1.0]), np.array([0.0, 0.0, 0.5]))]
BISO = 0.6
O_X = np.array([0.13, 0.27, 0.08])
ZN_X = np.array([0.31, 0.05, 0.22])
ZN_BETA = np.array([[0.004, 0.0, 0.0], [0.0, 0.0, 0.0], [0.0, 0.0, 0.003]])
R, N = 1.2, 3.0
ZN_FP, ZN_FPP = 0.25, 1.5
ROWS = [((1, 0, 0), 0.02), ((1, 1, 2), 0.11), ((2, -1, 3), 0.27), ((0, 3, 1), 0.19)]


def fx(symbol, s2):
    return xray_scattering.it1992(symbol).fetch().at_d_star_sq(4.0 * s2)


def structure_factor(h, s2):
    h = np.array(h, dtype=float)
    tiso = math.exp(-s2 * BISO)
    q = 4.0 * math.pi * math.sqrt(s2)
    x = q * R
    shell = N * (fx("Zn", s2) + ZN_FP) * (math.sin(x) / x) + 1j * ZN_FPP
    f = 0j
    for rot, t in OPS:
        hr = h @ rot
        f += fx("O", s2) * tiso * np.exp(2j * math.pi * (hr @ O_X + h @ t))
        f += tiso * math.exp(-(hr @ ZN_BETA @ hr)) * shell * np.exp(2j * math.pi * (hr @ ZN_X + h @ t))
    return f


with open(OUT, "w") as out:
    out.write("# numpy direct sum, cctbx it1992: h k l, s2, (|F(h)|^2 + |F(-h)|^2) / 2\n")
    out.write("# O point and Zn shell R %.3f N %.3f f' %.3f f'' %.3f, Biso %.2f, b11 0.004 b33 0.003\n"
              % (R, N, ZN_FP, ZN_FPP, BISO))
    for h, s2 in ROWS:
        v = 0.5 * (abs(structure_factor(h, s2)) ** 2 + abs(structure_factor(tuple(-c for c in h), s2)) ** 2)
        out.write("%d %d %d %.6f %.8e\n" % (h[0], h[1], h[2], s2, v))
