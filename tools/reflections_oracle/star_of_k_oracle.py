#!/usr/bin/python3
"""Number of arms of the star of k, from gemmi's operators.

Writes library/reflections/tests/data/editor_star_arms.txt: symbol, k and the
number of distinct vectors k.R (R over the rotations of the group) modulo the
reciprocal lattice of the centred cell (h integral with h.c integral for every
centring vector c). The operators come from gemmi's own tables.
Run with Debian's interpreter: /usr/bin/python3 tools/reflections_oracle/star_of_k_oracle.py
"""
import os
from fractions import Fraction

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "reflections", "tests", "data", "editor_star_arms.txt")

CASES = [
    ("P m -3 m", ["0 0 0", "1/2 0 0", "1/2 1/2 0", "1/2 1/2 1/2", "1/10 0 0", "1/10 1/10 0", "1/10 1/10 1/10",
                  "1/10 1/5 3/10", "1/10 1/5 0", "1/2 1/10 0"]),
    ("F m -3 m", ["0 0 0", "1 0 0", "1/2 1/2 1/2", "1 1/2 0", "1/10 0 0", "1/10 1/5 3/10"]),
    ("I m -3 m", ["0 0 0", "1 0 0", "1/2 1/2 1/2", "1/2 1/2 0", "1/10 1/5 3/10"]),
    ("P 2 1 3", ["0 0 0", "1/2 0 0", "1/10 0 0", "1/10 1/10 1/10", "1/10 1/5 3/10"]),
    ("P 6/m m m", ["0 0 0", "1/2 0 0", "1/3 1/3 0", "1/3 1/3 1/2", "0 0 1/4", "1/10 0 0", "1/10 1/5 3/10"]),
    ("P 63 2 2", ["1/3 1/3 0", "1/10 1/5 3/10", "0 0 1/4"]),
    ("R -3 m", ["0 0 0", "0 0 3/2", "1/2 0 1", "1/10 1/5 3/10", "0 0 1/10"]),
    ("P 4/m m m", ["0 0 0", "1/2 1/2 0", "0 0 1/4", "1/10 0 0", "1/10 1/5 3/10"]),
    ("I 4/m m m", ["0 0 1", "1/2 1/2 1/2", "1/10 1/5 3/10"]),
    ("C 2/c", ["0 1 0", "1/2 1/2 0", "1/10 1/5 3/10"]),
    ("P -1", ["1/10 1/5 3/10", "1/2 0 1/2"]),
    ("P 1", ["1/10 1/5 3/10"]),
]


def frac(t):
    return tuple(Fraction(x) for x in t.split())


def allowed(h, cen):
    return all(sum(Fraction(hi) * Fraction(c, gemmi.Op.DEN) for hi, c in zip(h, cv)).denominator == 1 for cv in cen)


def equivalent(a, b, cen):
    d = [x - y for x, y in zip(a, b)]
    if any(x.denominator != 1 for x in d):
        return False
    return allowed([int(x) for x in d], cen)


def arms(symbol, k):
    g = gemmi.SpaceGroup(symbol)
    ops = g.operations()
    cen = [c for c in ops.cen_ops]
    rots = [op.rot for op in ops.sym_ops]
    found = []
    for r in rots:
        kr = tuple(sum(k[i] * Fraction(r[i][j], gemmi.Op.DEN) for i in range(3)) for j in range(3))
        if not any(equivalent(kr, a, cen) for a in found):
            found.append(kr)
    return len(found)


def main():
    with open(OUT, "w") as f:
        f.write("# symbol | k1 k2 k3 | arms of the star (gemmi operators)\n")
        for symbol, ks in CASES:
            for kt in ks:
                k = frac(kt)
                f.write("%s | %s | %d\n" % (symbol, " ".join("%.17g" % float(x) for x in k), arms(symbol, k)))


if __name__ == "__main__":
    main()
