#!/usr/bin/python3
"""Distances and angles of a real structure from cctbx, for the Tavrex geometry keywords.

The structure is 2,2'-dipyridyl disulfide (P 21/c, two molecules in the asymmetric unit),
read from the published CIF (its copy in library/structure_factors/tests/data) with gemmi. Bonds are
the pairs closer than the sum of the covalent radii plus 0.4 A; angles are taken at every
atom with two or more bonded neighbours; a few contacts to symmetry images (operators of
P 21/c in the calculator's order, no lattice translation) complete the table. All values
come from cctbx's unit cell.

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_geometry_oracle/real_structure.py
Writes programs/tavrex/tests/data/oracle/dipyridyl_geometry.cfl (the keyword file) and
dipyridyl_geometry.txt (the expectations).
"""
import itertools
import os

import gemmi
from cctbx import uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tavrex", "tests", "data", "oracle")
SOURCE = os.path.join(HERE, "..", "..", "library", "structure_factors", "tests", "data", "S2dipyridyl.cif")

RADIUS = {"H": 0.31, "C": 0.76, "N": 0.71, "S": 1.05}
# Operators 2 to 4 of P 21/c as the calculator numbers them.
OPERATORS = {
    2: lambda x, y, z: (-x, y + 0.5, -z + 0.5),
    3: lambda x, y, z: (-x, -y, -z),
    4: lambda x, y, z: (x, -y + 0.5, z + 0.5),
}
IMAGES = [("S1A", "S2B", 2), ("N1A", "C2A", 3), ("C7A", "N2B", 4), ("S2A", "S1B", 3)]


def number(text):
    return float(text.split("(")[0])


def main():
    block = gemmi.cif.read(SOURCE).sole_block()
    cell = tuple(number(block.find_value("_cell_length_" + k)) for k in "abc") + tuple(
        number(block.find_value("_cell_angle_" + k)) for k in ("alpha", "beta", "gamma"))
    uc = uctbx.unit_cell(cell)
    table = block.find("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z"])
    atoms = [(row[0], row[1], tuple(number(row[i]) for i in (2, 3, 4))) for row in table]
    # Coordinates as the file gives them (without their deviations), for the keyword file.
    text = {row[0]: " ".join(row[i].split("(")[0] for i in (2, 3, 4)) for row in table}
    site = {label: x for label, _, x in atoms}
    kind = {label: t for label, t, _ in atoms}

    bonds = []
    for (l1, t1, x1), (l2, t2, x2) in itertools.combinations(atoms, 2):
        if t1 == "H" and t2 == "H":
            continue
        if uc.distance(x1, x2) < RADIUS[t1] + RADIUS[t2] + 0.4:
            bonds.append((l1, l2))
    neighbours = {label: [] for label, _, _ in atoms}
    for a, b in bonds:
        neighbours[a].append(b)
        neighbours[b].append(a)
    angles = []
    for label, _, _ in atoms:
        for a, c in itertools.combinations(neighbours[label], 2):
            angles.append((a, label, c))

    keywords = ["! 2,2'-dipyridyl disulfide (published CIF): bonds, angles and contacts to symmetry images",
                "CELL " + " ".join("%.4f" % v for v in cell), "SPGR P 21/c"]
    keywords += ["ATOM %s %s %s" % (label, kind[label], text[label]) for label, _, _ in atoms]
    rows = ["# DIST label1 label2 | d (A), or ANG label1 label2 label3 | angle at label2 (deg), from cctbx"]
    for a, b in bonds:
        keywords.append("DIST %s %s" % (a, b))
        rows.append("DIST %s %s|%.5f" % (a, b, uc.distance(site[a], site[b])))
    for a, b, n in IMAGES:
        image = OPERATORS[n](*site[b])
        keywords.append("DIST %s %s_$%d" % (a, b, n))
        rows.append("DIST %s %s_$%d|%.5f" % (a, b, n, uc.distance(site[a], image)))
    for a, b, c in angles:
        keywords.append("ANG %s %s %s" % (a, b, c))
        rows.append("ANG %s %s %s|%.2f" % (a, b, c, uc.angle(site[a], site[b], site[c])))
    with open(os.path.join(OUT, "dipyridyl_geometry.cfl"), "w") as f:
        f.write("\n".join(keywords) + "\n")
    with open(os.path.join(OUT, "dipyridyl_geometry.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
