#!/usr/bin/python3
"""Single-crystal fixture of a helical magnet for the end-to-end tests of korvcon.

An elliptic helix of Fe3+ moments (Mr = 2.4, Mi = 1.6 Bohr magnetons, frame angles
Chi = 25, Phi = 35, Theta = 60 degrees) on one site of a monoclinic cell (a = 5.1,
b = 6.2, c = 7.3 A, beta = 101 deg, P 1) with the propagation vector k = (0, 0, 1/3):
the moment in cell L is Mr u cos 2 pi k.L + Mi v sin 2 pi k.L, (u, v) the first two axes
of Rz(Phi) Ry(Theta) Rz(Chi) in the Cartesian frame with a along x and b in the xy plane.
The satellite H + k has |M_perp|^2 with M = 1/2 0.269542 <j0> exp(-B s^2)
(Mr u + i Mi v) exp(2 pi i (H + k).x), by a direct sum over a supercell of three cells.
Writes engine/console/tests/data/fe_helix.int (those values, sigma 1 %) and
fe_helix.pcr (the true model, nothing refined).
Run with Debian's interpreter: /usr/bin/python3 tools/single_crystal_magnetic_oracle/make_sx_helix_fixture.py
"""
import os
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "engine", "console", "tests", "data")
C_MAG = 0.269542
J0_FE3 = (0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044)
CELL = (5.1, 6.2, 7.3, 90.0, 101.0, 90.0)
K = np.array([0.0, 0.0, 1.0 / 3.0])
X = np.array([0.13, 0.27, 0.34])
BISO = 0.40
HELIX = dict(mr=2.4, mi=1.6, chi=25.0, phi=35.0, theta=60.0)
LAMBDA = 0.84
ROWS = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 0, 1), (-1, 0, 1), (0, 1, 1), (0, -1, 1),
        (1, 1, 1), (-1, 1, 1), (1, -1, 1), (2, 0, 0), (0, 2, 0), (2, 1, 0), (1, 2, 0), (0, 0, -1), (1, 0, -1),
        (-1, 0, -1), (0, 1, -1), (2, 0, 1), (-2, 0, 1), (0, 2, 1), (1, 1, -2)]


def j0(s2):
    c = J0_FE3
    return c[0] * np.exp(-c[1] * s2) + c[2] * np.exp(-c[3] * s2) + c[4] * np.exp(-c[5] * s2) + c[6]


def direct_axes():
    """Direct axes as rows in the engine's Cartesian frame: a along x, b in the xy plane."""
    a, b, c, al, be, ga = CELL
    ca, cb, cg = np.cos(np.radians([al, be, ga]))
    sb, sg = np.sin(np.radians([be, ga]))
    cas = (cb * cg - ca) / (sb * sg)
    sas = np.sqrt(1 - cas * cas)
    return np.array([[a, 0.0, 0.0], [b * cg, b * sg, 0.0], [c * cb, -c * sb * cas, c * sb * sas]])


def helix_axes():
    c, p, t = np.radians([HELIX["chi"], HELIX["phi"], HELIX["theta"]])
    rz = lambda x: np.array([[np.cos(x), -np.sin(x), 0], [np.sin(x), np.cos(x), 0], [0, 0, 1]])
    ry = np.array([[np.cos(t), 0, np.sin(t)], [0, 1, 0], [-np.sin(t), 0, np.cos(t)]])
    m = rz(p) @ ry @ rz(c)
    return m[:, 0], m[:, 1]


def intensity(h):
    direct = direct_axes()
    recip = np.linalg.inv(direct).T
    q = np.array(h, float) + K
    g = q @ recip
    s2 = g @ g / 4.0
    u, v = helix_axes()
    p = C_MAG * j0(s2) * np.exp(-BISO * s2)
    F = np.zeros(3, complex)
    for L in range(3):                      # the supercell along c
        Lv = np.array([0.0, 0.0, L])
        m = HELIX["mr"] * u * np.cos(2 * np.pi * K @ Lv) + HELIX["mi"] * v * np.sin(2 * np.pi * K @ Lv)
        F += p * m * np.exp(2j * np.pi * q @ (X + Lv))
    F /= 3.0
    e = g / np.linalg.norm(g)
    Fp = F - e * (e @ F)
    return float(np.vdot(Fp, Fp).real)


PCR = """Fe helix, unpolarised neutrons on a single crystal
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
 30  0.01  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000
!
   0    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
Fe helix
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   1   0   0 0.0 0.0 1.0  -1   4   1   0   0          0.0    -1   0   1
!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains
   0   0   2   0   0   0  1.0000  1.0000  0.0000  0.0000    0      0       0       0
!
P 1                       <--Magnetic symmetry
!Nsym Cen Laue MagMat
   1   1   1   1
!
!S11 S12 S13     T1        S21 S22 S23     T2        S31 S32 S33       T3
  1  0  0  0.00000   0  1  0  0.00000   0  0  1  0.00000
!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph
  1  0  0   0  1  0   0  0  1   0.00000
!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Mr       Mi      Chi
!   Phi    Theta  unused  beta11  beta22  beta33   MagPh
Fe1  MFE3   1   0  {x:.5f}  {y:.5f}  {z:.5f}  {biso:.5f}  1.00000   {mr:.3f}   {mi:.3f}  {chi:.3f}
                 0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
           {phi:.3f}  {theta:.3f}   0.000  0.00000 0.00000 0.00000  0.00000
             0.00    0.00    0.00    0.00    0.00    0.00    0.00
!-------> Scale factors for Pattern #  1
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
   0.0000000   0.0000000   0.3333333          Propagation Vector  1
    0.000000    0.000000    0.000000
"""


def main():
    with open(os.path.join(OUT, "fe_helix.int"), "w") as f:
        f.write("Fe helix, unpolarised neutrons (generated, magnetic satellites)\n")
        f.write("(4i4,2f14.6,i4,3f8.2)\n")
        f.write("%7.4f   0   0   0.0 0.0   0   0   0\n" % LAMBDA)
        # Nvk = -1 in the phase: the vector and its opposite.
        f.write("   2\n")
        f.write("   1   0.00000   0.00000   0.33333\n")
        f.write("   2   0.00000   0.00000  -0.33333\n")
        for h in ROWS:
            g = intensity(h)
            f.write("%4d%4d%4d%4d%14.6f%14.6f%4d%8.2f%8.2f%8.2f\n" % (h + (1, g, 0.01 * g, 1, 0, 0, 0)))
    with open(os.path.join(OUT, "fe_helix.pcr"), "w") as f:
        f.write(PCR.format(x=X[0], y=X[1], z=X[2], biso=BISO, cell="%10.6f %10.6f %10.6f %10.6f %10.6f %10.6f" % CELL,
                           **HELIX))


if __name__ == "__main__":
    main()
