#!/usr/bin/python3
"""Writes library/bondvalence/bv_tables_data.cpp (ion properties, soft bond-valence
pairs, oxide bond-valence-energy rows) from the row keys, the published rows held
below and the soft bond-valence parameters of Adams and co-workers
(library/bondvalence/data/softbv_pairs.csv: R0, alpha = 1/B0, Rmin and D0 of each
cation-anion pair). Atomic numbers and masses come from the periodictable module
(Debian's /usr/bin/python3). The bond-valence pair table and the citation texts are
written by generate_pair_table.py from the published table of Brown.

What the soft parameters give:
- soft pairs: R0 and B0 of every pair with a positive alpha (a negative alpha has no
  meaning for a bond valence or a Morse well: such pairs stay empty); the coordination
  number where the oxide relation below gives it, the cutoff only in the rows held here;
- oxide rows: R0, D0, Rmin and alpha of the cation's O-2 pair;
- coordination numbers: from Rmin = (0.9185 + 0.2285 |s(A) - s(O-2)|) R0 - B0 ln(q/Nc)
  for the cations whose softness is known;
- cation softnesses: 1/eta with eta = (I(q+1) - I(q)) / 2 from the ionization energies of
  library/bondvalence/data/ionization_energies.csv (NIST), where the rows below give none;
- radii: one value for all positive states of an element.
Neither softness nor radius can be had from the pairs: the relation gives only the
magnitude of a softness difference, and only where Nc is known.

Not available here: the published soft parameters (softbv_pairs.csv) carry no ionic radii,
anion softnesses, cutoff radii or coordination numbers, and pairs of 59 of the 649 the soft table
is meant to hold are not among them. No value is made up for them: they stay 0, and
absent_notes() writes at each table of the output which columns and how many rows or pairs
lack their values."""
import csv, math, os, sys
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
SPECIES_SOFTNESS = {"KR-0": 0.99999, "TA+2": 0.32162}
# An element's radius is the same in all its positive states (FE+4 as FE+3, TB+3 as TB+4).
for _code, _row in ION_ROWS.items():
    _el, _q = split_code(_code)
    if _q > 0 and _row[7] > 0:
        ELEMENT_RADIUS.setdefault(_el, _row[7])

def read_ionization_energies(path):
    """element -> {stage: energy in eV} (NIST Atomic Spectra Database values)."""
    out = {}
    with open(path, newline="") as fh:
        for r in csv.DictReader(fh):
            out.setdefault(r["element"], {})[int(r["stage"])] = float(r["energy_eV"])
    return out


def ion_softness(el, q):
    """Absolute softness 1/eta of the cation of charge q, eta = (I(q+1) - I(q)) / 2 (Pearson):
    its ionization energy less its electron affinity, which is the ionization energy of the
    next lower charge. 0 where either energy is not known."""
    ie = IONIZATION.get(el, {})
    if q < 1 or q not in ie or q + 1 not in ie:
        return 0.0
    return round(2.0 / (ie[q + 1] - ie[q]), 5)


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
    return (z, q, VALENCE[el], mass, period(z), g, c, r, SPECIES_SOFTNESS.get(code, ion_softness(el, q)))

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
HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "../../library/bondvalence/data")
IONIZATION = read_ionization_energies(os.path.join(DATA, "ionization_energies.csv"))


def species_code(symbol, charge):
    q = int(charge)
    return symbol.upper() + ("+" if q > 0 else "-") + str(abs(q))


def read_soft_pairs(path):
    """(cation, anion) -> (R0, alpha, Rmin, D0) as published."""
    pairs = {}
    with open(path, newline="") as fh:
        for r in csv.DictReader(fh):
            key = (species_code(r["cation"], r["cation_charge"]), species_code(r["anion"], r["anion_charge"]))
            assert key not in pairs, key
            pairs[key] = tuple(float(r[k]) for k in ("r0_A", "alpha_per_A", "r_min_A", "d0_eV"))
    return pairs


def b0_of(alpha):
    """B0 = 1/alpha at the fewest decimals (3 to 5) that give alpha back to its printed digits."""
    b = 1.0 / alpha
    for d in (3, 4, 5):
        if abs(1.0 / round(b, d) - alpha) < 6e-7:
            return round(b, d)
    raise ValueError(alpha)


