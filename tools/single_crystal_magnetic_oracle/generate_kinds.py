#!/usr/bin/python3
"""|F|^2 of the phase kinds of the single-crystal hub beyond moments given by components:
a commensurately modulated phase (type 15: displacement waves and moments on their own
propagation vectors), helical moments (Hel = 2) and moments built from basis functions
(Isy = -2), by explicit sums over the supercell in numpy.

Model (monoclinic cell a = 5.1, b = 6.2, c = 7.3 A, beta = 101 deg; operators x,y,z and
-x,y+1/2,-z, the second with a displacement and a magnetic matrix equal to its rotation):
- a wave w of an atom under operator g displaces it in cell L by
  D_g (Re U_w cos T + Im U_w sin T) / (a, b, c), T = 2 pi (k_w . L + DPhas_w + Ph_g);
  the nuclear F at Q is the average over the M1 x M2 x M3 cells of the waves' supercell;
- a magnetic image g of an atom carries in cell L the moment Re[S_g exp(-2 pi i k . L)],
  S_g = A_g exp(2 pi i sigma (Ph_g + MagPh)) (no Ph_g for basis functions) with A_g = M_g (R - i sigma I) for
  components, M_g (Mr u - i sigma Mi v) for helices (u, v the first two axes of
  Rz(Phi) Ry(Theta) Rz(Chi), c along z and b in the yz plane) and
  sum_b C_b kappa_b (BASR_b(g) - i sigma BASI_b(g)) for basis functions (kappa_b = 1, or
  -i sigma for an imaginary coefficient); sigma = -1 for the first half of the vectors,
  +1 for the others (none equivalent to its opposite); the magnetic F at Q is the
  supercell average of p m exp(2 pi i Q . r), p = 0.2695420 <j0> exp(-B s^2), and the
  intensity its part perpendicular to Q.
A magnetic domain with rotation T turns every moment first (M_g T m, or T m_g).

Writes engine/single_crystal/tests/data/sx_magnetic_kinds.txt:
  case h k l ivk nuclear magnetic
Run with Debian's interpreter: /usr/bin/python3 generate_kinds.py
"""
import os
import itertools
import numpy as np

A, B, C, AL, BE, GA = 5.1, 6.2, 7.3, 90.0, 101.0, 90.0
P = 0.26954200863838196
J0 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
LENGTHS = np.array([A, B, C])


def frame_c():
    """Direct axes as rows, c along z and b in the yz plane."""
    ca, cb, cg = np.cos(np.radians([AL, BE, GA]))
    sa, sb = np.sin(np.radians([AL, BE]))
    cgs = (ca * cb - cg) / (sa * sb)
    sgs = np.sqrt(1 - cgs * cgs)
    return np.array([[A * sb * sgs, -A * sb * cgs, A * cb], [0.0, B * sa, B * ca], [0.0, 0.0, C]])


DIRECT = frame_c()
RECIP = np.linalg.inv(DIRECT).T
UNITS = DIRECT / LENGTHS[:, None]

IDENT = np.eye(3)
TWO_B = np.diag([-1.0, 1.0, -1.0])
OPS = [(IDENT, np.zeros(3)), (TWO_B, np.array([0.0, 0.5, 0.0]))]
PH_DISP = [0.0, 0.1]
PH_MAG = [0.0, 0.2]


def s2_of(q):
    g = q @ RECIP
    return float(g @ g) / 4.0


def j0(s2):
    c = J0
    return c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]


def supercell(ks):
    m = [1, 1, 1]
    for k in ks:
        for i in range(3):
            if abs(k[i] - round(k[i])) > 1e-5:
                m[i] = np.lcm(m[i], int(round(1.0 / abs(k[i] - np.floor(k[i])))))
    return list(itertools.product(range(m[0]), range(m[1]), range(m[2])))


def perpendicular_intensity(F, q):
    """F: complex moment sum along the unit cell axes."""
    Fc = F @ UNITS
    u = q @ RECIP
    u = u / np.linalg.norm(u)
    Fp = Fc - u * (u @ Fc)
    return float(np.real(np.vdot(Fp, Fp)))


