#!/usr/bin/python3
"""Expected unique-reflection statistics for every tabulated space-group setting.

For each of the 612 settings (Hall symbols read from the library's settings
table source) a cell whose metric is invariant under the group is built, and
cctbx lists the reflection classes up to sin(theta)/lambda = 0.45: classes of
Laue-equivalent reflections (Friedel mates together), their systematic
absences and multiplicities. One line per setting:

  row hall | a b c alpha beta gamma | nclass sum1 sum2 multF multA nabs abs1

nclass: non-absent classes; sum1, sum2: sum of code(c) and of code(c)^2 mod
2^61-1 over the class representatives c (the lexicographically largest member
of the Laue orbit, code = ((h+100)*201+(k+100))*201+(l+100)); multF: sum of
the Laue-orbit sizes; multA: sum of the point-group orbit sizes (Friedel's law
off); nabs, abs1: the same count and sum for the absent classes.
Run with Debian's interpreter: /usr/bin/python3 gen_unique_sets.py > table
"""
import math
import os
import re
import sys

import numpy as np
from cctbx import sgtbx, uctbx

SMAX = 0.45
MOD = (1 << 61) - 1
HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "..", "..", "library", "spacegroups", "settings_table_data.cpp")


def settings_rows():
    rows = []
    pat = re.compile(r'\{(\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)",')
    for line in open(SRC):
        m = pat.search(line)
        if m and line.strip().startswith("{"):
            rows.append((int(m.group(1)), m.group(2).replace('\\"', '"'), m.group(3).replace('\\"', '"')))
    assert len(rows) == 612, len(rows)
    return rows


def invariant_cell(sg, scale):
    g0 = np.array([[1.00, 0.13, -0.07], [0.13, 1.31, 0.11], [-0.07, 0.11, 1.77]]) * 80.0
    rots = [np.array(op.r().as_double()).reshape(3, 3) for op in sg.all_ops()]
    g = sum(r.T @ g0 @ r for r in rots) / len(rots)
    a, b, c = (math.sqrt(g[i, i]) for i in range(3))
    al = math.degrees(math.acos(g[1, 2] / (b * c)))
    be = math.degrees(math.acos(g[0, 2] / (a * c)))
    ga = math.degrees(math.acos(g[0, 1] / (a * b)))
    p = [a * scale, b * scale, c * scale, al, be, ga]
    return [float("%.5f" % x) for x in p]


def code(h):
    return ((h[0] + 100) * 201 + (h[1] + 100)) * 201 + (h[2] + 100)


def classes(sg, params):
    uc = uctbx.unit_cell(params)
    hmax = [int(math.floor(2 * params[i] * SMAX + 1.5)) for i in range(3)]
    rots = [np.array(op.r().as_double()).reshape(3, 3).astype(int) for op in sg.all_ops()]
    done = set()
    out = []
    near = 1.0
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                if (h, k, l) == (0, 0, 0) or (h, k, l) in done:
                    continue
                s = 0.5 / uc.d((h, k, l))
                near = min(near, abs(s - SMAX))
                if s > SMAX:
                    continue
                v = np.array([h, k, l])
                pg = {tuple(int(x) for x in v @ r) for r in rots}
                laue = pg | {(-a, -b, -c) for (a, b, c) in pg}
                done |= laue
                rep = max(laue)
                absent = sg.is_sys_absent((h, k, l))
                out.append((rep, absent, len(laue), len(pg)))
    return out, near


def main():
    rows = settings_rows()
    print("# row hall | a b c alpha beta gamma | nclass sum1 sum2 multF multA nabs abs1")
    for i, (num, hm, hall) in enumerate(rows, 1):
        sg = sgtbx.space_group(hall)
        assert sg.type().number() == num, (hall, num)
        for scale in (1.0, 1.0137, 0.9871, 1.0293):
            params = invariant_cell(sg, scale)
            cls, near = classes(sg, params)
            if near > 2e-5:
                break
        else:
            sys.exit("no cell for %s" % hall)
        n = s1 = s2 = mf = ma = na = a1 = 0
        for rep, absent, nl, npg in cls:
            c = code(rep)
            if absent:
                na += 1
                a1 += c
            else:
                n += 1
                s1 += c
                s2 = (s2 + c * c) % MOD
                mf += nl
                ma += npg
        print("%d %s | %s | %d %d %d %d %d %d %d" % (i, hall, " ".join("%.5f" % x for x in params),
                                                   n, s1, s2, mf, ma, na, a1))


if __name__ == "__main__":
    main()
