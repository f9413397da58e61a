#!/usr/bin/python3
"""Cone angles of metal-ligand groups in oblique cells, for the TOLMAN keyword: writes
programs/tavrex/tests/data/oracle/tolman.txt.

The positions are made Cartesian with cctbx (uctbx orthogonalisation); the angles
X-M-L are taken from the Cartesian vectors, each widened by arcsin(R / d(M-L)), the
half-angle under which the van der Waals sphere of radius R is seen from the metal.
Each row: cell | M | X | L1 | L2 | L3 | R1 R2 R3 | cone angle | Tolman cone angle (degrees).
Run with Debian's interpreter from the repository root.
"""
import math

from cctbx import uctbx

CASES = [
    ((8.1, 9.3, 10.2, 85.0, 95.0, 100.0), (0.30, 0.35, 0.40), (0.32, 0.37, 0.61),
     [(0.57, 0.37, 0.53), (0.18, 0.66, 0.49), (0.12, 0.11, 0.58)], (1.70, 1.55, 1.80)),
    ((11.5, 7.2, 13.4, 90.0, 107.3, 90.0), (0.10, 0.20, 0.30), (0.05, 0.45, 0.32),
     [(0.28, 0.00, 0.50), (-0.12, -0.07, 0.16), (0.30, 0.05, 0.10)], (1.20, 1.20, 1.52)),
]


def angle(u, v):
    c = sum(a * b for a, b in zip(u, v)) / math.sqrt(sum(a * a for a in u) * sum(b * b for b in v))
    return math.degrees(math.acos(max(-1.0, min(1.0, c))))


def main():
    rows = ["# cell | M | X | L1 | L2 | L3 | R1 R2 R3 | cone angle | Tolman cone angle (cctbx orthogonalisation)"]
    for cell, m, x, ligands, radii in CASES:
        uc = uctbx.unit_cell(cell)
        cm, cx = uc.orthogonalize(m), uc.orthogonalize(x)
        axis = [b - a for a, b in zip(cm, cx)]
        plain = wide = 0.0
        for l, r in zip(ligands, radii):
            cl = uc.orthogonalize(l)
            bond = [b - a for a, b in zip(cm, cl)]
            a = angle(axis, bond)
            plain += a
            wide += a + math.degrees(math.asin(r / math.sqrt(sum(v * v for v in bond))))
        xyz = lambda p: " ".join(f"{v:.4f}" for v in p)
        rows.append("|".join([" ".join(f"{v:g}" for v in cell), xyz(m), xyz(x)] + [xyz(l) for l in ligands] +
                             [" ".join(f"{r:.2f}" for r in radii), f"{2 * plain / 3:.4f}", f"{2 * wide / 3:.4f}"]))
    with open("programs/tavrex/tests/data/oracle/tolman.txt", "w") as f:
        f.write("\n".join(rows) + "\n")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
