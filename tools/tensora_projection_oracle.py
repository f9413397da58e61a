#!/usr/bin/python3
"""Independent representation analysis for the tests of Tensora.

Run with Debian's interpreter: /usr/bin/python3 tools/tensora_projection_oracle.py
For each case the space-group operators come from spglib; the little group of k,
its small (projective) irreps and the decomposition of the magnetic (axial) or
mechanical (polar) representation of one site are computed here with numpy:

- G_k: coset representatives {R|t} (one per rotation, t reduced into [0,1)) with
  k R - k a reciprocal-lattice vector of the centred lattice;
- factor system: D(g) D(h) = exp(2 pi i k.n) D(gh) with n = t_g + R_g t_h - t_gh;
- irreps: the projective group algebra is split by a random central element of its
  left regular representation; each eigenspace is one isotypic block of dimension
  d^2, and chi(g) = tr(L(g) P) / d;
- site representation: atom j goes to atom i with the phase exp(-2 pi i k.r),
  r = x_i - g x_j, times R (polar) or det(R) R (axial);
- basis functions: the image of the isotypic projector sum_g conj(chi(g)) Gamma(g).

Writes programs/tensora/tests/data/oracle_<name>.txt (format in write_case).
"""
import os

import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "programs", "tensora", "tests", "data")


def standard_hall(number):
    """The setting of the suite's tables: origin choice 2 and hexagonal axes where there is a choice."""
    first = None
    for hall in range(1, 531):
        t = spglib.get_spacegroup_type(hall)
        n = t["number"] if isinstance(t, dict) else t.number
        choice = t["choice"] if isinstance(t, dict) else t.choice
        if n != number:
            continue
        if first is None:
            first = hall
        if choice in ("2", "H"):
            return hall
    if first is None:
        raise ValueError(number)
    return first


def reduce01(t):
    t = np.array(t, dtype=float) % 1.0
    t[np.abs(t - 1.0) < 1e-6] = 0.0
    t[np.abs(t) < 1e-6] = 0.0
    return t


def lattice_vector(v, centrings):
    for c in centrings:
        d = np.array(v) - c
        if np.all(np.abs(d - np.round(d)) < 1e-4):
            return True
    return False


def analyse(number, k, site, axial, seed=7):
    sym = spglib.get_symmetry_from_database(standard_hall(number))
    rots, trans = sym["rotations"], sym["translations"]
    identity = np.eye(3, dtype=int)
    centrings = [reduce01(t) for R, t in zip(rots, trans) if np.array_equal(R, identity)]
    k = np.array(k, dtype=float)
    ops = []
    for R, t in zip(rots, trans):
        if any(np.array_equal(R, R2) for R2, _ in ops):
            continue
        G = k @ R - k
        if np.all(np.abs(G - np.round(G)) < 1e-4) and all(
                abs(np.dot(np.round(G), c) - round(np.dot(np.round(G), c))) < 1e-4 for c in centrings):
            ops.append((R.copy(), reduce01(t)))
    n = len(ops)

    def index_of(R):
        return next(i for i, (R2, _) in enumerate(ops) if np.array_equal(R, R2))

    # Multiplication table and factor system
    table = np.zeros((n, n), dtype=int)
    omega = np.zeros((n, n), dtype=complex)
    for a, (Ra, ta) in enumerate(ops):
        for b, (Rb, tb) in enumerate(ops):
            c = index_of(Ra @ Rb)
            nvec = ta + Ra @ tb - ops[c][1]
            table[a, b] = c
            omega[a, b] = np.exp(2j * np.pi * np.dot(k, nvec))
    # Left regular representation of the projective group algebra: L(g) e_h = w(g,h) e_gh
    L = np.zeros((n, n, n), dtype=complex)
    for g in range(n):
        for h in range(n):
            L[g][table[g, h], h] = omega[g, h]
    rng = np.random.default_rng(seed)
    x = rng.normal(size=n) + 1j * rng.normal(size=n)
    X = sum(x[g] * L[g] for g in range(n))
    Z = sum(L[h] @ X @ np.linalg.inv(L[h]) for h in range(n)) / n
    w, V = np.linalg.eig(Z)
    groups = []
    for i, val in enumerate(w):
        for grp in groups:
            if abs(grp[0] - val) < 1e-6 * max(1.0, abs(val)):
                grp[1].append(i)
                break
        else:
            groups.append([val, [i]])
    irreps = []
    Vinv = np.linalg.inv(V)
    for val, idx in groups:
        P = V[:, idx] @ Vinv[idx, :]
        m = len(idx)
        d = int(round(np.sqrt(m)))
        assert d * d == m, (number, k, m)
        chi = np.array([np.trace(L[g] @ P) / d for g in range(n)])
        irreps.append((d, chi))
    assert sum(d * d for d, _ in irreps) == n

    # Orbit of the site under G (one atom per class modulo the centred lattice)
    x0 = np.array(site, dtype=float)
    atoms = [x0]
    for R, t in zip(rots, trans):
        y = R @ x0 + t
        if not any(lattice_vector(y - a, centrings) for a in atoms):
            atoms.append(y)
    na = len(atoms)
    Gam = []
    for R, t in ops:
        M = np.zeros((3 * na, 3 * na), dtype=complex)
        vr = R * (int(round(np.linalg.det(R))) if axial else 1)
        for j, xj in enumerate(atoms):
            y = R @ xj + t
            i = next(i for i, xi in enumerate(atoms) if lattice_vector(xi - y, centrings))
            r = atoms[i] - y
            M[3 * i:3 * i + 3, 3 * j:3 * j + 3] = vr * np.exp(-2j * np.pi * np.dot(k, r))
        Gam.append(M)
    results = []
    for d, chi in irreps:
        mult = sum(np.trace(Gam[g]) * np.conj(chi[g]) for g in range(n)) / n
        P = d / n * sum(np.conj(chi[g]) * Gam[g] for g in range(n))
        u, s, vh = np.linalg.svd(P)
        rank = int(np.sum(s > 1e-6))
        results.append((d, chi, mult, u[:, :rank]))
    return ops, atoms, results


