#!/usr/bin/python3
"""Writes the Wyckoff letters and multiplicities of every setting that has a row
in the Wyckoff orbit table, as cctbx's sgtbx gives them (the group taken from
the Hall symbol of the settings row with the same symbol).

Output: library/spacegroups/tests/data/wyckoff_multiplicities.txt, one line per
setting:  <HM symbol>|<letter>:<multiplicity> ...   (special positions only)
Run with Debian's interpreter:  /usr/bin/python3 make_wyckoff_multiplicities.py
"""
import os
import re

from cctbx import sgtbx

HERE = os.path.dirname(os.path.abspath(__file__))
SG = os.path.join(HERE, "..", "..", "library", "spacegroups")
OUT = os.path.join(SG, "tests", "data", "wyckoff_multiplicities.txt")


def main():
    settings = re.findall(r'\{(\d+), "([^"]*)", "((?:[^"\\]|\\.)*)"',
                          open(os.path.join(SG, "settings_table_data.cpp")).read())
    hall_of = {}
    for n, hm, hall in settings:
        hall_of.setdefault(hm, hall.replace('\\"', '"'))
    wyck = re.findall(r'\{"([^"]*)", (\d+),', open(os.path.join(SG, "wyckoff_table_data.cpp")).read())
    lines = []
    for hm, norb in wyck:
        sgi = sgtbx.space_group_info(symbol="Hall: " + hall_of[hm])
        t = sgi.wyckoff_table()
        # the general position (letter "@" after "z" in P m m m) is left out
        special = sorted((t.position(i).letter(), t.position(i).multiplicity()) for i in range(t.size())
                         if str(t.position(i).special_op()) != "x,y,z")
        if len(special) != int(norb):
            raise SystemExit("count differs for " + hm)
        lines.append(hm + "|" + " ".join("%s:%d" % p for p in special))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT, len(lines), "settings")


if __name__ == "__main__":
    main()