SOFTNESS_O = 0.14752


def rmin_relation(q, nc, r0, b0, s_cation):
    return (0.9185 + 0.2285 * abs(s_cation - SOFTNESS_O)) * r0 - b0 * math.log(q / nc)


def rmin_tolerance(b0, nc):
    """How far the Rmin relation may miss with Nc stored to three decimals."""
    return 1e-5 + b0 * 5e-4 / nc


def d0_relation(q, n, cls, b0, rmin):
    if cls <= 1:
        return q * 2 * 14.4 * b0 * b0 / (2 * math.sqrt(2 * n) * rmin)
    return math.sqrt(2 * q) * 14.4 * b0 * b0 / (math.sqrt(n) * rmin)


def oxide_n(code, n):
    """Principal quantum number of the oxide relations: 2 for LI and B, 4 for ammonium."""
    return 2 if code in ("LI+1", "B+3") else n


def derived_oxide_nc(pairs, ions):
    """Nc of a cation's O-2 pair from the Rmin relation, where the cation's softness is known."""
    out = {}
    for (cat, an), (r0, alpha, rmin, _) in pairs.items():
        if an != "O-2" or cat not in ions:
            continue
        s_cat = ions[cat][8]
        if s_cat <= 0.0 or s_cat == 0.99999:
            continue
        q, b0 = ions[cat][1], b0_of(alpha)
        nc = round(q * math.exp((rmin - (0.9185 + 0.2285 * abs(s_cat - SOFTNESS_O)) * r0) / b0), 3)
        assert abs(rmin_relation(q, nc, r0, b0, s_cat) - rmin) < rmin_tolerance(b0, nc), (cat, nc)
        out[cat] = nc
    return out


# Rows of SOFT_ROWS that hold single pairs only: their other pairs come from the published ones.
SOFT_PAIRS_HELD = {65}
# Nc and cutoff of the oxide rows held above, which their soft O-2 pairs share (RE+3 aside).
OXIDE_HELD = {OXIDE_KEYS[i - 1]: (v[0], v[2]) for i, v in OXIDE_ROWS.items() if OXIDE_KEYS[i - 1] != "RE+3"}


def soft_rows(pairs, nc_o):
    """row -> {anion: (R0, B0, Nc, cutoff, ref)}: the rows held above, the others from the pairs."""
    rows, skipped = {}, []
    for i, k in enumerate(SOFT_KEYS, start=1):
        if i in SOFT_ROWS and i not in SOFT_PAIRS_HELD:
            rows[i] = SOFT_ROWS[i]
            continue
        row = {}
        for a in ANIONS:
            if a in SOFT_ROWS.get(i, {}):
                row[a] = SOFT_ROWS[i][a]
                continue
            if (k, a) not in pairs:
                continue
            r0, alpha, _, _ = pairs[(k, a)]
            if alpha <= 0.0:
                skipped.append(k + " " + a)
                continue
            nc, cut = 0, 0
            if a == "O-2":
                nc, cut = OXIDE_HELD.get(k, (nc_o.get(k, 0), 0))
            row[a] = (r0, b0_of(alpha), nc, cut, 33 if a == "O-2" else 34)
        rows[i] = row
    return rows, skipped


def oxide_rows(pairs, soft):
    """row -> (Nc, R0, cutoff, D0, Rmin, Alpha): the rows held above, the others from the O-2
    pairs, with the coordination number and cutoff of the cation's soft O-2 pair."""
    rows = {}
    for i, k in enumerate(OXIDE_KEYS, start=1):
        if i in OXIDE_ROWS:
            rows[i] = OXIDE_ROWS[i]
        elif (k, "O-2") in pairs:
            r0, alpha, rmin, d0 = pairs[(k, "O-2")]
            _, _, nc, cut, _ = soft[SOFT_KEYS.index(k) + 1]["O-2"]
            rows[i] = (nc, r0, cut, d0, rmin, alpha)
    return rows


