"""Writes examples/korvcon/dipyridyl.pcr, the single-crystal X-ray refinement of
di-2-pyridyl disulfide (P 21/c, two molecules in the asymmetric unit) on its F^2 list,
from a start moved away from the published model: non-H positions shifted by up to
0.004 (fractional), Uij set to a common isotropic 0.03 A^2, scale 0.8, no extinction, with the
weighting scheme of the published refinement.
H atoms stay at their published positions and Uiso (fixed). Refined: 28 x (x y z
b11..b23), the scale and the Shelx-like isotropic extinction (254 parameters).

Also writes engine/console/tests/data/dipyridyl_reference.txt: per non-H atom the
published x y z U11 U22 U33 U12 U13 U23 and their esds, and the line
"RF2 <value>" with the RF2 (per cent) of the published model's own Fc^2 over the
reflections with Fo^2 >= 2 sigma, read from the fcf.

Reads the published model and its fcf from their copies in the tests' data
(library/structure_factors/tests/data/S2dipyridyl.cif, programs/tavrex/tests/data/S2dipyridyl.fcf).

Usage: python3 tools/make_dipyridyl_pcr.py"""
import math
import os
import re

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
cif_path = os.path.join(root, "library", "structure_factors", "tests", "data", "S2dipyridyl.cif")
fcf_path = os.path.join(root, "programs", "tavrex", "tests", "data", "S2dipyridyl.fcf")


def value_esd(text):
    m = re.match(r"^(-?\d*\.?\d*)(?:\((\d+)\))?$", text)
    v = m.group(1)
    e = m.group(2)
    if e is None:
        return float(v), 0.0
    decimals = len(v.split(".")[1]) if "." in v else 0
    return float(v), int(e) * 10.0 ** (-decimals)


lines = open(cif_path).read().splitlines()
atoms, aniso = [], {}
i = 0
while i < len(lines):
    if lines[i].strip() == "loop_":
        heads = []
        j = i + 1
        while j < len(lines) and lines[j].strip().startswith("_"):
            heads.append(lines[j].strip())
            j += 1
        body = []
        while j < len(lines) and lines[j].strip() and not lines[j].strip().startswith(("loop_", "_")):
            body.append(lines[j].split())
            j += 1
        if heads and heads[0] == "_atom_site_label":
            atoms = body
        if heads and heads[0] == "_atom_site_aniso_label":
            for b in body:
                aniso[b[0]] = [value_esd(x) for x in b[1:7]]
        i = j
    else:
        i += 1

a, b, c, beta = 15.8489, 5.5008, 23.1175, 96.916
cb, sb = math.cos(math.radians(beta)), math.sin(math.radians(beta))
ast, bst, cst = 1.0 / (a * sb), 1.0 / b, 1.0 / (c * sb)
rec = (ast, bst, cst)

par = 0


def code():
    global par
    par += 1
    return 10.0 * par + 1.0


def shift(n, k):
    # Deterministic moves of +-0.001 .. 0.004.
    v = ((n * 7 + k * 3) % 7) - 3
    return 0.001 * (v if v != 0 else 2)


