#!/usr/bin/python3
"""Writes library/spacegroups/generator_table_data.cpp: the generators of the
230 standard settings.

Centred rows stand in facts.py as they are. The translation of each generator
of a primitive row is that of the element with the same rotation part in the
group of the standard setting's Hall symbol (settings row with the same
number and symbol), as cctbx expands it; reduced into [0,1).
Run with Debian's /usr/bin/python3 after gen_settings_table.py.
"""
import os
import sys
from fractions import Fraction

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import facts  # noqa: E402
import sgcommon as sc  # noqa: E402
from settings_rows import read_settings_rows  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "spacegroups", "generator_table_data.cpp")

CENTRING = {"P": [], "C": ["x+1/2,y+1/2,z"], "A": ["x,y+1/2,z+1/2"], "I": ["x+1/2,y+1/2,z+1/2"],
            "F": ["x+1/2,y+1/2,z", "x+1/2,y,z+1/2"], "R": ["x+1/3,y+2/3,z+2/3"]}


def rotation_matrix(text):
    m = np.zeros((3, 3), dtype=int)
    for i, comp in enumerate(text.split(",")):
        sign = 1
        for ch in comp:
            if ch == "-":
                sign = -1
            elif ch == "+":
                sign = 1
            elif ch in "xyz":
                m[i, "xyz".index(ch)] = sign
                sign = 1
    return m


def with_translation(rot_text, t):
    comps = rot_text.split(",")
    out = []
    for c, v in zip(comps, t):
        v = Fraction(v) % 1
        out.append(c if v == 0 else f"{c}+{v.numerator}/{v.denominator}")
    return ",".join(out)


def main():
    settings = read_settings_rows()
    rows = []
    for n in range(1, 231):
        sym = facts.GENERATOR_SYMBOLS[n - 1]
        lattice = sym[0]
        gens = list(CENTRING[lattice])
        if n in facts.CENTRED_GENERATORS:
            assert lattice != "P"
            tail = facts.CENTRED_GENERATORS[n]
        else:
            assert lattice == "P"
            hall = next(r["hall"] for r in settings if r["num"] == n and r["hm"] == sym.upper())
            ops = sc.seitz_list(sc.hall_group(hall))
            parts = []
            for rt in facts.GENERATOR_ROTATIONS[n]:
                m = rotation_matrix(rt)
                ts = [t for r, t in ops if (r == m).all()]
                assert len(ts) == 1, (n, rt, ts)
                parts.append(with_translation(rt, ts[0]))
            tail = "; ".join(parts)
        text = "; ".join(gens + [tail]) if gens else tail
        if n in (227, 228):
            text = "; ".join(gens) + ";" + tail
        row = f"{sym:<10}: {text}"
        assert len(row) <= 120, (n, len(row))
        rows.append(row)

    # check: the generators with the lattice generate the settings group
    for n, row in enumerate(rows, start=1):
        sym = facts.GENERATOR_SYMBOLS[n - 1]
        hall = next(r["hall"] for r in settings if r["num"] == n and r["hm"] == sym.upper())
        check_generates(row[12:], hall, n)
        gl = [g.strip() for g in row[11:].split(";")]
        for g in gl:
            assert len(g) <= 19 and " " not in g, (n, g)
        # rotation parts after the centring translations, in the fixed order
        got = [rotation_matrix(g).tolist() for g in gl[len(CENTRING[sym[0]]):]]
        want = [rotation_matrix(g).tolist() for g in facts.GENERATOR_ROTATIONS[n]]
        assert got == want, (n, gl)

    with open(OUT, "w") as f:
        f.write(sc.HEADER.format(script="gen_generator_table.py",
                                 what="Generators of the 230 standard space-group settings."))
        f.write("const char* const generator_rows[230] = {\n")
        for n, row in enumerate(rows, start=1):
            f.write(f"    {sc.c_string(row)},  // {n}\n")
        f.write("};\n")
        f.write(sc.FOOTER)
    print("generator rows:", len(rows))


def parse_op(text):
    m = np.zeros((3, 3), dtype=int)
    t = [Fraction(0)] * 3
    for i, comp in enumerate(text.split(",")):
        j = 0
        sign = 1
        while j < len(comp):
            ch = comp[j]
            if ch in "+-":
                sign = 1 if ch == "+" else -1
                j += 1
            elif ch in "xyz":
                m[i, "xyz".index(ch)] += sign
                sign = 1
                j += 1
            else:
                k = j
                while k < len(comp) and comp[k] not in "+-":
                    k += 1
                t[i] += sign * Fraction(comp[j:k])
                sign = 1
                j = k
    return m, tuple(x % 1 for x in t)


def check_generates(gen_text, hall, n):
    gens = [parse_op(g.strip()) for g in gen_text.split(";")]
    group = {(np.eye(3, dtype=int).tobytes(), (Fraction(0),) * 3): (np.eye(3, dtype=int), (Fraction(0),) * 3)}
    changed = True
    while changed:
        changed = False
        for a in list(group.values()):
            for b in gens:
                r = a[0] @ b[0]
                t = tuple((sum(a[0][i, k] * b[1][k] for k in range(3)) + a[1][i]) % 1 for i in range(3))
                key = (r.tobytes(), t)
                if key not in group:
                    group[key] = (r, t)
                    changed = True
    want = {(r.tobytes(), t) for r, t in sc.seitz_list(sc.hall_group(hall))}
    if set(group) != want:
        raise SystemExit(f"row {n}: generators give {len(group)} operators, Hall {hall} {len(want)}")


if __name__ == "__main__":
    main()
