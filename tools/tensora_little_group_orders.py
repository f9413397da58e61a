#!/usr/bin/python3
"""Orders of little co-groups and orbit sizes for Tensora's own irreps, from gemmi alone.

For each group (by its Hermann-Mauguin symbol, and by its bare number where the group has two
origin choices, which Tensora builds in origin choice 1) and each k of KS: the number of
rotations R of the point group with k R - k a vector of the reciprocal lattice of the centred
cell, and the number of atoms of the orbit of a general position in the primitive cell.  Tensora's
irreps of the little group must have dimensions whose squares add up to that order, and its
magnetic representations of the sites the orbit splits into 3 times the orbit's atoms.

Writes programs/tensora/tests/data/little_group_orders.txt, one line per case:
  <symbol>|<k1> <k2> <k3>|<order of the little co-group>|<atoms of the general orbit in the primitive cell>
Run: /usr/bin/python3 tools/tensora_little_group_orders.py        (numpy, gemmi)
"""
from pathlib import Path

import gemmi
import numpy as np

ROOT = Path(__file__).resolve().parents[1]
OUT = ROOT / "programs/tensora/tests/data/little_group_orders.txt"
KS = [(0, 0, 0.1), (0.1, 0.1, 0.1), (0.1, -0.1, -0.1), (0.5, 0.5, 0.5), (0.1, 0, 0), (0.3, 0.2, 0.1)]
KS_NUMBER = [(0, 0, 0), (0, 0, 0.1)]
CV = {"P": [], "A": [(0, .5, .5)], "B": [(.5, 0, .5)], "C": [(.5, .5, 0)], "I": [(.5, .5, .5)],
      "F": [(0, .5, .5), (.5, 0, .5)], "R": [(2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)]}
ATOM = np.array([0.1213, 0.2377, 0.3491])


def reciprocal(v, c):
    if np.max(np.abs(v - np.round(v))) > 1e-6:
        return False
    return all(abs(x - round(x)) < 1e-6 for x in (np.dot(v, t) for t in CV[c]))


def orbit_size(sg):
    seen = []
    for op in sg.operations():
        p = np.array(op.apply_to_xyz(list(ATOM))) % 1.0
        if not any(np.max(np.abs((p - q + 0.5) % 1.0 - 0.5)) < 1e-6 for q in seen):
            seen.append(p)
    return len(seen)


def main():
    rows = []
    for n in range(1, 231):
        sg = gemmi.find_spacegroup_by_number(n)
        two_origins = any(s.number == n and s.ext == "2" for s in gemmi.spacegroup_table())
        rots = {tuple((np.array(op.rot) // 24).flatten()) for op in sg.operations().sym_ops}
        rots = [np.array(r).reshape(3, 3) for r in rots]
        atoms = orbit_size(sg) // {"P": 1, "A": 2, "B": 2, "C": 2, "I": 2, "F": 4, "R": 3}[sg.hm[0]]
        cases = [(sg.hm, k) for k in KS] + ([(str(n), k) for k in KS_NUMBER] if two_origins else [])
        for symbol, k in cases:
            k = np.array(k, float)
            order = sum(1 for r in rots if reciprocal(k @ r - k, sg.hm[0]))
            rows.append("%s|%s|%d|%d" % (symbol, " ".join("%g" % x for x in k), order, atoms))
    OUT.write_text("\n".join(rows) + "\n")
    print(len(rows), "cases written to", OUT.relative_to(ROOT))


if __name__ == "__main__":
    main()
