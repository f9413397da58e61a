#!/usr/bin/python3
"""Nuclear and magnetic intensities of a structure read with a magnetic space group,
by a direct sum over every image in the unit cell.

Each atom is placed by every operator {R|t} of the group (the centring and
anti-centring translations written out) with its moment turned by theta det(R) R
(components along the cell vectors), and the structure factors are summed over these
images:
    F_N = sum occ b T exp(2 pi i h.x'),   F_M = sum 0.269542 occ <j0> T m' exp(2 pi i h.x'),
with T the isotropic and anisotropic displacement factors. The magnetic intensity is
|F_M - (F_M.e) e|^2 in Cartesian axes, e along the scattering vector. Positions and
moments come from reference values moved by displacive and magnetic modes.
Writes engine/structure_factors/tests/data/nuc_mag_oracle.txt.
Run with Debian's interpreter: /usr/bin/python3 tools/nuc_mag_oracle/nuc_mag_direct_sum.py
"""
import os
import numpy as np

CELL = (5.3, 6.1, 7.4, 90.0, 103.0, 90.0)
# C 2'/m': base operators (rotation rows act on direct coordinates, translation, time
# reversal), then the anti-translation (1/2, 1/2, 0) with time reversal.
BASE = [
    (np.eye(3), np.zeros(3), 1),
    (np.diag([-1.0, 1.0, -1.0]), np.zeros(3), -1),
    (-np.eye(3), np.zeros(3), 1),
    (np.diag([1.0, -1.0, 1.0]), np.zeros(3), -1),
]
CENTRING = [(np.zeros(3), 1), (np.array([0.5, 0.5, 0.0]), -1)]
OPS = [(R, t + c, th * tc) for (c, tc) in CENTRING for (R, t, th) in BASE]

J0_FE = (0.0706, 35.008, 0.3589, 15.358, 0.5819, 5.561, -0.0114)
J0_NONE = (0.0,) * 7
# label, reference x, Biso, occ, betas, N_t, Fermi length, <j0> coefficients, reference moment
ATOMS = [
    ("Fe1", (0.13, 0.27, 0.34), 0.45, 1.0, (0, 0, 0, 0, 0, 0), 1, 0.945, J0_FE, (1.2, -0.7, 2.1)),
    ("O1", (0.41, 0.08, 0.77), 0.6, 0.9, (0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0003), 2, 0.5803, J0_NONE,
     (0.0, 0.0, 0.0)),
    ("Fe2", (0.62, 0.19, 0.11), 0.3, 0.8, (0.002, 0.002, 0.001, 0.0, 0.0002, 0.0), 3, 0.945, J0_FE,
     (0.4, 1.5, -0.9)),
]
# amplitude number, atom, coefficient, polarisation vector (fractional, or per cell vector)
V_MODES = [(1, "Fe1", 0.5, (0.02, -0.01, 0.03)), (1, "O1", 1.0, (0.0, 0.015, -0.01)),
           (2, "Fe2", 0.7, (0.01, 0.02, 0.0)), (2, "Fe1", -0.4, (0.0, 0.01, 0.02))]
M_MODES = [(1, "Fe1", 1.0, (0.1, 0.05, -0.2)), (2, "Fe2", 0.5, (0.0, 0.3, 0.1)),
           (1, "Fe2", -0.6, (0.05, 0.0, 0.08))]
AMPLITUDES = [0.8, -1.3]
MAGNETIC_AMPLITUDES = [1.5, 2.2]
REFLECTIONS = [(1, 1, 0), (0, 0, 1), (2, 0, -1), (1, 1, 1), (-1, 1, 2), (2, 2, -3), (0, 2, 1), (3, 1, 2),
               (1, 3, -2), (4, 0, 1), (1, 0, 0), (0, 1, 1), (1, 2, -1), (2, 1, 1), (3, 0, 2), (0, 3, -1)]