out = []
w = out.append
w("Di-2-pyridyl disulfide, Mo K-alpha single-crystal F^2")
w("!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut")
w("   0   0   1   0   0   0   0   0   3   0   0   0   0   0   1   0   0   0   0")
# The weights of the published refinement: 1/[s^2 + (0.0362 P)^2 + 0.7686 P], P = (Fo^2 + 2 Fc^2)/3.
w("WGHT  0.0362  0.7686  0.0  0.0  0.0  0.33333")
w("!")
w("!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana")
w("   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0")
w("!")
w("!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0")
w(" 30  0.01  1.00  1.00  1.00  1.00      0.0000   0.000000     0.0000   0.000   0.000")
w("!")
nref_line = len(out)
w("  NN    !Number of refined parameters")
w("!-------------------------------------------------------------------------------")
w("!  Data for PHASE number:   1")
w("!-------------------------------------------------------------------------------")
w("S2dipyridyl")
w("!")
w("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More")
w("  %2d   0   0 0.0 0.0 1.0   0   4   0   0   0          0.0     0   0   1" % len(atoms))
w("!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains")
w("   0   0   0   0   0   0  1.0000  1.0000  2.0000  0.0000    0      0       0       0")
w("!")
w("P 21/c                    <--Space group symbol")
w("!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
reference = []
for n, at in enumerate(atoms):
    label, typ = at[0], at[1]
    xyz = [value_esd(t) for t in at[2:5]]
    uiso = value_esd(at[5])[0]
    if label in aniso:
        x = [xyz[k][0] + shift(n, k) for k in range(3)]
        w("%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   2    0" % (label, typ.upper(), x[0], x[1], x[2], 0.0, 1.0))
        w("               %8.2f %8.2f %8.2f %8.2f %8.2f" % (code(), code(), code(), 0.0, 0.0))
        u0 = 0.03
        # Isotropic U in the monoclinic cell: U_ij = u (a*_i a*_j)^-1 G*_ij / (a*_i a*_j).
        bet = [2 * math.pi ** 2 * u0 * ast * ast, 2 * math.pi ** 2 * u0 * bst * bst,
               2 * math.pi ** 2 * u0 * cst * cst, 0.0, 2 * math.pi ** 2 * u0 * ast * cst * (-cb) * 0.0, 0.0]
        # a*.c* = cos(beta*) = -cos(beta): the isotropic tensor has a b13 term.
        bet[4] = 2 * math.pi ** 2 * u0 * ast * cst * (-cb) * 1.0
        w("  " + " ".join("%10.6f" % v for v in bet))
        w("  " + " ".join("%10.2f" % code() for _ in range(6)))
        u = aniso[label]  # U11 U22 U33 U23 U13 U12
        reference.append((label, xyz, [u[0], u[1], u[2], u[5], u[4], u[3]]))
    else:
        biso = 8 * math.pi ** 2 * uiso
        w("%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0" % (label, typ.upper(), xyz[0][0], xyz[1][0],
                                                                     xyz[2][0], biso, 1.0))
        w("                   0.00     0.00     0.00     0.00      0.00")
w("!-------> Scale factors for Pattern #  1")
w("!   Sc1       Sc2       Sc3       Sc4       Sc5       Sc6   Num_ScaleFact")
w("    0.8000    0.0000    0.0000    0.0000    0.0000    0.0000    1")
w("  %8.3f     0.000     0.000     0.000     0.000     0.000" % code())
w("!   Ext1      Ext2      Ext3      Ext4      Ext5      Ext6      Ext7   Ext-Model")
w("    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000    1")
w("  %8.3f     0.000     0.000     0.000     0.000     0.000     0.000" % code())
w("!     a          b         c        alpha      beta       gamma")
w("  15.848900   5.500800  23.117500  90.000000  96.916000  90.000000")
w("    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000")
w("!  x-Lambda/2  spare values")
w("    0.0000    0.0000    0.0000    0.0000    0.0000")
w("     0.000     0.000     0.000     0.000     0.000")
out[nref_line] = "%5d    !Number of refined parameters" % par
open(os.path.join(root, "examples", "korvcon", "dipyridyl.pcr"), "w").write("\n".join(out) + "\n")

# RF2 of the published model over Fo^2 >= 2 sigma, from the fcf's own Fc^2.
num = den = 0.0
inloop = False
for line in open(fcf_path):
    t = line.split()
    if len(t) == 7 and t[6] == "o":
        fc, fo, sg = float(t[3]), float(t[4]), float(t[5])
        if fo >= 2 * sg:
            num += abs(fo - fc)
            den += fo
with open(os.path.join(root, "engine", "console", "tests", "data", "dipyridyl_reference.txt"), "w") as f:
    f.write("# label  x y z  U11 U22 U33 U12 U13 U23, then the esds in the same order\n")
    for label, xyz, u in reference:
        vals = [v for v, _ in xyz] + [v for v, _ in u]
        esds = [e for _, e in xyz] + [e for _, e in u]
        f.write("%-5s %s  %s\n" % (label, " ".join("%.6f" % v for v in vals), " ".join("%.6f" % e for e in esds)))
    f.write("RF2 %.4f\n" % (100.0 * num / den))
print(par, "parameters; published RF2 %.3f %%" % (100.0 * num / den))
