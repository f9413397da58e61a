#!/usr/bin/python3
"""Writes library/bondvalence/bv_pair_table_data.cpp: the bond-valence pair table
(d0, B0 and source of each cation-anion pair of the 247 cation rows) and the
citation texts, from

1. the published table, library/bondvalence/data/bvparm2011sel.cif (I. D. Brown's
   accumulated table of bond-valence parameters, one row per pair and oxidation state);
2. the rows given whole in TELLING below, which replace the published ones.

A pair neither gives stays empty (d0 0, B0 0.37, source 0): with d0 0 such a bond adds next
to nothing to a sum, whatever its length, and the listings name its source "Unknown".

A cation key with the charge digit 9 matches the published rows of oxidation state 9
(no state given in the source); the anion O-1 and SE-1 keys match rows of charge -1.

    /usr/bin/python3 tools/bondvalence_tables/generate_pair_table.py
"""
import os
import re
import sys

from keys import BVS_KEYS

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "../..")
PUBLISHED = os.path.join(ROOT, "library/bondvalence/data/bvparm2011sel.cif")
OUT = os.path.join(ROOT, "library/bondvalence/bv_pair_table_data.cpp")

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"]

# Source indices fixed by the readers: 0 none, 1 and 2 the two main compilations, 33 to 35
# the soft bond-valence sources. The places no pair cites hold the other citations of the
# published table, in its order.
FIXED_TEXTS = {
    0: "Unknown",
    1: "Brown, I.D. and Altermatt, D., (1985), Acta Cryst. B41, 244-247 (BVS)",
    2: "Brese, N.E. and O'Keeffe, M., (1991), Acta Cryst. B47, 192-197 (BVS)",
    33: "Adams, S., (2001), Acta Cryst. B57, 278-287 (SoftBVS)",
    34: "Adams, S. and Prasada Rao, R., (2011), Phys. Status Solidi A 208, 1746 (BVSE)",
    35: "Adams, S., Moretsky, O. and Canadell, E., (2004), Solid State Ionics 168, 281",
}
FIXED_LETTERS = {"a": 1, "b": 2}

# Rows given whole: row -> {anion: (d0, B0, source)}, the source a letter of the published
# table's source list or an index of the texts above; every other pair of these rows is empty.
# H+1 takes the general O-H value and the soft H-F pair; ZR+4 the O-2 and F-1 values of
# Brown and Altermatt.
_B = 0.37
TELLING = {
    1: {"O-2": (2.24, _B, "b"), "F-1": (2.13, _B, "b"), "CL-1": (2.63, _B, "b"), "BR-1": (2.75, 0.40, "p")},  # AC+3
    5: {"BR-1": (2.22, _B, "b"), "I-1": (2.38, _B, "b"), "SE-2": (2.26, _B, "b"), "TE-2": (2.51, _B, "b"),
        "N-3": (1.85, _B, "b"), "P-3": (2.22, _B, "b"), "AS-3": (2.30, _B, "b"), "H-1": (1.50, _B, "b")},  # AG+9
    38: {"O-2": (2.07, _B, "b"), "F-1": (1.95, _B, "b"), "CL-1": (2.45, _B, "b"), "BR-1": (2.55, 0.40, "p")},  # CF+3
    # Row 43 repeats the key CF+3 of row 38; lookups never reach it.
    43: {"CL-1": (2.45, _B, "b")},
    72: {"O-2": (1.759, _B, "a"), "F-1": (1.679, _B, "a"), "CL-1": (2.09, _B, "b"), "S-2": (2.149, _B, "a"),
         "N-3": (1.815, _B, "j")},  # FE+3
    76: {"SE-1": (2.55, _B, "e")},  # GA+1
    84: {"O-2": (0.569, 0.94, "e"), "F-1": (0.70779, 0.558, 34)},  # H+1
    129: {"O-2": (2.226, _B, "s"), "F-1": (2.129, _B, "s"), "CL-1": (2.619, _B, "s")},  # NH+1
    139: {"O-2": (1.5, 0.35, "e")},  # O+2
    224: {"O-1": (2.08, _B, "e")},  # U+2
    247: {"O-2": (1.928, _B, "a"), "F-1": (1.846, _B, "a"), "CL-1": (2.33, _B, "b"), "BR-1": (2.48, _B, "b"),
          "I-1": (2.69, _B, "b"), "S-2": (2.41, _B, "b"), "SE-2": (2.53, _B, "b"), "TE-2": (2.67, _B, "b"),
          "N-3": (2.11, _B, "b"), "P-3": (2.52, _B, "b"), "AS-3": (2.57, _B, "b"), "H-1": (1.79, _B, "b")},  # ZR+4
}


