#!/usr/bin/python3
"""Writes library/spacegroups/tests/data/hall_operators.txt: for every
row of the settings table, the operators of its Hall symbol modulo lattice
translations (centring included) as an independent library expands them, and
spglib's number and crystal class of the group.

Operators come from spglib's database where spglib knows the Hall symbol and
from gemmi otherwise; both, and cctbx, are compared for every row.
Run with Debian's /usr/bin/python3 after gen_settings_table.py.
"""
import os
import sys
from fractions import Fraction

import gemmi
import numpy as np
import spglib
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(__file__))
from settings_rows import read_settings_rows  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "spacegroups", "tests", "data", "hall_operators.txt")


def key(r, t):
    return tuple(int(x) for x in np.array(r).reshape(9)) + tuple(int(round(float(x) * 24)) % 24 for x in t)


def from_spglib(hall_number):
    d = spglib.get_symmetry_from_database(hall_number)
    return {key(r, t) for r, t in zip(d["rotations"], d["translations"])}


def from_gemmi(hall):
    out = set()
    for op in gemmi.symops_from_hall(hall):
        r = np.array(op.rot) // gemmi.Op.DEN
        t = [Fraction(x, gemmi.Op.DEN) for x in op.tran]
        out.add(key(r, t))
    return out


def from_cctbx(hall):
    out = set()
    for op in sgtbx.space_group(hall).all_ops():
        r = np.array(op.r().num()) // op.r().den()
        t = [Fraction(n, op.t().den()) for n in op.t().num()]
        out.add(key(r, t))
    return out


def main():
    rows = read_settings_rows()
    spg_hall = {}
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        spg_hall.setdefault(t["hall_symbol"], h)
    n_spglib = n_gemmi = 0
    lines = []
    for i, r in enumerate(rows, start=1):
        g = from_gemmi(r["hall"])
        c = from_cctbx(r["hall"])
        assert g == c, (i, r["hall"])
        if r["hall"] in spg_hall:
            h = spg_hall[r["hall"]]
            s = from_spglib(h)
            assert s == g, (i, r["hall"])
            t = spglib.get_spacegroup_type(h)
            num, fam = t["number"], t["pointgroup_international"]
            n_spglib += 1
            ops = s
        else:
            ops = g
            # number and crystal class of a Hall symbol that spglib does not list
            sgi = sgtbx.space_group_info(group=sgtbx.space_group(r["hall"]))
            num = sgi.type().number()
            h0 = next(h for h in range(1, 531) if spglib.get_spacegroup_type(h)["number"] == num)
            fam = spglib.get_spacegroup_type(h0)["pointgroup_international"]
            n_gemmi += 1
        assert num == r["num"], (i, r["hall"], num)
        body = "; ".join(" ".join(str(v) for v in k) for k in sorted(ops))
        lines.append(f"{i}|{num}|{r['hall']}|{fam}|{len(ops)}|{body}")
    with open(OUT, "w") as f:
        f.write("# row|number|Hall symbol|crystal class|operators|operators modulo lattice translations:\n")
        f.write("# r11 r12 r13 r21 r22 r23 r31 r32 r33 t1 t2 t3 (t in 1/24, in [0,24)); spglib database,\n")
        f.write("# gemmi for Hall symbols spglib does not list; gemmi, cctbx and spglib agree on all rows.\n")
        f.write("\n".join(lines) + "\n")
    print(f"rows: {len(lines)}, from spglib {n_spglib}, from gemmi {n_gemmi}")


if __name__ == "__main__":
    main()
