#!/usr/bin/python3
"""Bond-valence sums of LaMnO3 (Pnma) computed with pymatgen, for Valsum's tests.

The structure is read from the published CIF; every cation-anion contact up to the
distance limit counts, with the Brese & O'Keeffe parameters given to Valsum by its
BVPARM lines (La3+-O 2.172, Mn3+-O 1.760, b = 0.37). pymatgen's own analyser must
find the same oxidation states (La3+, Mn3+, O2-).

    /usr/bin/python3 tools/valsum/bvs_oracle.py <LaMnO3.cif> > lamno3_bvs_pymatgen.txt
"""
import math
import sys

from pymatgen.analysis.bond_valence import BVAnalyzer
from pymatgen.core import Structure
from pymatgen.symmetry.analyzer import SpacegroupAnalyzer

DMAX = 3.2
B = 0.37
R0 = {"La": 2.172, "Mn": 1.760}


def main():
    s = Structure.from_file(sys.argv[1])
    valences = BVAnalyzer().get_valences(s)
    print("# label  BVS  oxidation state (pymatgen BVAnalyzer)")
    # The CIF labels by element and site multiplicity: La1 (4c), Mn2 (4b), O3 (4c), O4 (8d).
    labels = {("La", 4): "La1", ("Mn", 4): "Mn2", ("O", 4): "O3", ("O", 8): "O4"}
    sym = SpacegroupAnalyzer(s, symprec=1e-3).get_symmetrized_structure()
    for group in sym.equivalent_indices:
        i = group[0]
        site = s[i]
        el = site.specie.symbol
        label = labels[(el, len(group))]
        total = 0.0
        for nb in s.get_neighbors(site, DMAX):
            other = nb.specie.symbol
            if (el == "O") == (other == "O"):
                continue
            r0 = R0[other] if el == "O" else R0[el]
            total += math.exp((r0 - nb.nn_distance) / B)
        print("%-4s %8.4f %3d" % (label, total, valences[i]))


if __name__ == "__main__":
    main()
