#!/usr/bin/python3
"""Multiplicity of physically irreducible representations (PIRs) of the full space group in the
magnetic representation of a site, computed over the finite group G/N of a supercell N, from
spglib's operators alone.

For each case: the site's orbit in the cell; the magnetic representation of the supercell
(axial-vector character times the count of supercell atoms fixed by {1|t}{R|tau}); the small
irreps of the little group of k (the twisted regular representation of the little co-group
split by a random element of its commutant), the induced irreps D of G with their characters at
every element of G/N, the Frobenius-Schur indicator of D over G/N, and the real character of
the PIR (chi_D real, chi_D + conj chi_D for a complex D, 2 chi_D for a quaternionic D).  Then
   m = <chi_Gamma, chi_PIR> / <chi_PIR, chi_PIR>        (sums over G/N)
is the number of times the PIR occurs in the magnetic representation of the moments whose
propagation vectors are the arms of the stars of k and -k, and
   n_k = (dim PIR / <chi_PIR, chi_PIR>) (1/|G/N|) sum over G_k/N of chi_PIR(g) Gamma_k(g)
is the number of its basis vectors on the arm k (the trace of the PIR's projector on the
amplitudes of the arm k).  For comparison, A is the coset sum over G/T that counts without
the norm: (1/|G/T|) sum over the coset representatives of Gamma_k(g) chi_PIR(g).

The exchange multiplets: X lists, for each PIR of the block in order, its multiplicity in the
product of this PIR with the axial vector representation,
   <chi_V chi_PIR, chi_PIR'> / <chi_PIR', chi_PIR'>      (sums over G/N).

Writes programs/tensora/tests/data/pir/multiplicity_oracle.txt, one line per PIR:
  <group> <k> <atom> kind=<1|2|3> dim=<d> norm=<n> A=<A> m=<m> n_k=<n_k> X=<x_1>,<x_2>,...
Run: /usr/bin/python3 tools/pir_database/pir_multiplicity_oracle.py     (numpy, python3-spglib)
"""
import cmath
import math
from pathlib import Path

import numpy as np
import spglib

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "programs/tensora/tests/data/pir/multiplicity_oracle.txt"
SUPERCELL = 10
# group number, k, atom
CASES = [
    (94, (0.1, 0.5, 0.2), (0.1, 0.2, 0.3)),   # quaternionic: 2y takes k to -k with {2y|tau}^2 = {1|010}
    (94, (0.0, 0.5, 0.2), (0.1, 0.2, 0.3)),   # complex: little co-group {1, 2z}, -k in the star
    (94, (0.1, 0.5, 0.2), (0.0, 0.0, 0.0)),   # quaternionic on a special site (2a, 2 atoms)
    (94, (0.0, 0.5, 0.2), (0.0, 0.0, 0.0)),
    (94, (0.5, 0.5, 0.2), (0.1, 0.2, 0.3)),   # complex, two irreps, little co-group 4 2 2 / 2
    (94, (0.1, 0.0, 0.0), (0.1, 0.2, 0.3)),   # real irreps, four arms
]


def operators(n):
    hall = next(h for h in range(1, 531) if spglib.get_spacegroup_type(h)['number'] == n)
    s = spglib.get_symmetry_from_database(hall)
    ops, seen = [], set()
    for r, t in zip(s['rotations'], s['translations']):
        key = tuple(r.flatten())
        if key not in seen:
            seen.add(key)
            ops.append((np.array(r, int), np.array(t, float) % 1.0))
    return ops


def near_int(v, tol=1e-6):
    return np.all(np.abs(np.asarray(v) - np.round(v)) < tol)


def orbit(ops, x):
    pts = []
    for r, t in ops:
        y = (r @ x + t) % 1.0
        if not any(near_int(y - p) for p in pts):
            pts.append(y)
    return pts


def small_irreps(ops, k, little):
    """Characters of the projective irreps P(Q) of the little co-group, with
    Delta({Q|tau_Q + t}) = exp(2 pi i k.t) P(Q)."""
    key = {tuple(ops[a][0].flatten()): a for a in range(len(ops))}
    pos = {a: i for i, a in enumerate(little)}
    m = len(little)
    mats = []
    for a in little:
        M = np.zeros((m, m), complex)
        for b in little:
            ra, ta = ops[a]
            rb, tb = ops[b]
            c = key[tuple((ra @ rb).flatten())]
            lat = ta + ra @ tb - ops[c][1]
            M[pos[c], pos[b]] = cmath.exp(2j * math.pi * (k @ lat))
        mats.append(M)
    rng = np.random.default_rng(5)
    X = rng.normal(size=(m, m)) + 1j * rng.normal(size=(m, m))
    H = X + X.conj().T
    C = sum(L @ H @ L.conj().T for L in mats) / m
    vals, vecs = np.linalg.eigh(C)
    chars, i = [], 0
    while i < m:
        j = i
        while j < m and abs(vals[j] - vals[i]) < 1e-7:
            j += 1
        V = vecs[:, i:j]
        chi = np.array([np.trace(V.conj().T @ L @ V) for L in mats])
        if not any(np.allclose(chi, c, atol=1e-6) for c in chars):
            chars.append(chi)
        i = j
    return chars, pos


