#!/usr/bin/python3
"""Single-crystal fixtures of magnetic phases for the end-to-end tests of korvcon.

1. Polarised neutrons on the ferromagnet EuO (rock salt, F m -3 m, a = 5.144 A; Eu2+ at
   4a with 6.9 Bohr magnetons, O at 4b), magnetised along the field: flipping ratios
       R = I+/I-,  I+- = N^2 + q M^2 +- 2 P+- q N M,
   N the nuclear and M the magnetic structure factor (0.269542 mu <j0>(s) per Eu),
   q = sin^2 of the angle between scattering vector and field, P+ = 0.95, P- = 0.90.
   Writes euo_flip.int (the ratios, sigma 1 %) and euo_flip.pcr (the moment started at
   5.5 muB).
2. Unpolarised neutrons on a monoclinic ferromagnet read with the magnetic group P 2'/m'
   (a = 5.3, b = 6.1, c = 7.4 A, beta = 103 deg; Fe in a general position with a moment of
   components (1.2, -0.7, 2.1) muB along the cell vectors, O in a general position):
   |F_N|^2 + |M_perp|^2 by a direct sum over the four images of every atom. Writes
   fe_mag.int (those values, sigma 1 %), fe_mag_shubnikov.pcr (moments as atom
   parameters, symmetry code 2 of type 10) and fe_mag_modes.pcr (the same moment built
   by one magnetic mode, type -6), and fe_mag_expected.txt (h k l nuclear magnetic).
Run with Debian's interpreter: /usr/bin/python3 tools/single_crystal_magnetic_oracle/make_sx_magnetic_fixtures.py
"""
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "engine", "console", "tests", "data")
C_MAG = 0.269542


def j0(c, s2):
    return c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]


def cell_axes(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    cx = c * np.cos(be)
    cy = c * (np.cos(al) - np.cos(be) * np.cos(ga)) / np.sin(ga)
    return np.array([[a, 0.0, 0.0], [b * np.cos(ga), b * np.sin(ga), 0.0], [cx, cy, np.sqrt(c * c - cx * cx - cy * cy)]])


# ---------------------------------------------------------------- flipping ratios of EuO
A_EUO = 5.144
B_EU, B_O = 0.722, 0.5803            # Fermi lengths, 1e-12 cm
J0_EU2 = (0.0755, 25.296, 0.3001, 11.5993, 0.6438, 4.0252, -0.0196)
MU_EU = 6.9
BISO_EU, BISO_O = 0.30, 0.40
P_PLUS, P_MINUS = 0.95, 0.90
LAMBDA = 0.84
FLIP_ROWS = [((1, 1, 1), 1.00), ((2, 0, 0), 0.90), ((2, 2, 0), 0.80), ((3, 1, 1), 1.00), ((2, 2, 2), 0.70),
             ((4, 0, 0), 1.00), ((3, 3, 1), 0.85), ((4, 2, 0), 0.95), ((4, 2, 2), 0.75), ((5, 1, 1), 1.00),
             ((3, 3, 3), 0.65), ((4, 4, 0), 0.90), ((5, 3, 1), 1.00), ((6, 0, 0), 0.80), ((6, 2, 0), 1.00)]


def flipping_ratio(h, q, mu):
    s2 = (h[0] ** 2 + h[1] ** 2 + h[2] ** 2) / (4 * A_EUO ** 2)
    odd = h[0] % 2 == 1
    t_eu, t_o = np.exp(-BISO_EU * s2), np.exp(-BISO_O * s2)
    N = B_EU * t_eu + (-B_O if odd else B_O) * t_o   # O at 1/2 1/2 1/2: (-1)^(h+k+l), h k l unmixed
    M = C_MAG * mu * j0(J0_EU2, s2) * t_eu           # per Eu
    ip = N * N + q * M * M + 2 * P_PLUS * q * N * M
    im = N * N + q * M * M - 2 * P_MINUS * q * N * M
    return ip / im


def write_flipping():
    with open(os.path.join(OUT, "euo_flip.int"), "w") as f:
        f.write("EuO flipping ratios, field along the magnetisation (generated; mu(Eu) = %.2f muB)\n" % MU_EU)
        f.write("(3i4,2f10.5,i4,5f8.4)\n")
        f.write("%7.4f   2   0 %7.4f %7.4f   0   0   0\n" % (LAMBDA, P_PLUS, P_MINUS))
        for h, q in FLIP_ROWS:
            r = flipping_ratio(h, q, MU_EU)
            f.write("%4d%4d%4d%10.5f%10.5f%4d%8.4f%8.4f%8.4f%8.4f%8.4f\n" % (h + (r, 0.01 * r, 1, q, 0, 0, 0, 0)))
    occ = 1.0 / 48.0
    with open(os.path.join(OUT, "euo_flip.pcr"), "w") as f:
        f.write(PCR_HEAD % ("EuO ferromagnet, polarised-neutron flipping ratios", 1, 1))
        f.write("   1    !Number of refined parameters\n")
        f.write(PHASE_HEAD % ("EuO", 2, 10, 0))
        f.write("F m -3 m                  <--Space group symbol\n")
        f.write("!Atom   Typ  Mag Vek     X        Y        Z     Biso       Occ   N_t Spc\n")
        f.write("Eu2    MPOL   0   0  0.00000  0.00000  0.00000  %.5f  %.6f   4   0\n" % (BISO_EU, occ))
        f.write("                  0.00     0.00     0.00     0.00      0.00\n")
        f.write("   5.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n")
        f.write("     11.00      0.00      0.00      0.00      0.00      0.00      0.00\n")
        f.write("   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n")
        f.write("      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n")
        f.write("O      O      0   0  0.50000  0.50000  0.50000  %.5f  %.6f   0   0\n" % (BISO_O, occ))
        f.write("                  0.00     0.00     0.00     0.00      0.00\n")
        f.write(PHASE_TAIL % ("1.0000", "0.000", 0, "%10.6f %10.6f %10.6f  90.000000  90.000000  90.000000" %
                              (A_EUO, A_EUO, A_EUO)))


# ------------------------------------------------------- a ferromagnet in P 2'/m'
CELL = (5.3, 6.1, 7.4, 90.0, 103.0, 90.0)
# operator text, rotation (rows act on x), time reversal; magnetic matrix theta det(R) R
OPS = [("x,y,z", np.eye(3), 1), ("-x,y,-z", np.diag([-1.0, 1.0, -1.0]), -1),
       ("-x,-y,-z", -np.eye(3), 1), ("x,-y,z", np.diag([1.0, -1.0, 1.0]), -1)]
J0_FE3 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
B_FE = 0.945
FE = dict(x=(0.13, 0.27, 0.34), biso=0.45, m=(1.2, -0.7, 2.1))
OX = dict(x=(0.41, 0.08, 0.77), biso=0.60)
MAG_ROWS = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1), (-1, 0, 1), (1, 1, 1),
            (-1, 1, 1), (2, 0, 0), (0, 2, 1), (1, 2, -1), (2, 1, 1), (-2, 1, 2), (0, 0, 2), (1, 0, 2)]


