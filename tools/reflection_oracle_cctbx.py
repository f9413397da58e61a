#!/usr/bin/python3
"""Unique reflections (h k l, multiplicity, sin(theta)/lambda) of one group per crystal
system from cctbx, as expectations of the engine's reflection generator.
Run with Debian's interpreter: /usr/bin/python3 tools/reflection_oracle_cctbx.py > \
engine/data/tests/data/reflection_oracle_cctbx.txt"""
from cctbx import crystal, miller

# (our symbol, cctbx symbol, cell, smax)
CASES = [
    ("P -1", "P -1", (5.1, 6.2, 7.3, 81.0, 95.0, 103.0), 0.33),
    ("P 21/c", "P 1 21/c 1", (6.1, 7.2, 8.3, 90.0, 104.5, 90.0), 0.36),
    ("P n m a", "P n m a", (7.9, 5.4, 9.6, 90.0, 90.0, 90.0), 0.37),
    ("I 41/a m d", "I 41/a m d :2", (6.6, 6.6, 9.1, 90.0, 90.0, 90.0), 0.52),
    ("R -3 m", "R -3 m :H", (4.9, 4.9, 16.3, 90.0, 90.0, 120.0), 0.48),
    ("P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90.0, 90.0, 120.0), 0.71),
    ("F m -3 m", "F m -3 m", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), 0.81),
    ("P 4/m", "P 4/m", (5.5, 5.5, 4.3, 90.0, 90.0, 90.0), 0.50),
    ("R -3", "R -3 :H", (7.4, 7.4, 9.1, 90.0, 90.0, 120.0), 0.42),
]

for ours, theirs, cell, smax in CASES:
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=theirs)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5 / smax)
    d = ms.d_spacings().data()
    m = ms.multiplicities().data()
    rows = []
    for h, dd, mm in zip(ms.indices(), d, m):
        s = 0.5 / dd
        if abs(s - smax) < 2e-4:
            raise SystemExit("reflection too close to the limit in " + ours)
        rows.append((s, h, mm))
    rows.sort()
    print("GROUP %s|%s|%.4f|%d" % (ours, " ".join("%.4f" % x for x in cell), smax, len(rows)))
    for s, h, mm in rows:
        print("%4d %4d %4d %4d %.6f" % (h[0], h[1], h[2], mm, s))