# Pairs whose published B0 is taken from another row of the table than the one selected
# (the selection keeps those rows as comments): the B0 of Allmann's oxide rows (CR+9, V+9,
# FE+9), of Krivovichev and Brown for PB+2 and of Burns, Ewing and Hawthorne for U+6.
ALTERNATIVE = {("CR+9", "O-2"): 0.34, ("V+9", "O-2"): 0.34, ("FE+9", "O-2"): 0.38, ("PB+2", "O-2"): 0.49,
               ("U+6", "O-2"): 0.519}


def read_published(path):
    refs, rows, alternatives = {}, {}, {}
    for line in open(path, encoding="latin-1"):
        m = re.match(r"^\s*([a-z]{1,2}) '(.*)'\s*$", line)
        if m:
            refs[m.group(1)] = m.group(2).strip()
            continue
        commented = line.startswith("# ")
        if commented:
            line = line[2:]
        m = re.match(r"^([A-Z][A-Za-z]?)\s+(-?\d+)\s+([A-Z][a-z]?)\s+(-?\d+)\s+([0-9.]+)\s+([0-9.]+)\s+([a-z]{1,2})\s", line)
        if not m:
            continue
        el1, q1, el2, q2, r0, b, ref = m.groups()
        q1, q2 = int(q1), int(q2)
        cation = el1.upper() + ("+" if q1 >= 0 else "") + str(q1)
        anion = el2.upper() + str(q2) if q2 < 0 else None
        if anion is None:
            continue
        key = (cation, anion)
        if commented:
            if ALTERNATIVE.get(key) == float(b):
                alternatives[key] = (float(r0), float(b), ref)
            continue
        assert key not in rows, key
        rows[key] = (float(r0), float(b), ref)
    assert set(alternatives) == set(ALTERNATIVE), set(ALTERNATIVE) - set(alternatives)
    rows.update(alternatives)
    return refs, rows


def f(x):
    return repr(float(x)) + "f"


# Pairs per anion of the list the table is meant to match, where the published selection
# differs from it, and the pairs that list gives a B0 other than 0.37, 0.35 and 0.40.
EXPECTED_PAIRS = 1312
EXPECTED_BY_ANION = {"O-2": 182, "CL-1": 143, "S-2": 128, "N-3": 109}
LISTED_ODD_B0 = {("CR+9", "O-2"), ("V+9", "O-2"), ("FE+9", "O-2"), ("CO+9", "O-2"), ("MO+9", "O-2"),
                 ("PB+2", "O-2"), ("U+6", "O-2"), ("H+1", "O-2"), ("H+1", "F-1")}


def pair_count_notes(pairs, keys):
    """Comment lines on the pair count: where the published selection differs from the
    1312 pairs, by anion, and the pairs with a B0 of their own published row."""
    n = sum(len(row) for row in pairs.values())
    by_anion = {a: sum(1 for row in pairs.values() for p in row if ANIONS[p[0]] == a) for a in EXPECTED_BY_ANION}
    odd = ["%s %s %s" % (keys[i - 1], ANIONS[j], repr(b0)) for i, row in pairs.items() for j, _, b0, _ in row
           if b0 not in (0.37, 0.35, 0.40) and (keys[i - 1], ANIONS[j]) not in LISTED_ODD_B0]
    if n == EXPECTED_PAIRS and not odd:
        return []
    diff = ", ".join("%s %d (not %d)" % (a, by_anion[a], e) for a, e in EXPECTED_BY_ANION.items() if by_anion[a] != e)
    text = ("%d pairs, not %d: the published selection this table is made from has, by anion, %s; "
            "the list of %d names no pairs, only counts, so the pairs it lacks or adds cannot be told "
            "apart here and all are kept as published. The pairs %s carry the B0 of their published "
            "row, not one of 0.37, 0.35 or 0.40: their d0 was fitted with that B0, and with another "
            "B0 their bond valences would be wrong." % (n, EXPECTED_PAIRS, diff, EXPECTED_PAIRS, ", ".join(odd)))
    lines, line = [], "//"
    for word in text.split():
        if len(line) + 1 + len(word) > 100:
            lines.append(line)
            line = "//"
        line += " " + word
    return lines + [line]


