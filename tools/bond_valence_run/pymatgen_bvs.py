#!/usr/bin/python3
"""Bond-valence sums of the structure in a keyword file that korvcon's bond-valence run
writes (code_N.cfl), from pymatgen's structure and neighbour search.

Usage: /usr/bin/python3 pymatgen_bvs.py lmo_1.cfl > lamno3_bvs_pymatgen.txt

pymatgen builds the cell content from the space group and finds every neighbour within
DMAX of the file; the sums use the Brese-O'Keeffe form s = exp((R0 - d)/B0) over the
cation-anion bonds not longer than (r_cation + r_anion)(1 + TOL/100), with the
parameters below (R0 and B0 of the library's table, the effective radii the run lists
in its .dis file, TOL of the file), so that the geometry and the summation are
independent of our code. Full sites only.
"""
import math
import re
import sys

from pymatgen.core import Lattice, Structure

R0 = {("La", "O"): 2.172, ("Mn", "O"): 1.760}
B0 = 0.37
RADIUS = {"La": 1.016, "Mn": 0.720, "O": 1.400}


def number(text):
    return float(re.sub(r"\(.*\)", "", text))


def main(path):
    cell, group, atoms, dmax, tol = None, None, [], None, 0.0
    for line in open(path):
        w = line.split()
        if not w or w[0].startswith("!"):
            continue
        key = w[0].upper()
        if key == "CELL":
            cell = [number(x) for x in w[1:7]]
        elif key == "SPGR":
            group = " ".join(w[1:]).replace(" ", "")
        elif key == "ATOM":
            species = re.match(r"[A-Za-z]+", w[2]).group(0).capitalize()
            charge = re.search(r"([+-])(\d)", w[2])
            q = int(charge.group(2)) * (1 if charge.group(1) == "+" else -1)
            atoms.append((w[1], species, q, [number(x) for x in w[3:6]]))
        elif key == "DMAX":
            dmax = float(w[1])
        elif key == "TOL":
            tol = float(w[1])
    lattice = Lattice.from_parameters(*cell)
    structure = Structure.from_spacegroup(group, lattice, [a[1] for a in atoms], [a[3] for a in atoms],
                                          site_properties={"label": [a[0] for a in atoms]}, tol=1e-3)
    print("# pymatgen sums with R0 %s, B0 %.2f, radii %s, tolerance %.1f%%, neighbours within %.2f A of %s" % (
        {"%s-%s" % k: v for k, v in R0.items()}, B0, RADIUS, tol, dmax, path.split("/")[-1]))
    for label, species, q, x in atoms:
        site = next(s for s in structure if s.properties["label"] == label)
        total = 0.0
        for nn in structure.get_neighbors(site, dmax):
            other = nn.specie.symbol
            pair = (species, other) if q > 0 else (other, species)
            limit = (RADIUS[species] + RADIUS[other]) * (1.0 + tol / 100.0)
            if pair in R0 and nn.nn_distance <= limit:
                total += math.exp((R0[pair] - nn.nn_distance) / B0)
        print("bvs %-6s %8.3f" % (label, total))


if __name__ == "__main__":
    main(sys.argv[1])