def magnetic_matrix(R, th):
    return th * np.linalg.det(R) * R


def intensities(h):
    A = cell_axes(*CELL)
    lengths = np.array(CELL[:3])
    recip = np.linalg.inv(A).T                 # rows: reciprocal axes
    q = np.array(h, float) @ recip
    s2 = np.dot(q, q) / 4.0
    e = q / np.linalg.norm(q)
    FN = 0j
    FM = np.zeros(3, complex)
    for atom, b in ((FE, B_FE), (OX, B_O)):
        x = np.array(atom["x"])
        t = np.exp(-atom["biso"] * s2)
        for _, R, th in OPS:
            ph = np.exp(2j * np.pi * np.dot(h, R @ x))
            FN += b * t * ph
            if atom is FE:
                v = np.array(atom["m"]) / lengths     # moment on the cell vectors
                mc = (magnetic_matrix(R, th) @ v) @ A  # Cartesian
                FM += C_MAG * j0(J0_FE3, s2) * t * mc * ph
    Mp = FM - np.dot(FM, e) * e
    return abs(FN) ** 2, float(np.vdot(Mp, Mp).real)


def write_magnetic():
    rows = [(h,) + intensities(h) for h in MAG_ROWS]
    with open(os.path.join(OUT, "fe_mag_expected.txt"), "w") as f:
        f.write("# generated by tools/single_crystal_magnetic_oracle/make_sx_magnetic_fixtures.py\n")
        f.write("# h k l |F_N|^2 |M_perp|^2 (direct sum over the images in P 2'/m')\n")
        for h, n2, m2 in rows:
            f.write("%4d%4d%4d %.8e %.8e\n" % (h + (n2, m2)))
    with open(os.path.join(OUT, "fe_mag.int"), "w") as f:
        f.write("Fe ferromagnet in P 2'/m', unpolarised neutrons (generated, nuclear plus magnetic)\n")
        f.write("(3i4,2f14.6,i4,3f8.2)\n")
        f.write("%7.4f   0   0   0.0 0.0   0   0   0\n" % LAMBDA)
        for h, n2, m2 in rows:
            g = n2 + m2
            f.write("%4d%4d%4d%14.6f%14.6f%4d%8.2f%8.2f%8.2f\n" % (h + (g, 0.01 * g, 1, 0, 0, 0)))
    group = ("P2'/m'  number: 10.46  <--Magnetic Space Group\n"
             "Transform to standard: a,b,c;0,0,0\n"
             "Parent Space Group: P2/m  IT_number:   10\n"
             "Transform from Parent: a,b,c;0,0,0\n"
             "  Nsym  Cen  N_Clat  N_Ant\n"
             "     4    1      0      0\n")
    mag_text = {1: "mx,my,mz", -1: None}
    for k, (text, R, th) in enumerate(OPS):
        M = magnetic_matrix(R, th)
        comps = []
        for i, name in enumerate(("mx", "my", "mz")):
            comps.append(("-" if M[i][i] < 0 else "") + name)
        group += "SYMM_%d %s %s %+d\n" % (k + 1, text, ",".join(comps), th)
    lengths = CELL[:3]
    fe_atom = "Fe1    MFE3   1   0  %.5f  %.5f  %.5f  %.5f  1.00000   1    0\n" % (FE["x"] + (FE["biso"],))
    o_atom = "O1     O      0   0  %.5f  %.5f  %.5f  %.5f  1.00000   0    0\n" % (OX["x"] + (OX["biso"],))
    codes = "                  0.00     0.00     0.00     0.00      0.00\n"
    cell = "%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f" % CELL
    for name, jbt, moment, modes in (
            ("fe_mag_shubnikov.pcr", 10, FE["m"], ""),
            ("fe_mag_modes.pcr", -6, (0.0, 0.0, 0.0),
             "V_MODES   1\n"
             "   1 Fe1    GM1    0.000000 0.000000 0.000000  1.000000\n"
             "M_MODES   1\n"
             "   1 Fe1    mGM1   %.6f %.6f %.6f  1.000000\n"
             "A_MODES   1\n"
             "A_1            0.00000    0.00\n"
             "MA_MODES   1\n"
             "M_1            1.00000    0.00\n" % tuple(FE["m"][i] / lengths[i] for i in range(3)))):
        with open(os.path.join(OUT, name), "w") as f:
            f.write(PCR_HEAD % ("Fe ferromagnet in P 2'/m', unpolarised neutrons", 1, 1))
            f.write("   1    !Number of refined parameters\n")
            f.write(PHASE_HEAD % ("Fe ferromagnet", 2, jbt, 2))
            f.write(group)
            f.write("!Atom   Typ  Mag Vek     X        Y        Z     Biso       Occ   N_t Spc\n")
            f.write(fe_atom + codes)
            f.write("   %.4f   %.4f   %.4f   0.000   0.000   0.000   0.000\n" % moment)
            f.write("     0.00    0.00    0.00    0.00    0.00    0.00    0.00\n")
            f.write(o_atom + codes)
            f.write(modes)
            f.write(PHASE_TAIL % ("1.0000", "11.000", 0, cell))


PCR_HEAD = """%s
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   %d   0   1   0   0   0   0   0   0   0   0   0   0   0   %d   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 20  0.01  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000
!
"""
PHASE_HEAD = """!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
%s
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
  %2d   0   0 0.0 0.0 1.0 %3d   4 %3d   0   0          0.0     0   0   1
!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains
   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0      0       0       0
!
"""
PHASE_TAIL = """!-------> Scale factors for Pattern #  1
!   Sc1       Sc2       Sc3       Sc4       Sc5       Sc6   Num_ScaleFact
    %s    0.0000    0.0000    0.0000    0.0000    0.0000    1
    %s     0.000     0.000     0.000     0.000     0.000
!   Ext1      Ext2      Ext3      Ext4      Ext5      Ext6      Ext7   Ext-Model
    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    %d
     0.000     0.000     0.000     0.000     0.000     0.000     0.000
!     a          b         c        alpha      beta       gamma
 %s
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  x-Lambda/2  spare values
    0.0000    0.0000    0.0000    0.0000    0.0000
     0.000     0.000     0.000     0.000     0.000
"""

if __name__ == "__main__":
    write_flipping()
    write_magnetic()