def magnetic_sum(q, k, sigma, atoms, phases=PH_MAG):
    """atoms: (x, biso, amplitudes A_g per operator (unit-axis components), MagPh)."""
    s2 = s2_of(q)
    cells = supercell([k])
    F = np.zeros(3, complex)
    for L in cells:
        L = np.array(L, float)
        for x, biso, amps, magph in atoms:
            p = P * j0(s2) * np.exp(-biso * s2)
            for g, (R, t) in enumerate(OPS):
                S = amps[g] * np.exp(2j * np.pi * sigma * (phases[g] + magph))
                m = np.real(S * np.exp(-2j * np.pi * (k @ L)))
                F += p * m * np.exp(2j * np.pi * (q @ (R @ x + t + L)))
    return perpendicular_intensity(F / len(cells), q)


# ------------------------------------------------------------------ type 15
K15 = [np.array([0.5, 0.0, 0.0]), np.array([0.0, 0.0, 1.0 / 3.0]), np.array([0.0, 0.25, 0.0])]
NUC_K = {0, 1, 3}      # vectors with displacement waves (0: the main reflections)
MAG_K = {2, 3}         # vectors named by magnetic atoms
# label, x, biso, b (1e-12 cm), Vek, moment R, I, MagPh, waves (Dvek, Re U, Im U, DPhas)
ATOMS15 = [
    ("Fe1", [0.13, 0.27, 0.34], 0.40, 0.945, 2, [1.2, -0.7, 2.1], [0.3, 0.5, -0.4], 0.10,
     [(1, [0.05, 0.02, -0.03], [0.01, -0.04, 0.02], 0.15)]),
    ("Fe2", [0.61, 0.12, 0.77], 0.35, 0.945, 3, [-0.8, 1.5, 0.4], [0.6, 0.0, 0.9], -0.20,
     [(3, [0.03, -0.02, 0.04], [-0.02, 0.03, 0.01], 0.30)]),
    ("O1", [0.41, 0.58, 0.07], 0.60, 0.5803, 0, None, None, 0.0,
     [(1, [0.04, 0.0, 0.02], [0.0, 0.03, 0.0], 0.05), (3, [0.0, 0.05, -0.01], [0.02, 0.0, 0.0], -0.10)]),
]
ROWS15 = [((1, 0, 1), 0), ((0, 2, 1), 0), ((1, 1, -2), 0), ((1, 0, 1), 1), ((0, 1, 2), 1), ((1, 1, 0), 2),
          ((0, 1, 1), 2), ((1, 0, -1), 3), ((0, 1, 1), 3), ((2, 1, 0), 3)]


def nuclear15(q):
    s2 = s2_of(q)
    ks = [K15[v - 1] for v in NUC_K if v != 0]
    cells = supercell(ks)
    F = 0j
    for L in cells:
        L = np.array(L, float)
        for _, x, biso, b, _, _, _, _, waves in ATOMS15:
            for g, (R, t) in enumerate(OPS):
                u = np.zeros(3)
                for dvek, re, im, dph in waves:
                    th = 2 * np.pi * (K15[dvek - 1] @ L + dph + PH_DISP[g])
                    u += R @ ((np.array(re) * np.cos(th) + np.array(im) * np.sin(th)) / LENGTHS)
                F += b * np.exp(-biso * s2) * np.exp(2j * np.pi * (q @ (R @ np.array(x) + t + L + u)))
    F /= len(cells)
    return float(abs(F) ** 2)


def sigma_of(v, nvk):
    return -1.0 if v <= nvk // 2 else 1.0


def magnetic15(q, ivk):
    sigma = sigma_of(ivk, len(K15))
    atoms = []
    for _, x, biso, _, vek, Rm, Im, magph, _ in ATOMS15:
        if Rm is None or vek != ivk:
            continue
        amp = np.array(Rm) - 1j * sigma * np.array(Im)
        atoms.append((np.array(x), biso, [R @ amp for R, _ in OPS], magph))
    return magnetic_sum(q, K15[ivk - 1], sigma, atoms)


