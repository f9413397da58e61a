#!/usr/bin/python3
"""Characters of the physically irreducible representations of 20 space groups at every k
type of data/PIR_data.txt, computed independently of the generator: spglib's operators of
the standard setting, the twisted regular representation of the little co-group split by
the eigenspaces of a random element of its commutant (a projection onto irreducible
subspaces), the induced characters of the full group, and the real characters (chi, or
chi + conj(chi) for a complex irrep, 2 chi for a quaternionic one).

Writes programs/tensora/tests/data/pir/characters_oracle.txt:
  T <group> <k type> <number of operators>
  O r11 .. r33 t1 t2 t3        (t in 24ths), spglib's order
  C chi_1 .. chi_n             one line per physically irreducible representation, sorted
The k of a type is the first k vector (a 4x4 matrix of columns) of its first entry, at x, y, z = 0.11, 0.12, 0.13.
Run: /usr/bin/python3 tools/pir_database/pir_characters_oracle.py     (numpy, python3-spglib)
"""
import cmath
import math
import re
from pathlib import Path

import numpy as np
import spglib

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "data/PIR_data.txt"
OUT = ROOT / "programs/tensora/tests/data/pir/characters_oracle.txt"
# primitive, centred (C, F, I, R), hexagonal, and the cubic groups whose irreps at (1/2,1/2,1/2)
# are not induced from one-dimensional ones
GROUPS = [2, 12, 14, 22, 62, 63, 129, 139, 141, 148, 166, 176, 194, 198, 205, 212, 213, 225, 227, 229]
PARAMS = (0.11, 0.12, 0.13)
# lattice translations as sums of the primitive ones
LATTICE = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1), (1, 1, 1), (2, 1, 0), (0, 2, 1)]
# primitive translations of the centrings (rows)
PRIMITIVE = {"P": np.eye(3), "A": np.array([[1, 0, 0], [0, .5, -.5], [0, .5, .5]]),
             "C": np.array([[.5, -.5, 0], [.5, .5, 0], [0, 0, 1]]), "F": np.array([[0, .5, .5], [.5, 0, .5], [.5, .5, 0]]),
             "I": np.array([[-.5, .5, .5], [.5, -.5, .5], [.5, .5, -.5]]),
             "R": np.array([[2 / 3, 1 / 3, 1 / 3], [-1 / 3, 1 / 3, 1 / 3], [-1 / 3, -2 / 3, 1 / 3]])}
# spglib's Hall numbers of the standard settings (first of the number; origin choice 2
# where there are two)
ORIGIN_CHOICE = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142, 201, 203,
                 222, 224, 227, 228}


def hall_number(n):
    found = [h for h in range(1, 531) if spglib.get_spacegroup_type(h)['number'] == n]
    return found[1] if n in ORIGIN_CHOICE else found[0]


def first_k_vectors():
    """The first k vector of every k type of the file, as its 4x4 matrix of columns: {(group, type): columns}."""
    tokens = DATA.read_text().splitlines()[3:]
    out = {}
    i = 0
    while i < len(tokens):
        head = tokens[i].replace('"', " ").split()
        group, label, dim, nk, nops = int(head[1]), head[3], int(head[4]), int(head[7]), int(head[8])
        i += 1
        vals = []
        while len(vals) < 16 * nk:
            vals += [int(v) for v in tokens[i].split()]
            i += 1
        fixed = all(vals[b] == 0 for b in (4, 5, 6, 8, 9, 10, 12, 13, 14))
        ktype = label.rstrip("0123456789")
        out.setdefault((group, ktype), vals[:16])
        for _ in range(nops):
            i += 1 + (0 if fixed else 1)
            n = 0
            while n < dim * dim:
                n += len(tokens[i].split())
                i += 1
    return out


def k_of(columns):
    k = np.zeros(3)
    for col in range(4):
        den = columns[4 * col + 3]
        if den == 0:
            continue
        c = np.array(columns[4 * col:4 * col + 3], float) / den
        k += c if col == 0 else PARAMS[col - 1] * c
    return k


def near_int(v):
    return np.all(np.abs(v - np.round(v)) < 1e-8)


BASIS = [np.eye(3)]


def recip(v):
    """v is a vector of the reciprocal lattice (v.t an integer for the primitive t)."""
    return near_int(BASIS[0] @ v)


