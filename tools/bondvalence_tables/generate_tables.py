#!/usr/bin/python3
"""Writes library/bondvalence/bv_tables_data.cpp (ion properties, soft bond-valence
pairs, oxide bond-valence-energy rows) from the row keys and the published rows held
below. Atomic numbers and masses come from the periodictable module (Debian's
/usr/bin/python3). The bond-valence pair table and the citation texts are written by
generate_pair_table.py from the published table of Brown. Rows of the soft bond-valence
and oxide energy tables that are not given below stay empty (no Debian package carries
them)."""
import os, sys
import periodictable
from keys import ION_KEYS, BVS_KEYS, SOFT_KEYS, OXIDE_KEYS

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"]

def split_code(code):
    for i, ch in enumerate(code):
        if ch in "+-":
            return code[:i], int(code[i:].replace("+", ""))
    raise ValueError(code)

GROUPS = {0: "LA CE PR ND SM EU GD TB DY HO ER TM YB TH U", 1: "H HX D LI NA K CU RB AG CS AU NH DU",
          2: "BE MG CA ZN SR CD BA HG", 3: "B AL SC GA Y IN LU TL", 4: "C SI TI GE ZR SN HF PB",
          5: "N P V AS NB SB TA BI", 6: "O OX S CR SE MO TE W", 7: "F CL MN BR TC I RE",
          8: "AR FE CO NI KR RU RH PD XE OS IR PT"}
CLASS2 = "SC TI V CR MN FE CO NI CU ZN Y ZR NB MO TC RU RH PD AG CD LU HF TA W RE OS IR PT AU HG".split()
CLASS3 = "LA CE PR ND SM EU GD TB DY HO ER TM YB TH U".split()
VALENCE = dict(H=1, HX=1, D=1, LI=1, BE=2, B=3, C=4, N=5, O=-2, OX=-2, F=-1, NA=1, MG=2, AL=3, SI=4, P=5, S=-2,
               CL=-1, AR=0, K=1, CA=2, SC=3, TI=4, V=5, CR=6, MN=7, FE=3, CO=3, NI=2, CU=2, ZN=2, GA=3, GE=4,
               AS=5, SE=6, BR=-1, KR=0, RB=1, SR=2, Y=3, ZR=4, NB=5, MO=6, TC=7, RU=6, RH=4, PD=2, AG=1, CD=2,
               IN=3, SN=4, SB=5, TE=6, I=-1, XE=0, CS=1, BA=2, LA=3, CE=4, LU=3, HF=4, TA=5, W=6, RE=7, OS=8,
               IR=5, PT=2, AU=3, HG=2, TL=3, PB=4, BI=5, TH=4, U=6, NH=1, DU=-1)
for e in "PR ND SM EU GD TB DY HO ER TM YB".split():
    VALENCE[e] = 3

def period(z):
    for p, last in enumerate([2, 10, 18, 36, 54, 86, 118], start=1):
        if z <= last:
            return p

# Published rows: code -> (Z, q, v, mass, n, g, c, radius, softness)
ION_ROWS = {
    "H+1": (1, 1, 1, 1.0079, 1, 1, 0, 0.37, 0.0), "HX+1": (1, 1, 1, 1.008, 1, 1, 0, 0.37, 0.0),
    "D+1": (1, 1, 1, 2.0141, 1, 1, 0, 0.37, 0.0), "LI+1": (3, 1, 1, 6.941, 1, 1, 1, 1.31, 0.02847),
    "B+3": (5, 3, 3, 10.811, 1, 3, 1, 0.71, 0.00903), "O-2": (8, -2, -2, 15.9994, 2, 6, 1, 1.33, 0.14752),
    "OX-2": (8, -2, -2, 15.9994, 2, 6, 1, 1.33, 0.14752), "O+6": (8, 6, -2, 15.9994, 2, 6, 1, 0.74, 0.00333),
    "AR-0": (18, 0, 0, 39.948, 3, 8, 1, 0.0, 0.99999), "FE+3": (26, 3, 3, 55.845, 4, 8, 2, 1.26, 0.08271),
    "FE+2": (26, 2, 3, 55.845, 4, 8, 2, 1.26, 0.13832), "LA+3": (57, 3, 3, 138.906, 6, 0, 3, 1.81, 0.065),
    "TB+4": (65, 4, 3, 158.925, 6, 0, 3, 1.61, 0.99999), "NH+1": (-1, 1, 1, 18.04, 4, 1, 0, 2.1, 0.06993),
    "DU-1": (-1, -1, -1, 1.0079, 1, 1, 0, 0.0, 0.0),
}
# Radii known for every positive state of an element, and single species.
ELEMENT_RADIUS = {"CR": 1.21, "N": 0.74}
SPECIES_RADIUS = {"N-3": 1.32, "KR-0": 0.0}
SPECIES_SOFTNESS = {"KR-0": 0.99999}