def cell_axes(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    ax = np.array([a, 0.0, 0.0])
    bx = np.array([b * np.cos(ga), b * np.sin(ga), 0.0])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    cz = np.sqrt(c * c - cx * cx - cy * cy)
    return np.array([ax, bx, [cx, cy, cz]])  # rows: direct axes in Cartesian


def final_structure():
    lengths = np.array(CELL[:3])
    out = []
    for (lab, x, biso, occ, beta, nt, b, j0, m) in ATOMS:
        x = np.array(x, float)
        m = np.array(m, float)
        for (nm, al, co, v) in V_MODES:
            if al == lab:
                x = x + AMPLITUDES[nm - 1] * co * np.array(v)
        if nt in (1, 3):
            for (nm, al, co, v) in M_MODES:
                if al == lab:
                    m = m + MAGNETIC_AMPLITUDES[nm - 1] * co * np.array(v) * lengths
        out.append((lab, x, biso, occ, beta, nt, b, j0, m))
    return out


def intensities(atoms, h, ivk):
    A = cell_axes(*CELL)
    lengths = np.array(CELL[:3])
    recip = 2 * np.pi * np.linalg.inv(A).T  # rows: reciprocal axes times 2 pi
    q = np.array(h, float) @ recip
    s2 = (np.dot(q, q) / (4 * np.pi) ** 2)
    e = q / np.linalg.norm(q)
    hv = np.array(h, float)
    FN, FNm = 0j, 0j  # F(h) and the Friedel companion exp(-i phi)
    FM = np.zeros(3, complex)
    for (lab, x, biso, occ, beta, nt, b, j0, m) in atoms:
        magnetic = nt == 1 or (nt == 3 and ivk != 0)
        fm = j0[0] * np.exp(-j0[1] * s2) + j0[2] * np.exp(-j0[3] * s2) + j0[4] * np.exp(-j0[5] * s2) + j0[6]
        tiso = np.exp(-biso * s2)
        bt = np.array([[beta[0], beta[3], beta[4]], [beta[3], beta[1], beta[5]], [beta[4], beta[5], beta[2]]])
        v = m / lengths  # components on the cell vectors
        for (R, t, th) in OPS:
            xi = R @ x + t
            hr = R.T @ hv  # h R: the indices seen by the original atom
            T = np.exp(-hr @ bt @ hr)
            ph = 2 * np.pi * np.dot(hv, xi)
            FN += occ * b * tiso * T * np.exp(1j * ph)
            FNm += occ * b * tiso * T * np.exp(-1j * ph)
            if magnetic:
                mi = th * np.linalg.det(R) * (R @ v)  # image moment on the cell vectors
                mc = mi @ A  # Cartesian
                FM += 0.269542 * occ * fm * tiso * T * mc * np.exp(1j * ph)
    Fperp = FM - np.dot(FM, e) * e
    return s2, FN, 0.5 * (abs(FN) ** 2 + abs(FNm) ** 2), float(np.vdot(Fperp, Fperp).real)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "..", "engine", "structure_factors", "tests", "data", "nuc_mag_oracle.txt")
    atoms = final_structure()
    with open(path, "w") as f:
        f.write("# generated by tools/nuc_mag_oracle/nuc_mag_direct_sum.py; do not edit\n")
        f.write("cell " + " ".join("%.6f" % c for c in CELL) + "\n")
        f.write("operators %d\n" % len(OPS))
        for (R, t, th) in OPS:
            f.write(" ".join("%d" % v for v in R.flatten()) + " " + " ".join("%.6f" % v for v in t) + " %d\n" % th)
        f.write("atoms %d\n" % len(ATOMS))
        for ref, fin in zip(ATOMS, atoms):
            lab, x0, biso, occ, beta, nt, b, j0, m0 = ref
            f.write("%s %d %.6f %.6f %.8f " % (lab, nt, biso, occ, b) + " ".join("%.6f" % v for v in beta) + " " +
                    " ".join("%.6f" % v for v in j0) + " " + " ".join("%.6f" % v for v in x0) + " " +
                    " ".join("%.6f" % v for v in m0) + " " + " ".join("%.8f" % v for v in fin[1]) + " " +
                    " ".join("%.8f" % v for v in fin[8]) + "\n")
        for name, modes in (("vmodes", V_MODES), ("mmodes", M_MODES)):
            f.write("%s %d\n" % (name, len(modes)))
            for (nm, lab, co, v) in modes:
                f.write("%d %s %.6f %.6f %.6f %.6f\n" % (nm, lab, co, v[0], v[1], v[2]))
        f.write("amplitudes %d " % len(AMPLITUDES) + " ".join("%.6f" % a for a in AMPLITUDES) + "\n")
        f.write("magnetic_amplitudes %d " % len(MAGNETIC_AMPLITUDES) +
                " ".join("%.6f" % a for a in MAGNETIC_AMPLITUDES) + "\n")
        rows = [(h, ivk) for h in REFLECTIONS for ivk in (0, 1, 2)]
        f.write("reflections %d\n" % len(rows))
        for h, ivk in rows:
            s2, FN, Iavg, M2 = intensities(atoms, h, ivk)
            f.write("%d %d %d %d %.10e %.10e %.10e %.10e %.10e %.10e\n" %
                    (h[0], h[1], h[2], ivk, s2, FN.real, FN.imag, Iavg, abs(FN) ** 2, M2))


if __name__ == "__main__":
    main()
