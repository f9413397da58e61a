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
  Rz(Phi) Ry(Theta) Rz(Chi), a along x and b in the xy plane) and
  sum_b C_b kappa_b (BASR_b(g) - i sigma BASI_b(g)) for basis functions (kappa_b = 1, or
  -i sigma for an imaginary coefficient); sigma = -1 for the first half of the vectors,
  +1 for the others (none equivalent to its opposite); the magnetic F at Q is the
  supercell average of p m exp(2 pi i Q . r), p = 0.2695420 <j0> exp(-B s^2), and the
  intensity its part perpendicular to Q.
A magnetic domain with rotation T turns every moment first (M_g T m, or T m_g).

Writes engine/single_crystal/tests/data/sx_magnetic_kinds.txt:
  case h k l ivk nuclear magnetic
and the same modulated phase as a control file with its intensities for korvcon:
engine/console/tests/data/modulated.pcr, modulated.int (nuclear plus magnetic, sigma 1 %).
Run with Debian's interpreter: /usr/bin/python3 generate_kinds.py
"""
import os
import itertools
import numpy as np

A, B, C, AL, BE, GA = 5.1, 6.2, 7.3, 90.0, 101.0, 90.0
P = 0.26954200863838196
J0 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
LENGTHS = np.array([A, B, C])


def frame_a():
    """Direct axes as rows in the engine's Cartesian frame: a along x, b in the xy plane."""
    ca, cb, cg = np.cos(np.radians([AL, BE, GA]))
    sb, sg = np.sin(np.radians([BE, GA]))
    cas = (cb * cg - ca) / (sb * sg)
    sas = np.sqrt(1 - cas * cas)
    return np.array([[A, 0.0, 0.0], [B * cg, B * sg, 0.0], [C * cb, -C * sb * cas, C * sb * sas]])


DIRECT = frame_a()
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


# ------------------------------------------------------------------ the modulated phase for korvcon
CONSOLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "console", "tests", "data")
PCR15 = """Modulated ferrimagnet: displacement waves and moments on three propagation vectors
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.01  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000
!
   0    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
Modulated ferrimagnet
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0  15   4   1   0   0          0.0     3   0   1
!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains
   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0      0       0       0
!
P 1 21 1                  <--Space group symbol for hkl generation
!Nsym Cen Laue DepMat MagMat
   2   1   1   1   1
!
!S11 S12 S13     T1        S21 S22 S23     T2        S31 S32 S33       T3
  1  0  0  0.00000   0  1  0  0.00000   0  0  1  0.00000
  1  0  0   0  1  0   0  0  1   0.00000
  1  0  0   0  1  0   0  0  1   0.00000
 -1  0  0  0.00000   0  1  0  0.50000   0  0 -1  0.00000
 -1  0  0   0  1  0   0  0 -1   0.10000
 -1  0  0   0  1  0   0  0 -1   0.20000
!Atom Typ  Mag Vek    X        Y        Z      Biso     Occ    N_t Nki
{atoms}!-------> Scale factors for Pattern #  1
!   Sc1       Sc2       Sc3       Sc4       Sc5       Sc6   Num_ScaleFact
    1.0000    0.0000    0.0000    0.0000    0.0000    0.0000    1
     0.000     0.000     0.000     0.000     0.000     0.000
!   Ext1      Ext2      Ext3      Ext4      Ext5      Ext6      Ext7   Ext-Model
    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0
     0.000     0.000     0.000     0.000     0.000     0.000     0.000
!     a          b         c        alpha      beta       gamma
 {cell}
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  x-Lambda/2  spare values
    0.0000    0.0000    0.0000    0.0000    0.0000
     0.000     0.000     0.000     0.000     0.000
! Propagation vectors:
{vectors}"""
ZERO7 = "   " + "   0.00" * 7 + "\n"


def console_fixture():
    atoms = ""
    for label, x, biso, _, vek, Rm, Im, magph, waves in ATOMS15:
        typ = "MFE3" if Rm is not None else "O"
        mag = 1 if Rm is not None else 0
        nt = 1 if Rm is not None else 0
        atoms += "%-4s %-4s %3d %3d %8.5f %8.5f %8.5f %8.5f %8.5f %3d %3d\n" % (
            (label, typ, mag, vek) + tuple(x) + (biso, 1.0, nt, len(waves)))
        atoms += "                 " + "    0.00" * 5 + "\n"
        if Rm is not None:
            atoms += "  " + "".join("%9.5f" % v for v in list(Rm) + list(Im) + [magph]) + "\n" + ZERO7
        for dvek, re, im, dph in waves:
            atoms += "  " + "".join("%9.5f" % v for v in list(re) + list(im) + [dph]) + "%4d%4d\n" % (1, dvek) + ZERO7
    vectors = ""
    for i, k in enumerate(K15):
        vectors += "%12.7f%12.7f%12.7f          Propagation Vector %2d\n" % (tuple(k) + (i + 1,))
        vectors += "    0.000000    0.000000    0.000000\n"
    with open(os.path.join(CONSOLE, "modulated.pcr"), "w") as fh:
        fh.write(PCR15.format(atoms=atoms, cell="%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f" % (A, B, C, AL, BE, GA),
                              vectors=vectors))
    with open(os.path.join(CONSOLE, "modulated.int"), "w") as fh:
        fh.write("Modulated ferrimagnet (generated, nuclear plus magnetic)\n")
        fh.write("(4i4,2f14.6,i4,3f8.2)\n")
        fh.write(" 0.8400   0   0   0.0 0.0   0   0   0\n")
        fh.write("   3\n")
        for i, k in enumerate(K15):
            fh.write("%4d%10.5f%10.5f%10.5f\n" % ((i + 1,) + tuple(k)))
        for h, ivk in ROWS15:
            q = np.array(h, float) + (K15[ivk - 1] if ivk else 0.0)
            g = (nuclear15(q) if ivk in NUC_K else 0.0) + (magnetic15(q, ivk) if ivk in MAG_K else 0.0)
            fh.write("%4d%4d%4d%4d%14.6f%14.6f%4d%8.2f%8.2f%8.2f\n" % (h + (ivk, g, 0.01 * g, 1, 0, 0, 0)))


console_fixture()
