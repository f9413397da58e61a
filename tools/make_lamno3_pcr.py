"""Writes examples/korvcon/lamno3.pcr: the BT-1 neutron pattern of LaMnO3 at 50 K,
nuclear phase P n m a and the A-type magnetic phase (moments along a, k = 0) given in
P 1 with the four Mn atoms of the cell, moments +Mx, +Mx, -Mx, -Mx under one code.
The argument "pnma" writes the same refinement with the moments all +Mx (no primes)."""
import sys

ferro = len(sys.argv) > 1 and sys.argv[1] == "pnma"
par = 0


def code(m=1.0):
    global par
    par += 1
    return m * (10.0 * par + 1.0)


out = []
w = out.append
w("LaMnO3 50 K, BT-1 neutrons 1.5403 A, nuclear and magnetic phases")
w("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
w("   1   7   2   0   2   0   0   0   0   0   1   0   0   0   0   0   0   0   0")
w("!")
w("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
w("   0   0   1   0   1   0   0   0   0   3  12   0   0   0   0   0   0")
w("!")
w("! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR")
w(" 1.540300 1.540300  0.00000   80.000  8.0000  0.0000  0.0000  160.00    0.0000  0.0000")
w("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
w(" 30  0.10  1.00  1.00  1.00  1.00      3.0000   0.050000   167.7500   0.000   0.000")
w("!      Excluded regions (LowT  HighT)")
w("       0.00        6.00")
w("     156.00      180.00")
w("!")
nref_line = len(out)
w("   NN    !Number of refined parameters")
w("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE")
sy = code(), code()
w("  0.0004    0.0  0.00000 %6.1f  0.00000 %6.1f 0.000000    0.00   0" % sy)
w("!   Background coefficients/codes (polynomial of 6th degree)")
w("     200.00      0.0    0.0    0.0    0.0   0.0")
w("   " + "  ".join("%7.2f" % code() for _ in range(6)))
# nuclear phase
w("!-------------------------------------------------------------------------------")
w("!  Data for PHASE number:   1")
w("!-------------------------------------------------------------------------------")
w("LaMnO3 nuclear")
w("!")
w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
w("   4   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0")
w("!")
w("P n m a                   <--Space group symbol")
w("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
b_mn = None
atoms = [("La1", "LA", (0.04820, 0.25, -0.00784), 0.17, 0.5, "x0z"),
         ("Mn2", "MN", (0.0, 0.0, 0.5), 0.18, 0.5, "000"),
         ("O3", "O", (0.48775, 0.25, 0.07436), 0.26, 0.5, "x0z"),
         ("O4", "O", (0.30530, 0.03865, 0.72484), 0.30, 1.0, "xyz")]
for label, sp, xyz, b, occ, free in atoms:
    w("%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0" % ((label, sp) + xyz + (b, occ)))
    codes = [code() if f != "0" else 0.0 for f in free]
    bc = code()
    if label == "Mn2":
        b_mn = bc
    w("            %8.2f %8.2f %8.2f %8.2f %9.2f" % (codes[0], codes[1], codes[2], bc, 0.0))
scale_code = code()
cell_codes = code(), code(), code()
# The widths are those of the instrument file, held: U V W (Gaussian) and the Lorentzian
# X tan(theta) + Y/cos(theta) of a 1 um crystallite size (Y = 1.8 lambda/pi centidegrees)
# and a 1000e-6 microstrain (X = 18/pi centidegrees), neither refined. Only the axial
# divergence S_L = D_L is refined, shared by both phases.
axial_code = code()


def profile_block(scale):
    w("!-------> Profile Parameters for Pattern #  1")
    w("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model")
    w("  %10.4f    0.0000   0.00000   0.00000   0.00000   0.00000       0" % scale)
    w("   %8.2f     0.000     0.000     0.000     0.000     0.000" % scale_code)
    w("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model")
    w("   0.132920  -0.165360   0.100260   0.057296   0.008825   0.000000   0.000000    0")
    w("      0.000      0.000      0.000      0.000      0.000      0.000      0.000")
    w("!     a          b         c        alpha      beta       gamma      #Cell Info")
    w("   5.732700   7.673810   5.535440  90.000000  90.000000  90.000000")
    w("  %9.5f  %9.5f  %9.5f    0.00000    0.00000    0.00000" % cell_codes)
    w("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L")
    w("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02640  0.02640")
    w("     0.00     0.00     0.00     0.00     0.00     0.00 %8.2f %8.2f" % (axial_code, axial_code))


profile_block(1.0)
# magnetic phase: P 1, four Mn moments along a
w("!-------------------------------------------------------------------------------")
w("!  Data for PHASE number:   2")
w("!-------------------------------------------------------------------------------")
w("LaMnO3 magnetic")
w("!")
w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
w("   4   0   0 0.0 0.0 1.0   1   0   1   0   0          0.0     1   7   0")
w("!")
w("P 1                       <--Magnetic symmetry")
w("!Nsym Cen Laue MagMat")
w("   1   1   1   1")
w("!")
w("!S11 S12 S13     T1        S21 S22 S23     T2        S31 S32 S33       T3")
w("  1  0  0  0.00000   0  1  0  0.00000   0  0  1  0.00000")
w("!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph")
w("  1  0  0   0  1  0   0  0  1   0.00000")
w("!Atom Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz")
w("!     Ix     Iy     Iz    beta11  beta22  beta33   MagPh")
mx = code()
signs = [1, 1, 1, 1] if ferro else [1, 1, -1, -1]
for i, (xyz, sg) in enumerate(zip([(0, 0, 0.5), (0.5, 0, 0), (0, 0.5, 0.5), (0.5, 0.5, 0)], signs), 1):
    w("Mn%-2d MMN0   1   0 %8.5f %8.5f %8.5f  0.18000  1.00000 %7.3f   0.000   0.000" % ((i,) + xyz + (3.0 * sg,)))
    w("                 0.00     0.00     0.00 %8.2f     0.00 %8.2f     0.00     0.00" % (b_mn, sg * mx))
    w("             0.000   0.000   0.000  0.00000 0.00000 0.00000  0.00000")
    w("             0.00    0.00    0.00    0.00    0.00    0.00    0.00")
profile_block(1.0)
w("!  Propagation vectors:")
w("    0.0000000    0.0000000    0.0000000          <--Propagation Vector")
w("     0.000000     0.000000     0.000000")
w("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot")
w("      6.000     156.000       1")
out[nref_line] = "%5d    !Number of refined parameters" % par
sys.stdout.write("\n".join(out) + "\n")
