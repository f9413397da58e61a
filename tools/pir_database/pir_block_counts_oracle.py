#!/usr/bin/python3
"""Expected sizes of the full-group blocks of representations that wtensora writes from the
database, one case per k-vector form of every group, from gemmi's operators alone.

For each form of each group of data/PIR_data.txt (the k vector written first in its entries),
k is the form at the parameters (0.1371, 0.2293, 0.3119).  From the rotations of the group's
standard setting (gemmi): the arms of the star of k (k R modulo the reciprocal lattice of the
centred cell), the order of the little co-group, and whether -k is an arm.  The irreps of one
star satisfy
    sum over the block's irreps of m (d / f)^2 = |G_k/T| s^2
(s arms; d the stored dimension, f = 1 for a real irrep and 2 for one realified from a
complex or quaternionic irrep; m = 2 for a complex one whose conjugate lies in the same star:
the real form holds both).  A block that holds the irreps of one star twice gives twice that.

Writes programs/tensora/tests/data/pir/block_counts_expected.txt, one line per form:
  <number> <kx> <ky> <kz> <arms> <minus: 0|1> <order of the little co-group> <expected sum>
Run: /usr/bin/python3 tools/pir_database/pir_block_counts_oracle.py      (numpy, gemmi)
"""
from fractions import Fraction
from pathlib import Path

import gemmi
import numpy as np

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "data/PIR_data.txt"
OUT = ROOT / "programs/tensora/tests/data/pir/block_counts_expected.txt"
PARAMS = (0.1371, 0.2293, 0.3119)
CENTRING_VECTORS = {
    "P": [], "A": [(0, .5, .5)], "B": [(.5, 0, .5)], "C": [(.5, .5, 0)], "I": [(.5, .5, .5)],
    "F": [(0, .5, .5), (.5, 0, .5)], "R": [(2 / 3, 1 / 3, 1 / 3), (1 / 3, 2 / 3, 2 / 3)],
}


def forms_of_groups():
    """{number: [first k vector (16 ints) of each form, in entry order]}."""
    lines = DATA.read_text().splitlines()[3:]
    pos = 0

    def take(n):
        nonlocal pos
        out = []
        while len(out) < n:
            out += lines[pos].replace(",", " ").split()
            pos += 1
        return out[:n]

    forms = {}
    while pos < len(lines):
        if not lines[pos].strip():
            pos += 1
            continue
        h = take(9)
        number, dim, nk, nops = int(h[1]), int(h[4]), int(h[7]), int(h[8])
        ks = [int(x) for x in take(16 * nk)]
        first = tuple(ks[:16])
        fixed = all(first[c * 4 + i] == 0 for c in (1, 2, 3) for i in range(3))
        for _ in range(nops):
            take(16)
            if not fixed:
                take(4)
            take(dim * dim)
        lst = forms.setdefault(number, [])
        if first not in lst:
            lst.append(first)
    return forms


def k_of(spec):
    """The form's k at PARAMS: column 1 constant, columns 2-4 the parameters' coefficients."""
    col = [spec[4 * c:4 * c + 4] for c in range(4)]
    k = [Fraction(col[0][i], col[0][3] or 1) for i in range(3)]
    for c in (1, 2, 3):
        for i in range(3):
            k[i] += Fraction(PARAMS[c - 1]).limit_denominator(10000) * Fraction(col[c][i], col[c][3] or 1)
    return np.array([float(x) for x in k])


def reciprocal(v, centring):
    """Is v a vector of the reciprocal lattice of the centred cell?"""
    if np.max(np.abs(v - np.round(v))) > 1e-6:
        return False
    return all(abs(x - round(x)) < 1e-6 for x in (np.dot(v, t) for t in CENTRING_VECTORS[centring]))


def main():
    rows = []
    for number, specs in sorted(forms_of_groups().items()):
        sg = gemmi.find_spacegroup_by_number(number)
        centring = sg.hm[0]
        rots = {tuple(np.array(op.rot).flatten() // 24) for op in sg.operations().sym_ops}
        rots = [np.array(r).reshape(3, 3) for r in rots]
        for spec in specs:
            k = k_of(spec)
            images = [k @ r for r in rots]
            arms = []
            for q in images:
                if not any(reciprocal(q - a, centring) for a in arms):
                    arms.append(q)
            little = sum(1 for q in images if reciprocal(q - k, centring))
            minus = int(any(reciprocal(a + k, centring) for a in arms))
            s = len(arms)
            assert s * little == len(rots)
            rows.append("%3d %9.5f %9.5f %9.5f %2d %d %2d %4d" % (number, *k, s, minus, little, little * s * s))
    OUT.write_text("\n".join(rows) + "\n")
    print(len(rows), "forms written to", OUT.relative_to(ROOT))


if __name__ == "__main__":
    main()
