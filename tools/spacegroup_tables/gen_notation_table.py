#!/usr/bin/python3
"""Writes library/spacegroups/notation_table_data.cpp: Schoenflies symbols and
the transformations IT -> ML, KO, BC, ZA of the 230 space-group types.

The Schoenflies symbols are checked against spglib's; every transformation is
checked to be an invertible operator text that fits its field.
Run with Debian's /usr/bin/python3.
"""
import os
import re
import sys
from fractions import Fraction

import numpy as np
import spglib

sys.path.insert(0, os.path.dirname(__file__))
import notation_facts as nf  # noqa: E402
import sgcommon as sc  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "spacegroups", "notation_table_data.cpp")
WIDTH = {"ML": 17, "KO": 18, "BC": 32, "ZA": 18}


def placed(field, text, n):
    if field == "ML":
        return text
    if text[0] == "-" and not (field == "KO" and (38 <= n <= 41 or n == 57)):
        return text
    return " " + text


def rotation_det(text):
    m = np.zeros((3, 3), dtype=int)
    for i, comp in enumerate(text.split(",")):
        for coef, var in re.findall(r"([+-]?\d*)([xyz])", comp):
            c = -1 if coef == "-" else (1 if coef in ("", "+") else int(coef))
            m[i, "xyz".index(var)] += c
    return int(round(np.linalg.det(m)))


def spglib_schoenflies(n):
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        if t["number"] == n:
            s = t["schoenflies"]  # such as "C2h^5"
            m = re.match(r"([CDSTO])(\w*)\^(\d+)", s)
            return m.group(1) + m.group(3) + ("_" + m.group(2) if m.group(2) else "")
    raise KeyError(n)


def main():
    rows = []
    for n in range(1, 231):
        scf = nf.SCHOENFLIES[n - 1]
        assert scf == spglib_schoenflies(n), (n, scf, spglib_schoenflies(n))
        texts = []
        for field, text in zip(("ML", "KO", "BC", "ZA"), nf.TRANSFORMATIONS[n - 1]):
            p = placed(field, text, n)
            assert len(p) <= WIDTH[field], (n, field, p)
            assert rotation_det(text) != 0
            texts.append(p)
        rows.append((scf, *texts))
    assert rows[69][3] == " x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8" and len(rows[69][3]) == 32
    with open(OUT, "w") as f:
        f.write(sc.HEADER.format(script="gen_notation_table.py",
                                 what="Schoenflies symbols and IT -> ML, KO, BC, ZA transformations."))
        f.write("const Notation_Row notation_rows[230] = {\n")
        for n, r in enumerate(rows, start=1):
            f.write("    {" + ", ".join(sc.c_string(x) for x in r) + f"}},  // {n}\n")
        f.write("};\n")
        f.write(sc.FOOTER)
    print("notation rows:", len(rows))


if __name__ == "__main__":
    main()