def write_case(name, number, k, site, axial):
    ops, atoms, results = analyse(number, k, site, axial)
    with open(os.path.join(OUT, "oracle_" + name + ".txt"), "w") as f:
        f.write("# spglib operators, numpy irreps and projections; group %d k %s site %s %s\n"
                % (number, list(k), list(site), "axial" if axial else "polar"))
        f.write("ops %d\n" % len(ops))
        for R, t in ops:
            f.write(" ".join(str(v) for v in R.flatten()) + " " + " ".join("%.6f" % v for v in t) + "\n")
        f.write("atoms %d\n" % len(atoms))
        for a in atoms:
            f.write(" ".join("%.6f" % v for v in a) + "\n")
        f.write("irreps %d\n" % len(results))
        for d, chi, mult, basis in results:
            f.write("irrep %d %d %d\n" % (d, int(round(mult.real)), basis.shape[1]))
            f.write(" ".join("%.6f %.6f" % (c.real, c.imag) for c in chi) + "\n")
            for col in basis.T:
                f.write(" ".join("%.6f %.6f" % (c.real, c.imag) for c in col) + "\n")


CASES = [
    # name, group, k, site, axial
    ("pnma_gamma_mn", 62, (0, 0, 0), (0.0, 0.0, 0.5), True),
    ("pnma_z_la", 62, (0, 0, 0.5), (0.0482, 0.25, 0.9922), True),
    ("pnma_incommensurate_mn", 62, (0.3, 0, 0), (0.0, 0.0, 0.5), True),
    ("fm3m_x_ni", 225, (0, 0, 1), (0.0, 0.0, 0.0), True),
    ("p63mmc_gamma_polar", 194, (0, 0, 0), (1 / 3, 2 / 3, 0.25), False),
    ("ia3d_h_polar", 230, (1, 1, 1), (0.125, 0.0, 0.25), False),
    ("fd3m_x_si", 227, (0, 0, 1), (0.125, 0.125, 0.125), False),
    ("p4nmm_m_axial", 129, (0.5, 0.5, 0), (0.25, 0.25, 0.3), True),
    ("r3c_gamma_fe", 167, (0, 0, 0), (0.0, 0.0, 0.3553), True),
]

if __name__ == "__main__":
    for case in CASES:
        write_case(*case)
