"""Writes examples/korvcon/nac.pcr: the POWGEN time-of-flight pattern of Na2Ca3Al2F14
(I 21 3) with its CaF2 impurity (F m -3 m), two phases with a scale each, the
calibration and profile of the reference GSAS fit held (DIFC, DIFA, ZERO; back-to-back
exponentials convoluted with a pseudo-Voigt), isotropic displacements.
The counts of the data file are multiplied by the bin widths (its header says so): the
copy in examples/korvcon carries RALF on its BANK line, which has the reader divide them
by the widths again."""
import math
import sys

par = 0


def code(refine=True):
    global par
    if not refine:
        return 0.0
    par += 1
    return 10.0 * par + 1.0


out = []
w = out.append
w("Na2Ca3Al2F14 with CaF2, POWGEN time of flight, bank 2")
w("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
w("  -1   9   2  10   1   0   0   0   0   0   1   0   0   0   0   1   0   0   0")
w("!")
w("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
w("   0   0   1   0   1   0   0   0   0   3  14   0   0   0   0   0   0")
w("!")
w("!   Bkpos    Wdt   Iabscor")
w("  50000.0   8.0   2")
w("!NCY  Eps  R_at  R_an  R_pr  R_gl     TOF-min     <Step>     TOF-max    PSD    Sent0")
w(" 30  0.10  1.00  1.00  1.00  1.00   6777.0000     5.0000 103816.0000   0.000   0.000")
# Background: ten heights equally spaced in 1/TOF over the range, interpolated linearly,
# started from those of the reference fit (its counts times the 1000 of the reader).
w("!  Background points: TOF  Intensity  Code")
t_lo, t_hi = 6777.0, 103816.0
bkg_heights = [44.9006, 47.0885, 45.9178, 44.1342, 41.3162, 36.2095, 30.5196, 24.3429, 20.2048, 16.8883]
for k, h in enumerate(bkg_heights):
    t = 1.0 / (1.0 / t_lo + (1.0 / t_hi - 1.0 / t_lo) * k / (len(bkg_heights) - 1))
    w("  %10.2f  %10.2f  %7.2f" % (t, 1000.0 * h, code()))
w("!      Excluded regions (LowT  HighT)")
w("  102850.00   102880.00")
w("!")
nref_line = len(out)
w("   NN    !Number of refined parameters")
w("!  Zero    Code    Dtt1    Code    Dtt2     Code  2SinTh   Code MORE")
# DIFC and DIFA of the reference fit; its ZERO (4.41 us) is not applied: refined, the
# zero of this file comes out at -0.4(5) us, and with 0 both cells are the published ones.
w("    0.00    0.0 22581.63    0.0  -1.2100    0.0    1.4142   0.00   0")

phases = [
    ("NAC", "I 21 3", 10.251218, 3400.0, 6.01471, 258.295, [
        ("Ca1", "CA", (0.46652, 0.0, 0.25), 0.68, 0.5, "x00"),
        ("Al1", "AL", (0.24866, 0.24866, 0.24866), 0.62, 0.33333, "xxx"),
        ("Na1", "NA", (0.08462, 0.08462, 0.08462), 2.01, 0.33333, "xxx"),
        ("F1", "F", (0.13825, 0.30584, 0.12061), 0.89, 1.0, "xyz"),
        ("F2", "F", (0.36399, 0.36257, 0.18698), 1.04, 1.0, "xyz"),
        ("F3", "F", (0.46141, 0.46141, 0.46141), 0.75, 0.33333, "xxx"),
    ]),
    ("CaF2", "F m -3 m", 5.464617, 5000.0, 10.651, 203.581, [
        ("Ca", "CA", (0.0, 0.0, 0.0), 0.28, 0.020833, "000"),
        ("F", "F", (0.25, 0.25, 0.25), 0.67, 0.041667, "000"),
    ]),
]
for n, (name, group, a, scale, gam1, sig2, atoms) in enumerate(phases, 1):
    w("!-------------------------------------------------------------------------------")
    w("!  Data for PHASE number:   %d" % n)
    w("!-------------------------------------------------------------------------------")
    w(name)
    w("!")
    w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
    w("%4d   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   9   0" % len(atoms))
    w("!")
    w("%-26s<--Space group symbol" % group)
    w("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
    for label, sp, xyz, b, occ, free in atoms:
        w("%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0" % ((label, sp) + xyz + (b, occ)))
        if free == "xxx":
            c = code()
            codes = [c, c, c]
        else:
            codes = [code() if f != "0" else 0.0 for f in free]
        w("            %8.2f %8.2f %8.2f %8.2f %9.2f" % (codes[0], codes[1], codes[2], code(), 0.0))
    w("!-------> Profile Parameters for Pattern #  1")
    w("!  Scale        Extinc      Bov      Str1      Str2      Str3   Strain-Model")
    w("  %10.2f    0.0000   0.00000   0.00000   0.00000   0.00000       0" % scale)
    w("   %8.2f     0.000     0.000     0.000     0.000     0.000" % code())
    w("!   Sig-2     Sig-1      Sig-0       Xt         Yt          Z1        Z0   Size-Model")
    w("  %9.4f  10.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0" % sig2)
    w("      0.000      0.000      0.000      0.000      0.000      0.000      0.000")
    w("!   Gam-2     Gam-1      Gam-0     LStr       LSiz")
    w("   0.000000  %9.5f   0.000000   0.000000   0.000000" % gam1)
    w("      0.000      0.000      0.000      0.000      0.000")
    w("!     a          b         c        alpha      beta       gamma      #Cell Info")
    w("  %9.6f  %9.6f  %9.6f  90.000000  90.000000  90.000000" % (a, a, a))
    c = code()
    w("  %9.5f  %9.5f  %9.5f    0.00000    0.00000    0.00000" % (c, c, c))
    w("!  Pref1    Pref2     alph0    beta0     alph1    beta1")
    w("  0.00000  0.00000  0.00000  0.09156  0.25746  0.01733")
    w("     0.00     0.00     0.00     0.00     0.00     0.00")
    w("!  Absorption correction parameters")
    w("  0.00000   0.00   0.00000   0.00")
w("!  2Th1/TOF1    2Th2/TOF2  Pattern to plot")
w("   6777.000  103816.000       1")
out[nref_line] = "%5d    !Number of refined parameters" % par
sys.stdout.write("\n".join(out) + "\n")
