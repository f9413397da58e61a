#!/usr/bin/python3
"""Bond-valence energy landscape of a Ca2+ test ion in perovskite CaTiO3, computed with
numpy and gemmi, for Valsum's tests.

The structure is Valsum's example (examples/valsum/catio3.cfl, Pbnm); gemmi expands it over
the cell. Every O2- within the cutoff of a grid point contributes the Morse term
D0 [(exp(alpha (Rmin - d)) - 1)^2 - 1] with the published soft bond-valence parameters of
the Ca2+-O2- pair (library/bondvalence/data/softbv_pairs.csv); every Ti4+ within it a
screened, shifted Coulomb term 14.399645 q_Ca q_Ti / sqrt(n_Ca n_Ti) (erfc(d/rho)/d -
erfc(dmax/rho)/dmax), with the principal quantum numbers of the fourth period and the
screening length rho = 0.74 (r_Ca + r_Ti) of the covalent radii that Valsum's landscape
takes (Ca 1.74, Ti 1.32). The Ca atoms themselves, the mobile species, are left out; a
distance below 0.0001 counts as 0.0001. The occupations of the example's sites are all full.

    /usr/bin/python3 tools/valsum/bvel_oracle.py DMAX > programs/valsum/tests/data/catio3_bvel_DMAX.txt

writes, for the 8 x 8 x 8 grid (k outer, then j, then i), x y z, the energy in eV and the
number of contributing terms.
"""
import csv
import math
import os
import sys

import gemmi
import numpy as np
from scipy.special import erfc

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "../..")
GRID = 8
COULOMB = 14.399645
RADIUS = {"Ca": 1.74, "Ti": 1.32}
N_PRINCIPAL = {"Ca": 4, "Ti": 4}


def read_structure(path):
    cell, group, atoms = None, None, []
    for line in open(path):
        w = line.split()
        if not w or w[0].startswith("!"):
            continue
        key = w[0].upper()
        if key == "CELL":
            cell = [float(v) for v in w[1:7]]
        elif key == "SPGR":
            group = " ".join(w[1:])
        elif key == "ATOM":
            sym = w[2].rstrip("+-0123456789")
            charge = float(w[2][len(sym):-1]) * (1 if w[2].endswith("+") else -1)
            atoms.append((w[1], sym, charge, np.array([float(v) for v in w[3:6]])))
    return cell, group, atoms


def ca_o_parameters():
    with open(os.path.join(ROOT, "library/bondvalence/data/softbv_pairs.csv"), newline="") as fh:
        for r in csv.DictReader(fh):
            if (r["cation"], r["cation_charge"], r["anion"]) == ("Ca", "2", "O"):
                return float(r["d0_eV"]), float(r["r_min_A"]), float(r["alpha_per_A"])
    raise LookupError("Ca-O")


def expand(group, atoms):
    """All positions of the cell in [0, 1), one per site image."""
    ops = gemmi.SpaceGroup(group).operations()
    out = []
    for label, sym, charge, xyz in atoms:
        seen = []
        for op in ops:
            p = np.array(op.apply_to_xyz(list(xyz))) % 1.0
            if not any(np.allclose((p - s + 0.5) % 1.0 - 0.5, 0.0, atol=1e-4) for s in seen):
                seen.append(p)
        out += [(label, sym, charge, p) for p in seen]
    return out


def main():
    dmax = float(sys.argv[1])
    cell, group, atoms = read_structure(os.path.join(ROOT, "examples/valsum/catio3.cfl"))
    a, b, c = cell[:3]
    assert cell[3:] == [90.0, 90.0, 90.0]
    d0, rmin, alpha = ca_o_parameters()
    others = [m for m in expand(group, atoms) if m[1] != "Ca"]
    rho = 0.74 * (RADIUS["Ca"] + RADIUS["Ti"])
    shift = erfc(dmax / rho) / dmax
    reach = [int(math.ceil(dmax / L)) + 1 for L in (a, b, c)]
    shifts = np.array([(i, j, k) for i in range(-reach[0], reach[0] + 1) for j in range(-reach[1], reach[1] + 1)
                       for k in range(-reach[2], reach[2] + 1)], dtype=float)
    scale = np.array([a, b, c])
    print("# x y z E(eV) terms; Ca2+ in CaTiO3, dmax %.4f" % dmax)
    for k in range(GRID):
        for j in range(GRID):
            for i in range(GRID):
                p = np.array([i, j, k], dtype=float) / GRID
                e_bv = e_c = 0.0
                count = 0
                for _, sym, charge, pos in others:
                    d = np.linalg.norm((pos + shifts - p) * scale, axis=1)
                    d = np.maximum(d[d <= dmax], 0.0001)
                    count += len(d)
                    if charge < 0:
                        e_bv += np.sum(d0 * ((np.exp(alpha * (rmin - d)) - 1.0) ** 2 - 1.0))
                    else:
                        f = 2.0 * charge / math.sqrt(N_PRINCIPAL["Ca"] * N_PRINCIPAL[sym])
                        e_c += np.sum((erfc(d / rho) / d - shift) * f)
                print("%.5f %.5f %.5f %.6f %d" % (p[0], p[1], p[2], e_bv + COULOMB * e_c, count))


if __name__ == "__main__":
    main()