# ------------------------------------------------------------------ helices and basis functions
KH = np.array([0.0, 0.0, 1.0 / 3.0])
ROWSH = [(1, 0, 1), (0, 1, 2), (-1, 1, 1), (1, -1, 2), (0, 0, 1), (2, 1, -1)]
# label, x, biso, Mr, Mi, Chi, Phi, Theta, MagPh
HELICES = [("Fe1", [0.13, 0.27, 0.34], 0.40, 2.0, 1.5, 20.0, 35.0, 60.0, 0.10),
           ("Fe2", [0.61, 0.12, 0.77], 0.35, 1.0, 1.0, -10.0, 120.0, 80.0, -0.15)]


def helix_axes(chi, phi, theta):
    c, p, t = np.radians([chi, phi, theta])
    rz = lambda a: np.array([[np.cos(a), -np.sin(a), 0], [np.sin(a), np.cos(a), 0], [0, 0, 1]])
    ry = np.array([[np.cos(t), 0, np.sin(t)], [0, 1, 0], [-np.sin(t), 0, np.cos(t)]])
    m = rz(p) @ ry @ rz(c)
    return m[:, 0], m[:, 1]


def to_unit_axes(v):
    """Cartesian vector to its components along the unit cell axes."""
    return np.linalg.solve(UNITS.T, v)


def helix(q, T=IDENT, mirror=1.0):
    sigma = sigma_of(1, 1)
    atoms = []
    for _, x, biso, mr, mi, chi, phi, theta, magph in HELICES:
        u, v = helix_axes(chi, phi, theta)
        amp = mr * to_unit_axes(u) - 1j * mirror * sigma * mi * to_unit_axes(v)
        atoms.append((np.array(x), biso, [R @ (T @ amp) for R, _ in OPS], magph))
    return magnetic_sum(q, KH, sigma, atoms)


IMAGINARY = [0, 1, 0]
BASR = [[[1, 0, 0], [0, 1, 0], [0, 0, 1]], [[-1, 0, 0], [0, 1, 0], [0, 0, -1]]]
BASI = [[[0, 0, 0], [0, 0, 0], [0, 0, 0]], [[0, 0, 0.5], [0.3, 0, 0], [0, 0, 0]]]
# label, x, biso, C1 C2 C3, MagPh
BASIS_ATOMS = [("Fe1", [0.13, 0.27, 0.34], 0.40, [1.5, 0.8, -1.1], 0.10),
               ("Fe2", [0.61, 0.12, 0.77], 0.35, [-0.5, 1.2, 0.7], -0.15)]


def basis(q, T=IDENT):
    sigma = sigma_of(1, 1)
    atoms = []
    for _, x, biso, cs, magph in BASIS_ATOMS:
        amps = []
        for g in range(len(OPS)):
            m = np.zeros(3, complex)
            for b, cb in enumerate(cs):
                kappa = -1j * sigma if IMAGINARY[b] else 1.0
                m += cb * kappa * (np.array(BASR[g][b], float) - 1j * sigma * np.array(BASI[g][b], float))
            amps.append(T @ m)
        atoms.append((np.array(x), biso, amps, magph))
    return magnetic_sum(q, KH, sigma, atoms, phases=[0.0, 0.0])


DOMAINS = [(IDENT, 0.3), (TWO_B, 0.7)]

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "single_crystal", "tests",
                   "data", "sx_magnetic_kinds.txt")
with open(out, "w") as fh:
    fh.write("# case h k l ivk nuclear magnetic (tools/single_crystal_magnetic_oracle/generate_kinds.py)\n")
    for h, ivk in ROWS15:
        q = np.array(h, float) + (K15[ivk - 1] if ivk else 0.0)
        nu = nuclear15(q) if ivk in NUC_K else 0.0
        mg = magnetic15(q, ivk) if ivk in MAG_K else 0.0
        fh.write(f"modulated {h[0]} {h[1]} {h[2]} {ivk} {nu:.8e} {mg:.8e}\n")
    for name, fn in (("helix", lambda q: helix(q)),
                     ("helix_mirror", lambda q: helix(q, mirror=-1.0)),
                     ("helix_domains", lambda q: sum(p * helix(q, T) for T, p in DOMAINS)),
                     ("basis", lambda q: basis(q)),
                     ("basis_domains", lambda q: sum(p * basis(q, T) for T, p in DOMAINS))):
        for h in ROWSH:
            q = np.array(h, float) + KH
            fh.write(f"{name} {h[0]} {h[1]} {h[2]} 1 0 {fn(q):.8e}\n")
