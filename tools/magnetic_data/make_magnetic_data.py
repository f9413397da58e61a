#!/usr/bin/python3
"""Writes data/Docs/magnetic_data.txt, the table of the 1651 magnetic space groups,
from the sqlite tables that Debian's python3-pymatgen ships (ISO-MAG tables of
H. T. Stokes and B. J. Campbell, after D. B. Litvin's Magnetic Group Tables).

Run with Debian's interpreter:  /usr/bin/python3 tools/magnetic_data/make_magnetic_data.py [out]

Layout (every item one list-directed read, groups in BNS order):
  48 + 24 point operators: k "symbol" "x,y,z" and the rotation in column order
  per group: BNS1 BNS2 "BNS number" "BNS symbol" OG1 OG2 OG3 "OG number" "OG symbol"
             type; (type 4) BNS-to-OG matrix (column order), origin numerators, denominator
             N; N x (point op, 3 numerators, denominator, time reversal)
             L; L x (3 numerators, denominator)
             S; per site: P multiplicity "letter", then P lines of 22 integers
             (type 4) the same for the OG description
"""
import array
import os
import sqlite3
import sys

SOURCE = "/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite"


def blob(b):
    return list(array.array("b", b)) if b else []


def chunks(values, n):
    return [values[i:i + n] for i in range(0, len(values), n)]


def ints(values, per_line=24):
    """A list of integers over lines of at most per_line values (one read)."""
    if not values:
        return [""]
    return [" ".join(str(v) for v in part) for part in chunks(values, per_line)]


def wyckoff_sites(b):
    """Sites of a Wyckoff blob: (P, multiplicity, letter, [22-integer triplets])."""
    if not b:
        return []
    count = b[0]
    sites = []
    o = 0
    for n in range(1, count + 1):
        p = b[1 + o]
        factor = b[2 + o]
        idx = count - n
        letter = chr(97 + idx) if idx <= 25 else "A"
        triplets = [b[3 + o + j * 22:3 + o + j * 22 + 22] for j in range(p)]
        sites.append((p, factor * p, letter, triplets))
        o += p * 22 + 2
    return sites


def block(out, ops, lattice, wyck):
    out.append(str(len(ops) // 6))
    out.extend(ints(ops, 24))
    out.append(str(len(lattice) // 4))
    out.extend(ints(lattice, 24))
    sites = wyckoff_sites(wyck)
    out.append(str(len(sites)))
    for p, mult, letter, triplets in sites:
        out.append(f"{p} {mult} {letter}")
        for t in triplets:
            out.append(" ".join(str(v) for v in t))


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "data", "Docs", "magnetic_data.txt")
    db = sqlite3.connect(SOURCE)
    out = []
    for hexa in (0, 1):
        rows = list(db.execute("select idx, symbol, matrix, string from point_operators where hex=? order by idx",
                               (hexa,)))
        for idx, symbol, matrix, text in rows:
            m = [int(v) for v in matrix.split(",")]          # row-major
            col = [m[3 * r + c] for c in range(3) for r in range(3)]
            out.append(f'{idx + 1} "{symbol}" "{text}" ' + " ".join(str(v) for v in col))
    groups = list(db.execute("select magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, OG_BNS_transform,"
                             " BNS_symops, BNS_lattice, BNS_Wyckoff, OG_symops, OG_lattice, OG_Wyckoff"
                             " from space_groups order by BNS1, BNS2"))
    assert len(groups) == 1651
    for g in groups:
        mtype, b1, b2, bsym, o1, o2, o3, osym = g[:8]
        out.append(f'{b1} {b2} "{b1}.{b2}" "{bsym}" {o1} {o2} {o3} "{o1}.{o2}.{o3}" "{osym}"')
        out.append(str(mtype))
        if mtype == 4:
            t = blob(g[8])
            out.append(" ".join(str(v) for v in t))
        block(out, blob(g[9]), blob(g[10]), blob(g[11]))
        if mtype == 4:
            block(out, blob(g[12]), blob(g[13]), blob(g[14]))
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
