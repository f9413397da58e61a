#!/usr/bin/python3
"""Expected positions of Zentrel's reflection-position generator, made with cctbx.

For each case (space group, cell, x-space with its constants, plotted x window) cctbx lists the
reflections of the group that are not systematically absent, one of each Friedel pair and each
set of equivalents, whose sin(theta)/lambda lies inside the window's range; their positions in
the x-space are written in ascending sin(theta)/lambda. Run with Debian's /usr/bin/python3:

    /usr/bin/python3 tools/zentrel_hklgen_oracle.py programs/zentrel/window/tests/data/hklgen_positions.txt
"""
import math
import sys

from cctbx import crystal, miller

# group (library symbol), cctbx symbol, crystal system, cell, x-space, two constants, window
CASES = [
    ("P 1 21/c 1", "P 1 21/c 1", "Monoclinic", (5.12, 7.31, 8.93, 90.0, 104.5, 90.0),
     "2theta", (1.5406, 0.0), (10.0, 60.0)),
    ("P n m a", "P n m a", "Orthorhombic", (5.42, 7.63, 5.51, 90.0, 90.0, 90.0),
     "q-space", (0.0, 0.0), (1.0, 4.0)),
    ("P 63/m m c", "P 63/m m c", "Hexagonal", (3.21, 3.21, 5.21, 90.0, 90.0, 120.0),
     "TOF", (6500.0, -3.0), (5000.0, 20000.0)),
    ("R -3 m", "R -3 m :H", "Trigonal", (4.91, 4.91, 13.87, 90.0, 90.0, 120.0),
     "d-space", (0.0, 0.0), (1.2, 5.0)),
    ("P -1", "P -1", "Triclinic", (5.3, 6.1, 7.2, 82.5, 95.25, 101.75),
     "s-space", (0.0, 0.0), (0.25, 0.6)),
]


def s_window(xspace, c, window):
    x0, x1 = window
    if xspace == "2theta":
        return math.sin(math.radians(x0 / 2)) / c[0], math.sin(math.radians(x1 / 2)) / c[0]
    if xspace == "TOF":
        def d_of(t):
            dtt1, dtt2 = c
            if abs(dtt2) <= 1e-20:
                return t / dtt1
            q = math.sqrt(4 * dtt2 * t + dtt1 * dtt1)
            d1 = (q - dtt1) / (2 * dtt2)
            return d1 if d1 > 0 else -(q + dtt1) / (2 * dtt2)
        return 1 / (2 * d_of(x1)), 1 / (2 * d_of(x0))
    if xspace == "d-space":
        return 1 / (2 * x1), 1 / (2 * x0)
    if xspace == "q-space":
        return x0 / (4 * math.pi), x1 / (4 * math.pi)
    return x0 / 2, x1 / 2


def position(xspace, c, s):
    if xspace == "2theta":
        return 2 * math.degrees(math.asin(c[0] * s))
    if xspace == "TOF":
        return c[0] / (2 * s) + c[1] / (4 * s * s)
    if xspace == "d-space":
        return 1 / (2 * s)
    if xspace == "q-space":
        return 4 * math.pi * s
    return 2 * s


def main(out_path):
    lines = []
    for group, symbol, system, cell, xspace, c, window in CASES:
        smin, smax = s_window(xspace, c, window)
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        ms = miller.build_set(cs, anomalous_flag=False, d_min=1 / (2 * smax) * 0.999)
        ms = ms.remove_systematic_absences()
        s_values = []
        for d in ms.d_spacings().data():
            s = 1 / (2 * d)
            if smin <= s <= smax:
                # a reflection on a bound of the window would make the case fragile
                assert min(abs(s - smin), abs(s - smax)) > 1e-4 * smax, (group, s)
                s_values.append(s)
        s_values.sort()
        lines.append("case %s|%s|%s|%s|%s|%s" % (
            group, system, " ".join("%.3f" % v for v in cell), xspace,
            " ".join(repr(v) for v in c), " ".join(repr(v) for v in window)))
        lines.append(str(len(s_values)))
        lines.extend("%.6f" % position(xspace, c, s) for s in s_values)
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