def main():
    lines = []
    n = SUPERCELL
    cells = np.array([(a, b, c) for a in range(n) for b in range(n) for c in range(n)], float)
    for group, kk, x in CASES:
        ops = operators(group)
        k = np.array(kk, float)
        key = {tuple(ops[a][0].flatten()): a for a in range(len(ops))}
        little = [a for a in range(len(ops)) if near_int(k @ ops[a][0] - k)]
        arms, reps = [], []
        for a, (r, _) in enumerate(ops):
            q = k @ np.linalg.inv(r)
            if not any(near_int(q - p) for p in arms):
                arms.append(q)
                reps.append(a)
        atoms = orbit(ops, np.array(x, float))
        G = [(a, t) for a in range(len(ops)) for t in cells]
        # magnetic character of the supercell and of the arm k
        gamma_super = np.zeros(len(G))
        for gi, (a, t) in enumerate(G):
            r, tau = ops[a]
            axial = np.trace(r) * round(np.linalg.det(r))
            fixed = 0
            for p in atoms:
                y = r @ p + tau + t
                d = y - p
                if not near_int(d):
                    continue
                # atom p + L fixed mod N: (1 - R) L = d mod N
                imgs = (cells @ r.T) + d - cells
                fixed += int(np.sum(np.all(np.abs(imgs / n - np.round(imgs / n)) < 1e-6, axis=1)))
            gamma_super[gi] = axial * fixed

        def gamma_k(a, t):
            r, tau = ops[a]
            axial = np.trace(r) * round(np.linalg.det(r))
            s = 0
            # atoms carried onto themselves, with the phase of the lattice vector back
            for p in atoms:
                y = r @ p + tau + t
                if near_int(p - y):
                    s += cmath.exp(-2j * math.pi * (k @ (p - y)))
            return axial * s

        chars, pos = small_irreps(ops, k, little)

        def chi_D(chi, a, t):
            ra, ta = ops[a]
            ta = ta + t
            s = 0
            for ri in reps:
                rr, tr = ops[ri]
                rinv = np.round(np.linalg.inv(rr)).astype(int)
                q = rinv @ ra @ rr
                qi = key[tuple(q.flatten())]
                if qi not in pos:
                    continue
                # s^-1 g s = {Q | rinv (ta + ra tr - tr)} = {1|w - tau_Q}{Q|tau_Q}
                w = rinv @ (ta + ra @ tr - tr) - ops[qi][1]
                s += cmath.exp(2j * math.pi * (k @ w)) * chi[pos[qi]]
            return s

        def square(a, t):
            ra, ta = ops[a]
            c = key[tuple((ra @ ra).flatten())]
            w = ta + t + ra @ (ta + t) - ops[c][1]
            return c, w

        axial_G = np.array([np.trace(ops[a][0]) * round(np.linalg.det(ops[a][0])) for a, _ in G], float)
        block = []
        seen = []
        for chi in chars:
            cd = np.array([chi_D(chi, a, t) for a, t in G])
            if any(np.allclose(cd, s, atol=1e-6) or np.allclose(cd, s.conj(), atol=1e-6) for s in seen):
                continue
            seen.append(cd)
            fs = np.mean([chi_D(chi, *square(a, t)) for a, t in G]).real
            kind = 1 if fs > 0.5 else (3 if fs < -0.5 else 2)
            cp = cd.real if kind == 1 else 2 * cd.real
            dim = round(cp[0])
            norm = float(np.mean(cp * cp))
            m = float(np.mean(gamma_super * cp)) / norm
            # coset sum of the one-arm character, as Tensora's rule takes it
            A = np.mean([gamma_k(a, np.zeros(3)) * cp[a * len(cells)] for a in range(len(ops))]).real
            nk = 0.0
            for gi, (a, t) in enumerate(G):
                if a in pos:
                    nk += (cp[gi] * gamma_k(a, t)).real
            nk = dim / norm * nk / len(G)
            block.append(("%d k=(%g,%g,%g) atom=(%g,%g,%g) atoms=%d arms=%d kind=%d dim=%d norm=%.4f A=%.4f m=%.4f n_k=%.4f"
                          % (group, *kk, *x, len(atoms), len(arms), kind, dim, norm, A, m, nk), cp, norm))
        # exchange multiplets: the PIR times the axial vector representation, the multiplicity
        # of each PIR of the block in it (over G/N)
        for text, cp, _ in block:
            x_mult = [float(np.mean(axial_G * cp * cq)) / nq for _, cq, nq in block]
            lines.append(text + " X=" + ",".join("%.4f" % v for v in x_mult))
            print(lines[-1])
    OUT.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
