#!/usr/bin/python3
"""Site symmetry and displacement constraints of the Wyckoff positions, from cctbx.

For each group, one atom stands on a representative of every Wyckoff position (the
position's own expression with x = 0.083, y = 0.317, z = 0.141). cctbx's site-symmetry
tables give the site multiplicity, the order of the site point group and the linear
constraints on the anisotropic displacement tensor (U* in the order 11 22 33 12 13 23),
written as one basis vector per independent parameter.

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_oracle/site_constraints.py
Writes programs/tavrex/tests/data/oracle/site_constraints.txt.
"""
import os

from cctbx import crystal, sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tavrex", "tests", "data", "oracle")

# Symbol as typed to the calculator, the Hall symbol of the setting it builds, a cell.
GROUPS = [
    ("P 2/m", "-P 2y", "5.1 6.2 7.3 90 101.5 90"),
    ("C 2/c", "-C 2yc", "9.1 6.2 7.3 90 101.5 90"),
    ("P n m a", "-P 2ac 2n", "7.1 5.2 9.3 90 90 90"),
    ("P -4", "P -4", "5.5 5.5 7.3 90 90 90"),
    ("P 4/n", "-P 4a", "5.5 5.5 7.3 90 90 90"),
    ("I 41/a m d", "-I 4bd 2", "5.5 5.5 9.3 90 90 90"),
    ("R -3", "-R 3", "5.0 5.0 12.0 90 90 120"),
    ("P 31 2 1", 'P 31 2"', "4.9 4.9 5.4 90 90 120"),
    ("P 6", "P 6", "5.0 5.0 7.0 90 90 120"),
    ("P 63/m m c", "-P 6c 2c", "5.0 5.0 7.0 90 90 120"),
    ("P m -3 m", "-P 4 2 3", "6.0 6.0 6.0 90 90 90"),
    ("F d -3 m", "-F 4vw 2vw 3", "8.0 8.0 8.0 90 90 90"),
    ("I a -3 d", "-I 4bd 2c 3", "12.0 12.0 12.0 90 90 90"),
]
GENERIC = (0.083, 0.317, 0.141)


def text(v):
    v = v % 1.0
    if abs(v - 1.0) < 1e-9:
        v = 0.0
    return "%.6f" % v


def main():
    rows = ["# symbol | cell | label | x y z | site multiplicity | order of the site group"
            " | independent U* directions (11 22 33 12 13 23 ; ...) (cctbx)"]
    for symbol, hall, cell in GROUPS:
        sgi = sgtbx.space_group_info("Hall: " + hall)
        cs = crystal.symmetry(unit_cell=tuple(float(v) for v in cell.split()), space_group_info=sgi)
        settings = cs.special_position_settings(min_distance_sym_equiv=0.01)
        table = sgi.wyckoff_table()
        for i in range(table.size()):
            position = table.position(i)
            site = sgtbx.rt_mx(str(position.special_op_simplified()), "", 1, 48) * GENERIC
            xyz = " ".join(text(v) for v in site)
            ss = settings.site_symmetry([float(v) for v in xyz.split()])
            # The representative must be on its own position, not on a more special one.
            assert ss.multiplicity() == position.multiplicity(), (symbol, position.letter())
            c = ss.adp_constraints()
            n = c.n_independent_params()
            basis = [c.all_params(tuple(1.0 if j == k else 0.0 for j in range(n))) for k in range(n)]
            rows.append("%s|%s|A%d|%s|%d|%d|%s" % (
                symbol, cell, i + 1, xyz, ss.multiplicity(), len(ss.matrices()),
                ";".join(" ".join("%g" % (v + 0.0) for v in b) for b in basis)))
    with open(os.path.join(OUT, "site_constraints.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
