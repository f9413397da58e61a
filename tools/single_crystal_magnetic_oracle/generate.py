#!/usr/bin/python3
"""Magnetic |F|^2 of one Fe moment in a triclinic cell seen in magnetic domains, by a
direct sum over the domains in numpy: F = p exp(2 pi i Q.x) (R + i e I) along the unit
cell axes, its part perpendicular to Q, summed with the domain populations.

Writes engine/single_crystal/tests/data/sx_magnetic_domains.txt:
  case h k l |F|^2
Run with Debian's interpreter: /usr/bin/python3 generate.py
"""
import os
import numpy as np

a, b, c, al, be, ga = 4.1, 5.2, 6.3, 88.0, 97.0, 91.0
x = np.array([0.13, 0.27, 0.34])
biso = 0.4
R = np.array([1.2, -0.7, 2.1])
I = np.array([0.3, 0.5, -0.4])
j0 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
P = 0.26954200863838196



def bases(a, b, c, al, be, ga):
    """Reciprocal basis (rows a*, b*, c*) and unit vectors along the cell axes."""
    ra, rb, rg = np.radians([al, be, ga])
    A = np.array([a, 0, 0])
    B = np.array([b * np.cos(rg), b * np.sin(rg), 0])
    cx = c * np.cos(rb)
    cy = c * (np.cos(ra) - np.cos(rb) * np.cos(rg)) / np.sin(rg)
    C = np.array([cx, cy, np.sqrt(c * c - cx * cx - cy * cy)])
    direct = np.array([A, B, C])
    return np.linalg.inv(direct).T, direct / np.linalg.norm(direct, axis=1)[:, None]


TRICLINIC = bases(a, b, c, al, be, ga)
# A twin law must keep the metric: the two-fold axis along b of a monoclinic cell.
MONOCLINIC = bases(a, b, c, 90.0, be, 90.0)

IDENT = np.eye(3, dtype=int)
TWO_B = np.array([[-1, 0, 0], [0, 1, 0], [0, 0, -1]])
THREE = np.array([[0, 0, 1], [1, 0, 0], [0, 1, 0]])


def magnetic(h, T=IDENT, shift=None, twin=False, e=1.0, moment_i=None, cell=TRICLINIC):
    """|F_perp|^2 of one domain (rotation T, translation shift, mode T when twin)."""
    recip, units = cell
    h = np.asarray(h, float)
    q = h @ T if twin else h                       # Q_j = sum_i h_i T(i, j)
    s = np.linalg.norm(h @ recip) / 2.0            # sin(theta)/lambda of the reflection
    s2 = s * s
    f = j0[0] * np.exp(-j0[1] * s2) + j0[2] * np.exp(-j0[3] * s2) + j0[4] * np.exp(-j0[5] * s2) + j0[6]
    p = P * f * np.exp(-biso * s2)
    pos = T @ x + shift if shift is not None else x
    Ri, Ii = (R, np.zeros(3) if moment_i is None else moment_i)
    if not twin:                                   # the domain turns the moment
        Ri, Ii = T @ Ri, T @ Ii
    amp = (Ri + 1j * e * Ii) @ units               # Cartesian moment amplitude
    F = p * np.exp(2j * np.pi * (q @ pos)) * amp
    u = q @ recip
    u = u / np.linalg.norm(u)
    Fp = F - u * (u @ F)
    return float(np.real(np.vdot(Fp, Fp)))


REFLECTIONS = [(1, 0, 1), (0, 1, 2), (-2, 1, 1), (1, -1, 3)]
SHIFT = np.array([0.5, 0.0, 0.25])
CASES = {
    "plain": lambda h: magnetic(h),
    "domains": lambda h: 0.3 * magnetic(h, IDENT) + 0.7 * magnetic(h, TWO_B),
    "three_domains": lambda h: 0.2 * magnetic(h, IDENT) + 0.5 * magnetic(h, TWO_B) + 0.3 * magnetic(h, THREE),
    "translated": lambda h: 0.3 * magnetic(h, IDENT, np.zeros(3)) + 0.7 * magnetic(h, TWO_B, SHIFT),
    "twinned": lambda h: 0.3 * magnetic(h, IDENT, twin=True, cell=MONOCLINIC) +
                         0.7 * magnetic(h, TWO_B, twin=True, cell=MONOCLINIC),
    "chiral_domains": lambda h: sum(
        p1 * magnetic(h, T, moment_i=I) + p2 * magnetic(h, T, e=-1.0, moment_i=I)
        for T, p1, p2 in ((IDENT, 0.2, 0.3), (TWO_B, 0.4, 0.1))),
    "chirality_mix": lambda h: 0.65 * magnetic(h, moment_i=I) + 0.35 * magnetic(h, e=-1.0, moment_i=I),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "single_crystal", "tests",
                   "data", "sx_magnetic_domains.txt")
with open(out, "w") as fh:
    fh.write("# case h k l |F|^2 (tools/single_crystal_magnetic_oracle/generate.py)\n")
    for name, fn in CASES.items():
        for h in REFLECTIONS:
            fh.write(f"{name} {h[0]} {h[1]} {h[2]} {fn(h):.8e}\n")
