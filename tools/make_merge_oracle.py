"""Writes the fixture and expectations of the merging of equivalent reflections, with
cctbx's merge_equivalents as the oracle (run with Debian's /usr/bin/python3):

  engine/single_crystal/tests/data/merge_p432.fou        density-map records (3I4,5F14.6)
  engine/single_crystal/tests/data/merge_p432_cctbx.txt  per unique reflection of cctbx:
      h k l  redundancy  weighted mean; then "r_int <value>" and "unique <count>"

The list: P 4 3 2, a = 8.1 A, the unique reflections to d = 1.1 A, each observed one to
four times as random symmetry equivalents or Friedel mates (merged: Friedel's law holds
for the neutron job of the test), with random intensities and sigmas."""
import os
import random

from cctbx import crystal, miller
from cctbx.array_family import flex

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
out_dir = os.path.join(root, "engine", "single_crystal", "tests", "data")
random.seed(20261219)

sym = crystal.symmetry(unit_cell=(8.1, 8.1, 8.1, 90, 90, 90), space_group_symbol="P 4 3 2")
unique = miller.build_set(sym, anomalous_flag=False, d_min=1.1)
ops = sym.space_group().all_ops()
rows = []
for h in unique.indices():
    base = random.uniform(5.0, 500.0)
    stl = sym.unit_cell().stol(h)
    for _ in range(random.randint(1, 4)):
        op = random.choice(ops)
        r = op.r().as_double()
        # Row vector times the rotation: h' = h R.
        e = [int(round(h[0] * r[0 + j] + h[1] * r[3 + j] + h[2] * r[6 + j])) for j in range(3)]
        if random.random() < 0.3:
            e = [-x for x in e]
        sigma = round(random.uniform(0.5, 0.05 * base + 1.0), 6)
        fobs = round(base + random.gauss(0.0, sigma), 6)
        rows.append((e, fobs, sigma, stl))
random.shuffle(rows)

with open(os.path.join(out_dir, "merge_p432.fou"), "w") as f:
    for e, fobs, sigma, stl in rows:
        fcalc = 1.0
        f.write("%4d%4d%4d%14.6f%14.6f%14.6f%14.6f%14.6f\n" % (e[0], e[1], e[2], fcalc, 0.0, fobs, sigma, stl))

# cctbx reads back the values as the file holds them.
idx = flex.miller_index([tuple(e) for e, _, _, _ in rows])
data = flex.double([float("%.6f" % r[1]) for r in rows])
sig = flex.double([float("%.6f" % r[2]) for r in rows])
ms = miller.set(sym, idx, anomalous_flag=False)
arr = miller.array(ms, data=data, sigmas=sig)
merged = arr.merge_equivalents()
m = merged.array()
red = merged.redundancies().data()
with open(os.path.join(out_dir, "merge_p432_cctbx.txt"), "w") as f:
    for h, v, n in zip(m.indices(), m.data(), red):
        f.write("%4d%4d%4d %3d %.6f\n" % (h[0], h[1], h[2], n, v))
    f.write("r_int %.6f\n" % merged.r_int())
    f.write("unique %d\n" % m.size())
print(len(rows), "observations,", m.size(), "unique, r_int", merged.r_int())