def ion_row(code):
    if code in ION_ROWS:
        return ION_ROWS[code]
    el, q = split_code(code)
    sym = el.capitalize()
    e = getattr(periodictable, sym)
    z, mass = e.number, round(e.mass, 4)
    g = next(k for k, v in GROUPS.items() if el in v.split())
    c = 3 if el in CLASS3 else 2 if el in CLASS2 else 1
    r = SPECIES_RADIUS.get(code, ELEMENT_RADIUS.get(el, 0.0) if q > 0 else 0.0)
    return (z, q, VALENCE[el], mass, period(z), g, c, r, SPECIES_SOFTNESS.get(code, 0.0))

# row -> {anion: (R0, B0, Nc, cutoff, ref)}
SOFT_ROWS = {
    1: {"O-2": (1.78239, .394, 4.438, 5, 33), "F-1": (1.58298, .498, 9, 5, 34), "CL-1": (1.98819, .429, 5.667, 5, 34),
        "BR-1": (2.03699, .47, 5, 5.5, 34), "I-1": (2.08036, .53, 4.692, 6, 34), "S-2": (2.11006, .365, 3.308, 5, 34),
        "SE-2": (2.17409, .385, 0, 5, 34), "TE-2": (2.34487, .42, 0, 5, 34)},
    37: {"O-2": (.87141, .457, 1.923, 4, 34), "F-1": (.70779, .558, 0, 4.5, 34), "CL-1": (1.0104, .685, 0, 5.5, 34),
         "BR-1": (1.2, .725, 0, 6, 34), "I-1": (1.29, .786, 0, 6.5, 34), "S-2": (1.19164, .591, 0, 5.5, 34),
         "SE-2": (1.2975, .625, 0, 6, 34), "TE-2": (1.4039, .678, 0, 6.5, 34)},
    43: {"O-2": (1.7084, .42, 5.733, 5, 33), "F-1": (1.63674, .411, 5.992, 5, 34), "CL-1": (1.98266, .538, 5.429, 6, 34),
         "BR-1": (2.13627, .578, 4, 6.5, 34), "I-1": (2.37658, .523, 4, 6, 34)},
    50: {"O-2": (.87045, .457, 1.923, 4, 33), "F-1": (.70779, .558, 2, 4.5, 35), "CL-1": (1.0104, .685, 6.333, 5.5, 34),
         "BR-1": (1.2, .725, 0, 6, 34), "I-1": (1.29, .786, 0, 6.5, 34), "S-2": (1.19164, .591, 1, 5.5, 35),
         "SE-2": (1.2975, .625, 0, 6, 34), "TE-2": (1.4039, .678, 0, 6.5, 34), "N-3": (.91281, .54, 0, 5, 34)},
    55: {"O-2": (.7815, .457, 1.923, 4, 34), "F-1": (.66653, .558, 0, 4.5, 34), "CL-1": (.96, .685, 0, 5.5, 34),
         "BR-1": (1.15, .725, 0, 6, 34), "I-1": (1.24, .786, 0, 6.5, 34), "S-2": (1.09778, .591, 0, 5.5, 34),
         "SE-2": (1.2128, .625, 0, 6, 34), "TE-2": (1.3171, .678, 0, 6.5, 34)},
    87: {"O-2": (2.0338, .442, 3.467, 6, 33), "F-1": (1.97933, .434, 0, 5.5, 34), "CL-1": (2.15362, .561, 0, 6.5, 34),
         "BR-1": (2.2328, .601, 0, 6.5, 34), "I-1": (2.40576, .661, 0, 7, 34), "S-2": (2.24264, .579, 0, 7, 34),
         "SE-2": (2.348, .61, 0, 7, 34), "TE-2": (2.481, .655, 0, 7.5, 34)},
    65: {"O-2": (1.17096, .516, 5.021, 5.5, 33)},
    136: {"O-2": (1.96244, .494, 6, 6, 34)},
    168: {"O-2": (1.84505, .49, 6.765, 5.5, 33), "F-1": (1.83174, .388, 7.146, 5.5, 34), "CL-1": (2.18437, .608, 6, 6.5, 34),
          "BR-1": (2.32815, .648, 6, 7, 34), "S-2": (2.26265, .626, 6.333, 7, 34)},
}
# row -> (Nc, R0, cutoff, D0, Rmin, Alpha); every row cites source 33.
OXIDE_ROWS = {
    1: (1.923, 0.87045, 4, 1.8858, 1.12768, 2.18818), 2: (5.021, 1.17096, 5.5, 0.98816, 1.94001, 1.93798),
    9: (3.467, 2.0338, 6, 0.40537, 2.45364, 2.26244), 40: (5.733, 1.7084, 5, 1.66681, 1.86647, 2.38095),
    70: (6, 2.2071, 6, 0.81067, 2.33218, 2.49377), 132: (5.688, 1.90641, 5, 1.84267, 1.77713, 2.49377),
}
def f(x):
    s = repr(float(x))
    return s + "f"

