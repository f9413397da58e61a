"""Writes the fluoroapatite laboratory X-ray control files (Cu K-alpha1/K-alpha2,
P 63/m, a point background of refined heights, the polarisation of a graphite
monochromator, Cthm = cos^2(2 theta_m) = 0.80) to standard output:
examples/korvcon/fap.pcr, the Rietveld refinement, and with the argument "le-bail"
examples/korvcon/fap_lebail.pcr, the profile matching of the same pattern (cell,
widths and displacement; the intensities are extracted, the scale stays fixed)."""
import sys

# Background: the nine heights of the reference fit's logarithmic interpolation, at
# positions equally spaced in log(2theta) over the range, interpolated linearly.
ref_h = [623.5, 405.2, 262.1, 154, 104.5, 71.38, 50.48, 49.97, 59.71]

profile_matching = len(sys.argv) > 1 and sys.argv[1] == "le-bail"
if profile_matching:
    npoints = 17
    pos = [15 + k * 115 / (npoints - 1) for k in range(npoints)]
else:
    npoints = len(ref_h)
    pos = [15 * (130 / 15) ** (k / (npoints - 1)) for k in range(npoints)]
# Profile matching cannot tell a high background from weak peaks: it starts from the
# background heights of a Rietveld refinement of the same pattern on 17 points.
rietveld_heights = [605.9, 324.8, 199.3, 132.5, 102.8, 100.9, 73.0, 64.4, 60.7, 61.7, 64.6, 56.1, 63.4,
                    60.7, 62.2, 64.5, 70.4]
par = 0


def code():
    global par
    par += 1
    return 10 * par + 1


out = []
w = out.append
w("Fluoroapatite Ca5F(PO4)3, laboratory Cu K-alpha X-rays")
w("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
w("   0   7   1 %3d   1   0   0   0   0   0   1   0   0   0   0   0   0   0   0" % npoints)
w("!")
w("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
w("   0   0   1   0   1   0   0   0   0   3  12   0   0   0   0   0   0")
w("!")
w("! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR")
w(" 1.540500 1.544300  0.50000   70.000 10.0000  0.8000  0.0000    0.00    0.0000  0.0000")
w("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
w(" 30  0.10  1.00  1.00  1.00  1.00     15.0000   0.020000   130.0400   0.000   0.000")
w("!  Background points: 2Theta  Intensity  Code")
bkg = []
for x in pos:
    h = rietveld_heights[len(bkg)] if profile_matching else ref_h[len(bkg)]
    bkg.append("  %8.3f  %9.2f  %7.2f" % (x, h, code()))
out.extend(bkg)
w("!      Excluded regions (LowT  HighT)")
w("     130.01      131.00")
w("!")
nref_line = len(out)
w("   NN    !Number of refined parameters")
w("!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE")
sycos = code()
w("  0.0000    0.0  0.00000 %6.1f  0.00000    0.0 0.000000    0.00   0" % sycos)
w("!-------------------------------------------------------------------------------")
w("!  Data for PHASE number:   1")
w("!-------------------------------------------------------------------------------")
w("fap")
w("!")
w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
if profile_matching:
    w("   0   0   0 0.0 0.0 1.0   2   0   0   0   0          0.0     0   7   0")
else:
    w("   7   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0")
w("!")
w("P 63/m                    <--Space group symbol")
w("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
# label, species, x, y, z, occupancy, which coordinates are free
atoms = [
    ("Ca1", "CA", 0.333333, 0.666667, 0.001, 0.33333, (False, False, True)),
    ("Ca2", "CA", 0.242, 0.992, 0.25, 0.5, (True, True, False)),
    ("P3", "P", 0.397, 0.367, 0.25, 0.5, (True, True, False)),
    ("F4", "F", 0.0, 0.0, 0.25, 0.16667, (False, False, False)),
    ("O5", "O", 0.325, 0.485, 0.25, 0.5, (True, True, False)),
    ("O6", "O", 0.591, 0.469, 0.25, 0.5, (True, True, False)),
    ("O7", "O", 0.340, 0.258, 0.07, 1.0, (True, True, True)),
]
for label, sp, x, y, z, occ, free in [] if profile_matching else atoms:
    w("%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0" % (label, sp, x, y, z, 0.5, occ))
    codes = [code() if f else 0 for f in free]
    b = code()
    w("            %8.2f %8.2f %8.2f %8.2f %9.2f" % (codes[0], codes[1], codes[2], b, 0.0))
w("!-------> Profile Parameters for Pattern #  1")
w("!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model")
w("  0.100000     0.0000   0.00000   0.00000   0.00000   0.00000       0")
w("   %8.4f     0.000     0.000     0.000     0.000     0.000" % (0.0 if profile_matching else code()))
w("!       U         V          W           X          Y        GauSiz   LorSiz Size-Model")
w("   0.001109  -0.001109   0.002773   0.055100   0.022600   0.000000   0.000000    0")
xc, yc = code(), code()
w("      0.000      0.000      0.000 %10.3f %10.3f      0.000      0.000" % (xc, yc))
w("!     a          b         c        alpha      beta       gamma      #Cell Info")
w("   9.372000   9.372000   6.886000  90.000000  90.000000 120.000000")
ac, cc = code(), code()
w("  %9.5f  %9.5f  %9.5f    0.00000    0.00000  %9.5f" % (ac, ac, cc, ac))
w("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L")
w("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000")
w("     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00")
w("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot")
w("     15.000     130.000       1")
out[nref_line] = "%5d    !Number of refined parameters" % par
sys.stdout.write("\n".join(out) + "\n")