def check_oxide_relations(oxide, soft, ions):
    """The relations between the oxide rows, the soft O-2 pairs and the ion rows (RE+3 aside)."""
    for i, k in enumerate(OXIDE_KEYS, start=1):
        if k == "RE+3" or i not in oxide:
            continue
        nc, r0, cut, d0, rmin, alpha = oxide[i]
        sk = "NH+1" if k == "NH4+1" else k
        s_r0, s_b0, s_nc, s_cut, _ = soft[SOFT_KEYS.index(sk) + 1]["O-2"]
        assert (nc, r0, cut) == (s_nc, s_r0, s_cut), k
        assert abs(alpha - 1.0 / s_b0) < 6e-6, k
        z, q, v, m, n, g, cls, rad, sft = ions[sk]
        assert abs(d0_relation(q, oxide_n(sk, n), cls, s_b0, rmin) - d0) < 2e-4 * d0, (k, d0)
        # H+1 too: 0 is the softness of hydrogen.
        assert nc > 0 and abs(rmin_relation(q, nc, r0, s_b0, sft) - rmin) < rmin_tolerance(s_b0, nc), (k, rmin)


def f(x):
    s = repr(float(x))
    return s + "f"


def counts(ions, soft, oxide):
    empty_ions = sum(1 for r in ions.values() if r[7] == 0 and r[8] == 0)
    soft_filled = sum(1 for r in soft.values() if r)
    n_pairs = sum(len(r) for r in soft.values())
    return ("ion rows with radius and softness 0: %d of %d; soft rows with pairs: %d of %d (%d pairs); "
            "oxide rows filled: %d of %d" % (empty_ions, len(ions), soft_filled, len(SOFT_KEYS), n_pairs,
                                             len(oxide), len(OXIDE_KEYS)))


# Values that are 0 by rule, not for want of data.
RADIUS_ZERO = ("AR-0", "KR-0", "DU-1")
SOFTNESS_ZERO = ("H+1", "HX+1", "D+1", "DU-1")
SOFT_PAIRS_FULL = 649


def absent_notes(ions, soft, oxide):
    """Comment lines for each table: the columns whose values the published data lack."""
    no_radius = sum(1 for k, r in ions.items() if r[7] == 0 and k not in RADIUS_ZERO)
    no_softness = sum(1 for k, r in ions.items() if r[8] == 0 and k not in SOFTNESS_ZERO)
    pairs = [p for row in soft.values() for p in row.values()]
    no_cut = sum(1 for p in pairs if p[3] == 0)
    no_nc = sum(1 for p in pairs if p[2] == 0)
    ox = [oxide.get(i, (0, 0, 0, 0, 0, 0)) for i in range(1, len(OXIDE_KEYS) + 1)]
    ox_cut = sum(1 for v in ox if v[2] == 0)
    ox_nc = sum(1 for v in ox if v[0] == 0)
    return {
        "ion": ["// Not available here: Effective_Radius is 0 in %d of the %d rows and Softness in %d" % (
                    no_radius, len(ions), no_softness),
                "// (besides %s, and %s, where 0 is their value). A cation's softness" % (
                    ", ".join(RADIUS_ZERO), ", ".join(SOFTNESS_ZERO)),
                "// is 2 / (I(q+1) - I(q)) from its ionization energies (ionization_energies.csv); the data",
                "// the generator reads hold no ionic radii and no softness of an anion: only the rows",
                "// given in the generator carry them."],
        "soft": ["// Not available here: %d pairs of the %d this table is meant to hold; of the %d" % (
                     SOFT_PAIRS_FULL - len(pairs), SOFT_PAIRS_FULL, len(pairs)),
                 "// present, R_Cutoff is 0 in %d and Nc in %d. The published soft parameters give R0" % (
                     no_cut, no_nc),
                 "// and B0 only (34 of their pairs, with a negative alpha, stay empty); cutoffs and",
                 "// coordination numbers come only from the rows given in the generator and, for Nc",
                 "// of the O-2 pairs, from the Rmin relation."],
        "oxide": ["// Not available here: R_Cutoff is 0 in %d of the %d rows and Nc in %d: they are those" % (
                      ox_cut, len(ox), ox_nc),
                  "// of the cation's soft O-2 pair; the published data lack the cutoffs (R0, D0, Rmin",
                  "// and Alpha are the published ones, Nc follows from the Rmin relation)."],
    }