def main(out):
    L = ["// Generated by tools/bondvalence_tables/generate_tables.py; do not edit.",
         '#include "bondvalence/bv_tables.h"', "", "namespace odx {", ""]
    assert len(ION_KEYS) == 183 and len(BVS_KEYS) == 247 and len(SOFT_KEYS) == 168
    L.append("void fill_ion_property_rows(std::vector<Ion_Property_Type>& t) {")
    L.append("    t = {")
    for k in ION_KEYS:
        z, q, v, m, n, g, c, r, s = ion_row(k)
        L.append('        {%d, "%s", %d, %d, %s, %d, %d, %d, %s, %s},' % (z, k, q, v, f(m), n, g, c, f(r), f(s)))
    L += ["    };", "}", ""]
    L.append("void fill_soft_bv_parameter_rows(std::vector<Soft_BV_Parameter_Type>& t) {")
    L.append("    t.assign(%d, Soft_BV_Parameter_Type{});" % len(SOFT_KEYS))
    for i, k in enumerate(SOFT_KEYS, start=1):
        L.append('    t[%d].Cation_Code = "%s";' % (i - 1, k))
        for a, (r0, b0, nc, rc, ref) in SOFT_ROWS.get(i, {}).items():
            j = ANIONS.index(a)
            L.append("    t[%d].R0[%d] = %s; t[%d].B0[%d] = %s; t[%d].Nc[%d] = %s; t[%d].R_Cutoff[%d] = %s; "
                     "t[%d].Reference_Index[%d] = %d;" % (i - 1, j, f(r0), i - 1, j, f(b0), i - 1, j, f(nc),
                                                          i - 1, j, f(rc), i - 1, j, ref))
    L += ["}", ""]
    assert len(OXIDE_KEYS) == 132 and SOFT_KEYS[64] == "LI+1"
    L.append("void fill_oxide_bvel_rows(std::vector<Oxide_BVEL_Type>& t) {")
    L.append("    t = {")
    for i, k in enumerate(OXIDE_KEYS, start=1):
        v = OXIDE_ROWS.get(i, (0, 0, 0, 0, 0, 0))
        L.append('        {"%s", %s, 33},' % (k, ", ".join(f(x) for x in v)))
    L += ["    };", "}", "", "}  // namespace odx", ""]
    open(out, "w").write("\n".join(L))

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../library/bondvalence/bv_tables_data.cpp"))