def main(out=OUT):
    refs, published = read_published(PUBLISHED)
    keys = BVS_KEYS
    assert len(keys) == 247
    first_row = {}
    for i, k in enumerate(keys, start=1):
        first_row.setdefault(k, i)

    # Pairs by row: (anion position, d0, B0, source letter or index).
    pairs = {}
    for i, k in enumerate(keys, start=1):
        given = TELLING.get(i)
        row = []
        for j, a in enumerate(ANIONS):
            if given is not None:
                if a in given:
                    row.append((j,) + given[a])
            elif (k, a) in published:
                row.append((j,) + published[(k, a)])
        pairs[i] = row

    # Source indices: the fixed ones, single letters by their place in the alphabet where
    # that place is free, the others in the free places left, in the order of the source list.
    used = [r for r in refs if any(p[3] == r for row in pairs.values() for p in row)]
    index = dict(FIXED_LETTERS)
    taken = set(FIXED_TEXTS)
    for r in used:
        if r in index:
            continue
        if len(r) == 1 and (ord(r) - 96) not in taken:
            index[r] = ord(r) - 96
            taken.add(index[r])
    free = [n for n in range(1, 36) if n not in taken]
    for r in used:
        if r not in index:
            assert free, "more published sources than citation places"
            index[r] = free.pop(0)
            taken.add(index[r])
    texts = dict(FIXED_TEXTS)
    for r, n in index.items():
        if n not in texts:
            texts[n] = refs[r]
    cited = set(texts.values())
    # (a, b and c are the texts of 1, 2 and 33.)
    rest = [t for r, t in refs.items() if r not in ("a", "b", "c") and t not in cited and not t.startswith("(=")]
    for n in range(1, 36):
        if n not in texts:
            texts[n] = rest.pop(0)
    assert all(len(t) <= 80 for t in texts.values()), [t for t in texts.values() if len(t) > 80]

    n_pub = sum(len(row) for row in pairs.values())
    L = [
        "// Generated by tools/bondvalence_tables/generate_pair_table.py from the published table",
        "// library/bondvalence/data/bvparm2011sel.cif (I. D. Brown's accumulated table of",
        "// bond-valence parameters; its notice is in that file) and the rows the generator",
        "// gives whole; do not edit. %d pairs." % n_pub,
        '#include "bondvalence/bv_tables.h"',
        "",
        "namespace odx {",
        "",
        "const std::array<std::string_view, 36> BV_Reference_Texts = {",
    ]
    for n in range(36):
        L.append('    "%s",' % texts.get(n, "").replace("\\", "\\\\").replace('"', '\\"'))
    L += ["};", "", "namespace {", "", "// Cation keys in row order."]
    L.append("constexpr std::array<std::string_view, %d> BVS_Row_Keys = {" % len(keys))
    line = "   "
    for k in keys:
        item = ' "%s",' % k
        if len(line) + len(item) > 110:
            L.append(line)
            line = "   "
        line += item
    L += [line, "};", ""]
    L.append("struct BVS_Pair_Row {")
    L.append("    short row;     // 0-based row of BVS_Row_Keys")
    L.append("    short anion;   // 0-based position in BV_Anion_Codes")
    L.append("    float d0, B0;")
    L.append("    short source;  // index of BV_Reference_Texts")
    L.append("};")
    L.append("")
    L += pair_count_notes(pairs, keys)
    L.append("// row, anion, d0, B0, source.")
    L.append("constexpr BVS_Pair_Row BVS_Pair_Rows[] = {")
    for i in range(1, len(keys) + 1):
        for j, d0, b0, r in pairs[i]:
            src = r if isinstance(r, int) else index[r]
            L.append("    {%d, %d, %s, %s, %d},  // %s %s" % (i - 1, j, f(d0), f(b0), src, keys[i - 1], ANIONS[j]))
    L += ["};", "", "}  // namespace", ""]
    L += [
        "void fill_bvs_parameter_rows(std::vector<BVS_Parameter_Type>& t) {",
        "    t.assign(BVS_Row_Keys.size(), BVS_Parameter_Type{});",
        "    for (std::size_t i = 0; i < BVS_Row_Keys.size(); ++i) t[i].Cation_Code = std::string(BVS_Row_Keys[i]);",
        "    for (const BVS_Pair_Row& p : BVS_Pair_Rows) {",
        "        BVS_Parameter_Type& row = t[static_cast<std::size_t>(p.row)];",
        "        const auto j = static_cast<std::size_t>(p.anion);",
        "        row.d0[j] = p.d0;",
        "        row.B0[j] = p.B0;",
        "        row.Reference_Index[j] = p.source;",
        "    }",
        "}",
        "",
        "}  // namespace odx",
        "",
    ]
    open(out, "w").write("\n".join(L))
    print("%d pairs, %d sources" % (n_pub, len(index)), file=sys.stderr)


if __name__ == "__main__":
    main(*sys.argv[1:])
