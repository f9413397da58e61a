#!/usr/bin/python3
"""Cells and Miller indices after a change of axes, from gemmi.

A matrix M (rows m11 m12 m13 / m21 ... as the MAT keyword takes it) gives the new axes
a'_i = sum_j M_ij a_j. gemmi's UnitCell.changed_basis_backward with the operator whose
rotation is the transpose of M gives the new cell; the indices follow the axes,
h' = M h (gemmi's apply_to_hkl with the same operator), and each pair is checked for the
same d-spacing in the old and the new cell.

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_oracle/transformations.py
Writes programs/tavrex/tests/data/oracle/transformations.txt.
"""
import os
from fractions import Fraction

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tavrex", "tests", "data", "oracle")

CELLS = [
    (5.1, 6.2, 7.3, 90.0, 101.5, 90.0),
    (4.5, 7.1, 10.3, 97.2, 112.5, 81.4),
    (5.0, 5.0, 12.0, 90.0, 90.0, 120.0),
    (6.3, 8.7, 9.9, 90.0, 90.0, 90.0),
]
MATRICES = [
    ((0, 1, 0), (0, 0, 1), (1, 0, 0)),  # cyclic permutation
    ((0, 0, 1), (0, -1, 0), (1, 0, 0)),  # a and c exchanged, b reversed
    ((1, -1, 0), (1, 1, 0), (0, 0, 1)),  # doubled cell (C-centred setting)
    ((1, 0, 0), (1, 2, 0), (0, 0, 1)),  # hexagonal to orthohexagonal
    ((1, -1, 0), (0, 1, -1), (1, 1, 1)),  # tripled cell (rhombohedral to hexagonal)
    ((-0.5, 0.5, 0.5), (0.5, -0.5, 0.5), (0.5, 0.5, -0.5)),  # halved cell (body-centred to primitive)
]
INDICES = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 2, 3), (-2, 1, 4), (3, 0, -2)]


def triplet(rows):
    """Operator text whose rotation rows are the given rows."""
    parts = []
    for row in rows:
        text = ""
        for coef, axis in zip(row, "xyz"):
            f = Fraction(coef).limit_denominator(12)
            if f == 0:
                continue
            sign = "-" if f < 0 else ("+" if text else "")
            mag = abs(f)
            text += sign + ("" if mag == 1 else str(mag) + "*") + axis
        parts.append(text)
    return ",".join(parts)


def main():
    rows = ["# cell | matrix (rows) | new cell | h k l > h' k' l' ; ... (gemmi)"]
    for cell in CELLS:
        old = gemmi.UnitCell(*cell)
        for m in MATRICES:
            op = gemmi.Op(triplet([[m[j][i] for j in range(3)] for i in range(3)]))
            new = old.changed_basis_backward(op, False)
            integral = all(float(v).is_integer() for row in m for v in row)
            pairs = []
            for hkl in INDICES:
                if integral:
                    h2 = op.apply_to_hkl(list(hkl))
                    d_new = new.calculate_d(h2)
                else:
                    h2 = [sum(m[i][j] * hkl[j] for j in range(3)) for i in range(3)]
                    d_new = 2.0 * new.calculate_d([round(2 * v) for v in h2])
                assert abs(old.calculate_d(list(hkl)) - d_new) < 1e-6, (cell, m, hkl)
                pairs.append("%d %d %d>%s" % (*hkl, " ".join("%.2f" % v for v in h2)))
            rows.append("%s|%s|%s|%s" % (
                " ".join("%.4f" % v for v in cell), " ".join("%g" % v for row in m for v in row),
                " ".join("%.4f" % v for v in (new.a, new.b, new.c, new.alpha, new.beta, new.gamma)),
                ";".join(pairs)))
    with open(os.path.join(OUT, "transformations.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