def characters(rots, trans, k):
    n = len(rots)
    key = {tuple(r.flatten()): i for i, r in enumerate(rots)}

    def prod(a, b):
        r = rots[a] @ rots[b]
        c = key[tuple(r.flatten())]
        lat = trans[a] + rots[a] @ trans[b] - trans[c]
        return c, lat

    little = [i for i in range(n) if recip(k @ rots[i] - k)]
    pos = {a: i for i, a in enumerate(little)}
    m = len(little)
    # Delta({Q|t}) = exp(2 pi i k.t) P(Q): P(a) P(b) = w(a,b) P(ab), w = exp(2 pi i (kQa - k).tb)
    w = np.zeros((m, m), complex)
    mul = np.zeros((m, m), int)
    for a in little:
        for b in little:
            c, _ = prod(a, b)
            mul[pos[a], pos[b]] = pos[c]
            g = np.round(k @ rots[a] - k)
            w[pos[a], pos[b]] = cmath.exp(2j * math.pi * (g @ trans[b]))
    L = []
    for a in range(m):
        M = np.zeros((m, m), complex)
        for x in range(m):
            M[mul[a, x], x] = w[a, x]
        L.append(M)
    rng = np.random.default_rng(11)
    X = rng.normal(size=(m, m)) + 1j * rng.normal(size=(m, m))
    H = X + X.conj().T
    C = sum(La @ H @ La.conj().T for La in L) / m
    vals, vecs = np.linalg.eigh(C)
    irreps = []
    i = 0
    while i < m:
        j = i
        while j < m and abs(vals[j] - vals[i]) < 1e-7:
            j += 1
        V = vecs[:, i:j]
        chi = np.array([np.trace(V.conj().T @ La @ V) for La in L])
        if not any(np.allclose(chi, c, atol=1e-6) for c in irreps):
            irreps.append(chi)
        i = j
    # the star and the induced characters at every operator
    arms, reps = [], []
    for i in range(n):
        kj = k @ np.linalg.inv(rots[i])
        if not any(recip(kj - a) for a in arms):
            arms.append(kj)
            reps.append(i)
    full = []
    for chi in irreps:
        row = []
        for a in range(n):
            s = np.zeros(len(reps), complex)
            for arm, ri in enumerate(reps):
                rinv = np.round(np.linalg.inv(rots[ri])).astype(int)
                q = rinv @ rots[a] @ rots[ri]
                qi = key[tuple(q.flatten())]
                if qi not in pos:
                    continue
                t = rinv @ (trans[a] + rots[a] @ trans[ri] - trans[ri])
                s[arm] += cmath.exp(2j * math.pi * (k @ t)) * chi[pos[qi]]
            row.append(s)
        # the character at the operators followed by lattice translations: the arms'
        # parts with their phases
        ext = []
        for L in LATTICE:
            ph = np.array([cmath.exp(2j * math.pi * (a @ (np.array(L, float) @ BASIS[0]))) for a in arms])
            ext.append(np.array([ph @ s for s in row]))
        full.append(np.concatenate(ext))
    # Herring's sum over the operators taking k to -k: 1 real, 0 complex, -1 quaternionic
    real = []
    for chi, row in zip(irreps, full):
        ind = 0
        for a in range(n):
            if recip(k @ rots[a] + k):
                c, lat = prod(a, a)
                t = trans[c] + lat
                ind += cmath.exp(2j * math.pi * (k @ t)) * chi[pos[c]]
        ind = (ind / m).real
        if ind > 0.5:
            r = row.real
        elif ind < -0.5:
            r = 2 * row.real
        else:
            r = 2 * row.real
        if not any(np.allclose(r, x, atol=1e-6) for x in real):
            real.append(r)
    return sorted((tuple(np.round(r[:n], 5) + 0.0) for r in real))


def main():
    first = first_k_vectors()
    lines = []
    for n in GROUPS:
        h = hall_number(n)
        ds = spglib.get_symmetry_from_database(h)
        BASIS[0] = PRIMITIVE[spglib.get_spacegroup_type(h)["hall_symbol"].lstrip("-")[0]]
        # one operator a rotation: the coset representatives of the centred lattice
        rots, trans, seen = [], [], set()
        for r, t in zip(ds["rotations"], ds["translations"]):
            if tuple(np.array(r).flatten()) not in seen:
                seen.add(tuple(np.array(r).flatten()))
                rots.append(np.array(r, int))
                trans.append(np.array(t, float) - np.floor(np.array(t, float) + 1e-9))
        types = sorted((t for g, t in first if g == n), key=lambda t: (int(re.match(r"\d+", t).group()), t))
        for t in types:
            k = k_of(first[(n, t)])
            chars = characters(rots, trans, k)
            lines.append("T %d %s %d" % (n, t, len(rots)))
            for r, tr in zip(rots, trans):
                lines.append("O " + " ".join(str(int(x)) for x in r.flatten()) + " " +
                             " ".join(str(int(round(24 * x))) for x in tr))
            for c in chars:
                lines.append("C " + " ".join("%.5f" % x for x in c))
    OUT.write_text("\n".join(lines) + "\n")
    print("%d lines written to %s" % (len(lines), OUT))


if __name__ == "__main__":
    main()
