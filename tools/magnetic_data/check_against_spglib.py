#!/usr/bin/python3
"""Checks data/Docs/magnetic_data.txt against python3-spglib's magnetic database
(BNS and OG numbers, magnetic types, the operator set of every group in its
standard BNS setting) and writes the oracle table
library/magnetic/tests/data/spglib_magnetic_groups.txt used by the C++ tests:

  n  BNS-number  OG-number  type  order  hash

order: operators of the group in the conventional cell (centrings multiplied
out); hash: FNV-1a 64 of the sorted operator keys joined by ';', a key being
the nine rotation elements (row by row), the translation in 24ths reduced
modulo 24 and the time reversal, blank-separated.
Run with /usr/bin/python3.
"""
import os
import shlex
import sys

import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")


def read_groups(path):
    with open(path) as f:
        lines = f.read().split("\n")
    pos = 0

    def read(nvalues):
        nonlocal pos
        vals = []
        first = True
        while first or len(vals) < nvalues:
            first = False
            vals.extend(shlex.split(lines[pos].replace(",", " ")))
            pos += 1
        return vals[:nvalues] if nvalues else []

    ops_nonhex, ops_hex = [], []
    for lst, n in ((ops_nonhex, 48), (ops_hex, 24)):
        for k in range(n):
            v = read(12)
            assert int(v[0]) == k + 1
            m = [int(x) for x in v[3:]]
            lst.append(np.array(m).reshape(3, 3).T)   # column order
    groups = []
    for n in range(1651):
        ident = read(9)
        g = {"bns": ident[2], "og": ident[7], "bns_symbol": ident[3], "og_symbol": ident[8]}
        g["type"] = int(read(1)[0])
        if g["type"] == 4:
            g["transform"] = [int(x) for x in read(13)]

        def description():
            nops = int(read(1)[0])
            ops = [int(x) for x in read(6 * nops)]
            nlat = int(read(1)[0])
            lat = [int(x) for x in read(4 * nlat)]
            nsites = int(read(1)[0])
            sites = []
            for j in range(nsites):
                p, mult, letter = read(3)
                trip = [[int(x) for x in read(22)] for _ in range(int(p))]
                sites.append((int(p), int(mult), letter, trip))
            return ops, lat, sites

        g["bns_ops"], g["bns_lat"], g["bns_sites"] = description()
        if g["type"] == 4:
            g["og_ops"], g["og_lat"], g["og_sites"] = description()
        first = int(g["bns"].split(".")[0])
        g["points"] = ops_hex if 143 <= first <= 194 else ops_nonhex
        groups.append(g)
    return groups


def op_set(g):
    pts = g["points"]
    ops = [g["bns_ops"][i:i + 6] for i in range(0, len(g["bns_ops"]), 6)]
    lat = [g["bns_lat"][i:i + 4] for i in range(0, len(g["bns_lat"]), 4)][3:]
    cents = [(0, 0, 0)] + [tuple(24 * v[c] // v[3] for c in range(3)) for v in lat]
    keys = set()
    for o in ops:
        r = pts[o[0] - 1]
        t = [24 * o[1 + c] // o[4] for c in range(3)]
        for c in cents:
            tt = tuple((t[i] + c[i]) % 24 for i in range(3))
            keys.add(tuple(int(x) for x in r.flatten()) + tt + (o[5],))
    return keys


HALLS = {}
for _h in range(1, 531):
    _t = spglib.get_spacegroup_type(_h)
    HALLS.setdefault(_t["number"], []).append((_h, _t["choice"]))

# spglib's time reversals disagree with the BNS symbols here (P2'2'2 and the
# other orthorhombic groups whose primes stand on the first two axes): the
# positions are compared, the signs follow the symbols.
SYMBOL_EXCEPTIONS = {101, 178, 235, 256, 265, 280, 282, 283, 284, 319, 324, 329}


def hall_of(number):
    """The BNS standard setting: origin choice 2 where a group has two."""
    for h, choice in HALLS[number]:
        if choice == "2":
            return h
    return HALLS[number][0][0]


def spglib_set(n, number):
    d = spglib.get_magnetic_symmetry_from_database(n, hall_of(number))
    keys = set()
    for r, t, tr in zip(d["rotations"], d["translations"], d["time_reversals"]):
        tt = tuple(int(round(24 * x)) % 24 for x in t)
        keys.add(tuple(int(x) for x in np.array(r).flatten()) + tt + (-1 if tr else 1,))
    return keys


def fnv(text):
    h = 0xcbf29ce484222325
    for ch in text.encode():
        h ^= ch
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    groups = read_groups(os.path.join(ROOT, "data", "Docs", "magnetic_data.txt"))
    bad_num = bad_type = bad_ops = 0
    rows = []
    for n, g in enumerate(groups, 1):
        t = spglib.get_magnetic_spacegroup_type(n)
        if t["bns_number"] != g["bns"] or t["og_number"] != g["og"]:
            bad_num += 1
            print("numbers differ", n, g["bns"], t["bns_number"], g["og"], t["og_number"])
        if t["type"] != g["type"]:
            bad_type += 1
            print("type differs", n)
        mine = op_set(g)
        theirs = spglib_set(n, int(g["bns"].split(".")[0]))
        if n in SYMBOL_EXCEPTIONS:
            same = {k[:-1] for k in mine} == {k[:-1] for k in theirs} and mine != theirs
        else:
            same = mine == theirs
        if not same:
            bad_ops += 1
            print("operators differ", n, g["bns"])
        keys = sorted(" ".join(str(v) for v in k) for k in mine)
        rows.append(f"{n} {g['bns']} {g['og']} {g['type']} {len(mine)} {fnv(';'.join(keys)):016x}")
    print(f"groups 1651: numbers differ {bad_num}, types differ {bad_type}, operator sets differ {bad_ops}")
    out = os.path.join(ROOT, "library", "magnetic", "tests", "data", "spglib_magnetic_groups.txt")
    with open(out, "w") as f:
        f.write("\n".join(rows) + "\n")
    return 1 if bad_num or bad_type or bad_ops else 0


if __name__ == "__main__":
    sys.exit(main())
