#!/usr/bin/python3
"""Bond-valence sums with the published parameters of Brown's accumulated table, for
Valsum's tests, computed with numpy from the structures' CIFs (gemmi expands the sites).

The parameters are read here from library/bondvalence/data/bvparm2011sel.cif itself
(Ro, B of the row of the cation's element and oxidation state with the anion's), not from
Valsum's generated table. Every cation-anion contact up to DMAX (3.2 A, Valsum's default
and the DMAX of the test inputs) counts, each weighted by the occupancy of the neighbour.

    /usr/bin/python3 tools/valsum/bvs_published_oracle.py

writes programs/valsum/tests/data/checks/bvs_published.txt (the structures of the
program checks: quartz, corundum, spinel, NaCl, Mn3O4) and
programs/valsum/tests/data/real/real_bvs_published.txt (the five COD structures).
"""
import os
import re

import gemmi
import numpy as np

DMAX = 3.2
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "../..")
TABLE = os.path.join(ROOT, "library/bondvalence/data/bvparm2011sel.cif")
DATA = os.path.join(ROOT, "programs/valsum/tests/data")

CHECKS = ["quartz", "corundum", "spinel", "nacl", "mn3o4"]
# code of the .cfl input, CIF, charges by element
REAL = [
    ("rutile", "TiO2_rutile.cif", {"Ti": 4, "O": -2}),
    ("catio3", "CaTiO3.cif", {"Ti": 4, "Ca": 2, "O": -2}),
    ("caf2", "CaF2_fluorite.cif", {"Ca": 2, "F": -1}),
    ("zns", "ZnS_wurtzite.cif", {"Zn": 2, "S": -2}),
    ("srtio3", "SrTiO3_tausonite.cif", {"Sr": 2, "Ti": 4, "O": -2}),
]
# Labels of the .cfl inputs of the COD structures, by element and CIF label.
REAL_LABELS = {
    "rutile": {"Ti": "Ti", "O": "O"},
    "zns": {"Zn": "Zn", "S": "S"},
    "srtio3": {"Sr": "Sr", "Ti": "Ti", "O": "O"},
}


def published():
    rows = {}
    for line in open(TABLE, encoding="latin-1"):
        m = re.match(r"^([A-Z][A-Za-z]?)\s+(-?\d+)\s+([A-Z][a-z]?)\s+(-?\d+)\s+([0-9.]+)\s+([0-9.]+)\s", line)
        if m:
            rows[(m.group(1), int(m.group(2)), m.group(3), int(m.group(4)))] = (float(m.group(5)), float(m.group(6)))
    return rows


def element(site):
    return re.match(r"[A-Z][a-z]?", site.type_symbol or site.label).group(0)


def sums(path, charges=None):
    st = gemmi.read_small_structure(path)
    params = published()
    cell = st.cell
    frac_to_cart = np.array(cell.orthogonalization_matrix.tolist())
    all_sites = st.get_all_unit_cell_sites()
    q_of = (lambda s: charges[element(s)]) if charges else (lambda s: int(round(s.charge)))
    pos = np.array([[s.fract.x, s.fract.y, s.fract.z] for s in all_sites])
    shifts = np.array([[i, j, k] for i in (-2, -1, 0, 1, 2) for j in (-2, -1, 0, 1, 2) for k in (-2, -1, 0, 1, 2)])
    out = []
    for s in st.sites:
        qi = q_of(s)
        total, count = 0.0, 0
        x = np.array([s.fract.x, s.fract.y, s.fract.z])
        for t, p in zip(all_sites, pos):
            qj = q_of(t)
            if (qi > 0) == (qj > 0):
                continue
            d = np.linalg.norm((p[None, :] + shifts - x[None, :]) @ frac_to_cart.T, axis=1)
            d = d[(d > 1e-4) & (d <= DMAX)]
            if qi > 0:
                r0, b = params[(element(s), qi, element(t), qj)]
            else:
                r0, b = params[(element(t), qj, element(s), qi)]
            total += t.occ * float(np.exp((r0 - d) / b).sum())
            count += len(d)
        out.append((s.label, element(s), qi, total, count))
    return out


def main():
    with open(os.path.join(DATA, "checks/bvs_published.txt"), "w") as f:
        f.write("# structure  label  valence  BVS (Brown's published Ro, B; numpy)  bonds up to %.1f A\n" % DMAX)
        for code in CHECKS:
            for label, el, q, total, n in sums(os.path.join(DATA, "checks", code + ".cif")):
                f.write("%-9s %-4s %3d %8.4f %3d\n" % (code, label, q, total, n))
    with open(os.path.join(DATA, "real/real_bvs_published.txt"), "w") as f:
        f.write("# code  label  BVS (Brown's published Ro, B; numpy)  published oxidation state\n")
        for code, cif, charges in REAL:
            for label, el, q, total, n in sums(os.path.join(DATA, "real", cif), charges):
                label = REAL_LABELS.get(code, {}).get(el, label)
                f.write("%-7s %-4s %8.4f %3d\n" % (code, label, total, q))


if __name__ == "__main__":
    main()
