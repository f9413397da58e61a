#!/usr/bin/python3
"""Reflection lists for Spacefind's tests, made with cctbx.

For each space group below, every reflection h, k, l with l >= 0 out to the resolution
d_min of the cell is listed in the SHELX HKLF 4 layout (3I4, 2F8.2): reflections that
the group makes systematically absent get an intensity below one sigma, all others a
random intensity well above the observed threshold. The file <name>.hkl and a keyword
file <name>.cfl go to programs/spacefind/tests/data; groups.txt lists name, crystal system
letter and the space-group number the search must rank first.

Run with Debian's own interpreter: /usr/bin/python3 tools/spacefind/make_absence_lists.py
"""
import os
import random

from cctbx import sgtbx, uctbx

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "programs", "spacefind", "tests", "data")

# name, symbol, cell, crystal-system letter of Spacefind
GROUPS = [
    ("p21c", "P 1 21/c 1", (7.1, 8.3, 9.2, 90, 104.5, 90), "M"),
    ("c2c", "C 1 2/c 1", (12.4, 6.2, 10.9, 90, 112.0, 90), "M"),
    ("pbca", "P b c a", (8.2, 9.4, 10.6, 90, 90, 90), "O"),
    ("pnma", "P n m a", (7.9, 5.6, 9.8, 90, 90, 90), "O"),
    ("fddd", "F d d d :1", (8.3, 11.2, 13.5, 90, 90, 90), "O"),
    ("i41amd", "I 41/a m d :1", (6.6, 6.6, 9.7, 90, 90, 90), "T"),
    ("p42nbc", "P 42/n b c :1", (8.8, 8.8, 7.4, 90, 90, 90), "T"),
    ("r3ch", "R -3 c :H", (5.0, 5.0, 13.6, 90, 90, 120), "R"),
    ("p63mmc", "P 63/m m c", (3.2, 3.2, 5.2, 90, 90, 120), "H"),
    ("p6122", "P 61 2 2", (6.1, 6.1, 14.2, 90, 90, 120), "H"),
    ("fd3m", "F d -3 m :1", (8.4, 8.4, 8.4, 90, 90, 90), "C"),
    ("ia3", "I a -3", (9.3, 9.3, 9.3, 90, 90, 90), "C"),
]

D_MIN = 1.1


def main():
    os.makedirs(OUT, exist_ok=True)
    rnd = random.Random(20261228)
    table = []
    for name, symbol, cell, system in GROUPS:
        info = sgtbx.space_group_info(symbol)
        group = info.group()
        uc = uctbx.unit_cell(cell)
        hmax = [int(x / D_MIN) + 1 for x in cell[:3]]
        lines = []
        for h in range(-hmax[0], hmax[0] + 1):
            for k in range(-hmax[1], hmax[1] + 1):
                for l in range(0, hmax[2] + 1):
                    if (h, k, l) == (0, 0, 0) or uc.d((h, k, l)) < D_MIN:
                        continue
                    if group.is_sys_absent((h, k, l)):
                        i, s = rnd.uniform(-1.0, 1.5), 2.0
                    else:
                        i = rnd.uniform(60.0, 1500.0)
                        s = max(1.0, 0.05 * i)
                    lines.append("%4d%4d%4d%8.2f%8.2f" % (h, k, l, i, s))
        lines.append("%4d%4d%4d%8.2f%8.2f" % (0, 0, 0, 0.0, 0.0))
        with open(os.path.join(OUT, name + ".hkl"), "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(OUT, name + ".cfl"), "w") as f:
            f.write("TITL %s made with cctbx\n" % info.symbol_and_number())
            f.write("FILE %s.hkl\n" % name)
            f.write("HKL_ 0\n")
            f.write("SYST %s\n" % system)
            f.write("CENT Y\n")
            f.write("THRE 3.0\n")
            f.write("NSIG 3.0\n")
            f.write("CELL %.4f %.4f %.4f %.3f %.3f %.3f\n" % cell)
        table.append("%s %s %d" % (name, system, info.type().number()))
    with open(os.path.join(OUT, "groups.txt"), "w") as f:
        f.write("\n".join(table) + "\n")


if __name__ == "__main__":
    main()