def held_oxide_softness(ions, pairs):
    """The softness of a cation whose oxide row is held above (its Nc given) follows from that
    row's Rmin relation, on the side of the O-2 softness where its ionization energies put it
    (the energies at hand can differ a little from those behind the held row: W+6)."""
    for i, (nc, r0, _, _, rmin, alpha) in OXIDE_ROWS.items():
        k = OXIDE_KEYS[i - 1]
        if k in ION_ROWS or k in SPECIES_SOFTNESS or k == "RE+3" or k not in ions or (k, "O-2") not in pairs:
            continue
        row = list(ions[k])
        if row[8] <= 0.0:
            continue
        q, b0 = row[1], b0_of(pairs[(k, "O-2")][1])
        diff = ((rmin + b0 * math.log(q / nc)) / r0 - 0.9185) / 0.2285
        row[8] = round(SOFTNESS_O - diff if row[8] < SOFTNESS_O else SOFTNESS_O + diff, 5)
        ions[k] = tuple(row)


def main(out):
    assert len(ION_KEYS) == 183 and len(BVS_KEYS) == 247 and len(SOFT_KEYS) == 168 and len(OXIDE_KEYS) == 132
    ions = {k: ion_row(k) for k in ION_KEYS}
    pairs = read_soft_pairs(os.path.join(DATA, "softbv_pairs.csv"))
    held_oxide_softness(ions, pairs)
    nc_o = derived_oxide_nc(pairs, ions)
    soft, skipped = soft_rows(pairs, nc_o)
    oxide = oxide_rows(pairs, soft)
    check_oxide_relations(oxide, soft, ions)

    L = ["// Generated by tools/bondvalence_tables/generate_tables.py; do not edit.",
         "// Soft bond-valence pairs and oxide Morse rows from library/bondvalence/data/softbv_pairs.csv,",
         "// cation softnesses from library/bondvalence/data/ionization_energies.csv.",
         '#include "bondvalence/bv_tables.h"', "", "namespace odx {", ""]
    notes = absent_notes(ions, soft, oxide)
    L += notes["ion"]
    L.append("void fill_ion_property_rows(std::vector<Ion_Property_Type>& t) {")
    L.append("    t = {")
    for k in ION_KEYS:
        z, q, v, m, n, g, c, r, s = ions[k]
        L.append('        {%d, "%s", %d, %d, %s, %d, %d, %d, %s, %s},' % (z, k, q, v, f(m), n, g, c, f(r), f(s)))
    L += ["    };", "}", ""]
    L += notes["soft"]
    L.append("void fill_soft_bv_parameter_rows(std::vector<Soft_BV_Parameter_Type>& t) {")
    L.append("    t.assign(%d, Soft_BV_Parameter_Type{});" % len(SOFT_KEYS))
    for i, k in enumerate(SOFT_KEYS, start=1):
        L.append('    t[%d].Cation_Code = "%s";' % (i - 1, k))
        for a, (r0, b0, nc, rc, ref) in soft[i].items():
            j = ANIONS.index(a)
            L.append("    t[%d].R0[%d] = %s; t[%d].B0[%d] = %s; t[%d].Nc[%d] = %s; t[%d].R_Cutoff[%d] = %s; "
                     "t[%d].Reference_Index[%d] = %d;" % (i - 1, j, f(r0), i - 1, j, f(b0), i - 1, j, f(nc),
                                                          i - 1, j, f(rc), i - 1, j, ref))
    L += ["}", ""]
    L += notes["oxide"]
    L.append("void fill_oxide_bvel_rows(std::vector<Oxide_BVEL_Type>& t) {")
    L.append("    t = {")
    for i, k in enumerate(OXIDE_KEYS, start=1):
        v = oxide.get(i, (0, 0, 0, 0, 0, 0))
        L.append('        {"%s", %s, 33},' % (k, ", ".join(f(x) for x in v)))
    L += ["    };", "}", "", "}  // namespace odx", ""]
    with open(out, "w") as fh:
        fh.write("\n".join(L))
    print(counts(ions, soft, oxide))
    print("coordination numbers derived:", ", ".join("%s %s" % kv for kv in sorted(nc_o.items())))
    print("pairs left empty (negative alpha):", len(skipped), ", ".join(skipped))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../../library/bondvalence/bv_tables_data.cpp"))
