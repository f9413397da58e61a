#!/usr/bin/python3
"""Magnetic intensities of a helical structure by a direct lattice sum.

The moments of every site of a supercell commensurate with the propagation vector k
are built in real space,
    m_j(t) = M_g [R_j cos 2pi(k.t + phi_j + s_g) + I_j sin 2pi(k.t + phi_j + s_g)],
at positions t + R_g x_j + t_g (moment components along the cell axes, M_g the
magnetic matrix and s_g the phase shift of operator g), and Fourier transformed:
    F(Q) = 1/N sum_t sum_j sum_g p_j m_j(t) exp(2 pi i Q.(t + R_g x_j + t_g)),
with p_j = 0.26954 occ_j f_j exp(-B_j s^2). The intensity of satellite Q = h +- k is
|F_perp|^2 in Cartesian axes. Writes engine/structure_factors/tests/data/helical_oracle.txt.
Run with Debian's interpreter: /usr/bin/python3 tools/helical_oracle/helical_magnetic_oracle.py
"""
import os
import numpy as np

CELL = (5.2, 6.1, 7.3, 90.0, 103.5, 90.0)
K = np.array([0.25, 0.0, 0.375])
SUPER = (4, 1, 8)  # k.t integral-periodic over this supercell
OPS = [  # rotation (rows act on direct coordinates), translation, magnetic matrix, phase shift
    (np.eye(3), np.zeros(3), np.eye(3), 0.0),
    (np.diag([-1.0, 1.0, -1.0]), np.array([0.0, 0.5, 0.0]), -np.diag([-1.0, 1.0, -1.0]), 0.3),
]
# x, Biso, occ, form factor, phase, Cartesian helix (modulus of the real and the
# imaginary part, unit vector u, second vector in the plane before orthogonalising)
ATOMS = [
    ((0.11, 0.23, 0.37), 0.4, 0.9, 0.83, 0.12, 2.5, 2.5, (1.0, 0.2, 0.1), (0.1, 1.0, -0.3)),
    ((0.41, 0.77, 0.08), 0.6, 1.0, 0.71, 0.31, 3.1, 1.9, (0.2, -0.4, 1.0), (1.0, 0.5, 0.0)),
]
REFLECTIONS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (-1, 1, 1), (2, 1, -1),
               (0, 2, 1), (1, -1, 2)]


def direct_matrix(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    # a along x, b in the xy plane: columns are the cell vectors.
    cx = np.cos(be)
    cy = (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(1 - cx * cx - cy * cy)
    return np.array([[a, b * np.cos(ga), c * cx], [0, b * np.sin(ga), c * cy], [0, 0, c * cz]])


def main():
    A = direct_matrix(*CELL)
    lengths = np.array(CELL[:3])
    unit_axes = A / lengths  # column u: unit vector along axis u
    recip = np.linalg.inv(A).T  # columns: a*, b*, c*
    atoms = []
    for x, biso, occ, ff, phi, mr, mi, u, w in ATOMS:
        u = np.array(u) / np.linalg.norm(u)
        w = np.array(w) - np.dot(w, u) * u
        v = w / np.linalg.norm(w)
        # Components along the unit cell axes.
        R = np.linalg.solve(unit_axes, mr * u)
        I = np.linalg.solve(unit_axes, mi * v)
        atoms.append((np.array(x), biso, occ, ff, phi, R, I))
    cells = np.array([(i, j, k) for i in range(SUPER[0]) for j in range(SUPER[1]) for k in range(SUPER[2])],
                     dtype=float)
    out = []
    for hkl in REFLECTIONS:
        for ivk, sign in ((1, 1.0), (2, -1.0)):
            Q = np.array(hkl, dtype=float) + sign * K
            qc = recip @ Q
            s2 = float(qc @ qc) / 4.0
            F = np.zeros(3, dtype=complex)
            for x, biso, occ, ff, phi, R, I in atoms:
                p = 0.26954200863838196 * occ * ff * np.exp(-biso * s2)
                for rot, tr, M, shift in OPS:
                    pos = rot @ x + tr
                    arg = 2 * np.pi * (cells @ K + phi + shift)
                    m = np.outer(np.cos(arg), M @ R) + np.outer(np.sin(arg), M @ I)
                    ph = np.exp(2j * np.pi * (cells @ Q + Q @ pos))
                    F += p * (ph[:, None] * m).sum(axis=0) / len(cells)
            Fc = unit_axes @ F
            e = qc / np.linalg.norm(qc)
            Fp = Fc - np.dot(e, Fc) * e
            out.append((Q, s2, ivk, float(np.real(np.vdot(Fp, Fp)))))
    path = os.path.join(os.path.dirname(__file__), "..", "..", "engine", "structure_factors", "tests", "data",
                        "helical_oracle.txt")
    with open(path, "w") as f:
        f.write("# Helical magnetic intensities by a direct lattice sum (tools/helical_oracle)\n")
        f.write("# cell\n%s\n" % " ".join("%.6f" % v for v in CELL))
        f.write("# operators: rotation (9), translation (3), magnetic matrix (9), phase shift\n%d\n" % len(OPS))
        for rot, tr, M, shift in OPS:
            f.write(" ".join("%g" % v for v in list(rot.ravel()) + list(tr) + list(M.ravel()) + [shift]) + "\n")
        f.write("# atoms: x y z Biso occ form-factor phase R(3) I(3), components along the cell axes\n")
        f.write("%d\n" % len(atoms))
        for x, biso, occ, ff, phi, R, I in atoms:
            f.write(" ".join("%.9g" % v for v in list(x) + [biso, occ, ff, phi] + list(R) + list(I)) + "\n")
        f.write("# reflections: H (indices plus or minus k), s^2, vector index, intensity\n%d\n" % len(out))
        for Q, s2, ivk, val in out:
            f.write("%.6f %.6f %.6f %.9g %d %.9g\n" % (Q[0], Q[1], Q[2], s2, ivk, val))


if __name__ == "__main__":
    main()
