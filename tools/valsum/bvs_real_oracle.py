#!/usr/bin/python3
"""Bond-valence sums of five published structures computed with pymatgen, for Valsum's tests.

The structures are the COD files that Debian's python3-pyobjcryst ships (copied to
programs/valsum/tests/data/real/). Every cation-anion contact up to DMAX counts, as Valsum
counts them with TOL 100. The parameters are those of Valsum's compiled-in table for these
pairs: d0 from the r and c of O'Keeffe and Brese (1991) as pymatgen holds them
(pymatgen.analysis.bond_valence.BV_PARAMS, the same rule as pymatgen's own sums), B0 = 0.37.
pymatgen's valence analyser must assign the published oxidation states, which are written
beside each sum.

    /usr/bin/python3 tools/valsum/bvs_real_oracle.py > programs/valsum/tests/data/real/real_bvs_pymatgen.txt
"""
import math
import os

from pymatgen.analysis.bond_valence import BV_PARAMS, BVAnalyzer
from pymatgen.core import Element, Structure
from pymatgen.symmetry.analyzer import SpacegroupAnalyzer

DMAX = 3.2
B = 0.37
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../programs/valsum/tests/data/real")

# code, CIF, labels of the distinct sites by (element, multiplicity), published oxidation states
STRUCTURES = [
    ("rutile", "TiO2_rutile.cif", {("Ti", 2): "Ti", ("O", 4): "O"}, {"Ti": 4, "O": -2}),
    ("catio3", "CaTiO3.cif", {("Ti", 4): "Ti1", ("Ca", 4): "Ca1", ("O", 4): "O1", ("O", 8): "O2"},
     {"Ti": 4, "Ca": 2, "O": -2}),
    ("caf2", "CaF2_fluorite.cif", {("Ca", 4): "Ca1", ("F", 8): "F1"}, {"Ca": 2, "F": -1}),
    ("zns", "ZnS_wurtzite.cif", {("Zn", 2): "Zn", ("S", 2): "S"}, {"Zn": 2, "S": -2}),
    ("srtio3", "SrTiO3_tausonite.cif", {("Sr", 1): "Sr", ("Ti", 1): "Ti", ("O", 3): "O"},
     {"Sr": 2, "Ti": 4, "O": -2}),
]


def d0(cation, anion):
    p, q = BV_PARAMS[Element(cation)], BV_PARAMS[Element(anion)]
    r1, c1, r2, c2 = p["r"], p["c"], q["r"], q["c"]
    return r1 + r2 - r1 * r2 * (math.sqrt(c1) - math.sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2)


def main():
    print("# code  label  BVS (pymatgen, r,c d0, B0 0.37)  published oxidation state")
    for code, cif, labels, states in STRUCTURES:
        s = Structure.from_file(os.path.join(HERE, cif))
        s.remove_oxidation_states()
        found = BVAnalyzer().get_valences(s)
        sym = SpacegroupAnalyzer(s, symprec=1e-3).get_symmetrized_structure()
        for group in sym.equivalent_indices:
            i = group[0]
            el = s[i].specie.symbol
            assert found[i] == states[el], (code, el, found[i])
            total = 0.0
            for nb in s.get_neighbors(s[i], DMAX):
                other = nb.specie.symbol
                if (states[el] > 0) == (states[other] > 0):
                    continue
                cation, anion = (el, other) if states[el] > 0 else (other, el)
                total += math.exp((d0(cation, anion) - nb.nn_distance) / B)
            print("%-7s %-4s %8.4f %3d" % (code, labels[(el, len(group))], total, states[el]))


if __name__ == "__main__":
    main()
