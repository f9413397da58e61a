#!/usr/bin/python3
"""Writes the operator sets of the 530 Hall settings, as an independent library
(spglib, checked against gemmi) gives them, for the space-group tests.

Output: library/spacegroups/tests/data/hall_operators.txt, one block per setting:
    HALL <hall symbol>|<number>|<multiplicity>|<centring letter>
    <triplet>            (one per operator, translations reduced into [0,1))
Run with Debian's interpreter:  /usr/bin/python3 make_hall_operators.py
"""
import os
from fractions import Fraction

import gemmi
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "spacegroups", "tests", "data",
                   "hall_operators.txt")

AXES = "xyz"


def frac_text(v):
    f = Fraction(v).limit_denominator(48) % 1
    if f == 0:
        return ""
    return "+%d/%d" % (f.numerator, f.denominator) if f.denominator != 1 else ""


def triplet(rot, tr):
    parts = []
    for i in range(3):
        s = ""
        for j in range(3):
            c = int(rot[i][j])
            if c == 0:
                continue
            if c == 1:
                s += ("+" if s else "") + AXES[j]
            elif c == -1:
                s += "-" + AXES[j]
            else:
                s += ("%+d" % c if s else "%d" % c) + AXES[j]
        s += frac_text(tr[i])
        parts.append(s)
    return ",".join(parts)


TABLE = os.path.join(HERE, "..", "..", "library", "spacegroups", "settings_table_data.cpp")


def table_hall_symbols():
    """Hall symbols of the settings rows that spglib's list of 530 lacks."""
    import re
    rows = re.findall(r'\{(\d+), "([^"]*)", "((?:[^"\\]|\\.)*)"', open(TABLE).read())
    return [(int(n), hall.replace('\\"', '"')) for n, hm, hall in rows]


def main():
    lines = []
    seen = set()
    for hall_number in range(1, 531):
        t = spglib.get_spacegroup_type(hall_number)
        hall = t["hall_symbol"]
        ops = spglib.get_symmetry_from_database(hall_number)
        texts = sorted(triplet(r, tr) for r, tr in zip(ops["rotations"], ops["translations"]))
        # cross-check with gemmi
        g = gemmi.symops_from_hall(hall)
        gt = sorted(triplet([[c // 24 for c in row] for row in o.rot], [x / 24.0 for x in o.tran])
                    for o in g)
        if gt != texts:
            raise SystemExit("spglib and gemmi disagree on " + hall)
        letter = hall.lstrip("-")[0]
        lines.append("HALL %s|%d|%d|%s" % (hall, t["number"], len(texts), letter))
        lines.extend(texts)
        seen.add(" ".join(hall.upper().split()))
    for number, hall in table_hall_symbols():
        key = " ".join(hall.upper().split())
        if key in seen:
            continue
        seen.add(key)
        g = gemmi.symops_from_hall(hall)
        texts = sorted(triplet([[c // 24 for c in row] for row in o.rot], [x / 24.0 for x in o.tran])
                       for o in g)
        lines.append("HALL %s|%d|%d|%s" % (hall, number, len(texts), hall.lstrip("-")[0]))
        lines.extend(texts)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT, "settings:", len(seen))


if __name__ == "__main__":
    main()
