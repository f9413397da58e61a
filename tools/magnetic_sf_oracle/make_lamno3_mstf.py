#!/usr/bin/python3
"""Magnetic structure factors and interaction vectors of the A-type magnetic phase of
LaMnO3 (examples/korvcon/lamno3.pcr, phase 2), computed independently with numpy.

M(H) = sum_j p f_j(s) exp(-B s^2) m_j exp(2 pi i H.r_j),   p = gamma r_e / 2 = 0.26954
(10^-12 cm per Bohr magneton), f = <j0> of Mn0 (International Tables C, 4.4.5.2), in
components along unit vectors of the orthorhombic axes (Cartesian here).
M_perp = M - e (e.M) with e the unit scattering vector.

Writes one line per reflection: h k l, the real and imaginary parts of M, those of
M_perp and d. Run with Debian's /usr/bin/python3:
    /usr/bin/python3 tools/magnetic_sf_oracle/make_lamno3_mstf.py > engine/console/tests/data/lamno3_mstf_expected.txt
"""
import numpy as np

a, b, c = 5.732700, 7.673810, 5.535440
biso = 0.18
p = 1.913043 * 2.8179403 / 2.0 / 10.0  # gamma_n r_e / 2 in 10^-12 cm
j0 = (0.2438, 24.9629, 0.1472, 15.6728, 0.6189, 6.5403, -0.0105)  # Mn0 <j0>
atoms = [((0.0, 0.0, 0.5), (3.0, 0.0, 0.0)),
         ((0.5, 0.0, 0.0), (3.0, 0.0, 0.0)),
         ((0.0, 0.5, 0.5), (-3.0, 0.0, 0.0)),
         ((0.5, 0.5, 0.0), (-3.0, 0.0, 0.0))]


def form_factor(s):
    A, a_, B, b_, C, c_, D = j0
    return A * np.exp(-a_ * s * s) + B * np.exp(-b_ * s * s) + C * np.exp(-c_ * s * s) + D


print("# h k l  Re M(3)  Im M(3)  Re Mperp(3)  Im Mperp(3)  d   (LaMnO3 A-type, Mn 3 muB along a)")
for h in range(-8, 9):
    for k in range(-10, 11):
        for l in range(-8, 9):
            if (h, k, l) == (0, 0, 0):
                continue
            q = np.array([h / a, k / b, l / c])  # Cartesian reciprocal vector, |q| = 1/d
            d = 1.0 / np.linalg.norm(q)
            if d < 0.77:
                continue
            s = 0.5 / d
            M = np.zeros(3, dtype=complex)
            for r, m in atoms:
                M += p * form_factor(s) * np.exp(-biso * s * s) * np.array(m) * np.exp(2j * np.pi * np.dot((h, k, l), r))
            e = q * d
            Mp = M - e * np.dot(e, M)
            values = list(M.real) + list(M.imag) + list(Mp.real) + list(Mp.imag) + [d]
            print("%4d%4d%4d" % (h, k, l) + "".join(" %.6f" % v for v in values))
