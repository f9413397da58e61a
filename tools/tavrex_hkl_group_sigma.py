#!/usr/bin/python3
"""Expected mean group sigma of the reflection-agreement test, made with cctbx (run with
Debian's /usr/bin/python3).

Groups the reflections of hkl_dipyridyl_unmerged.hkl (P 1 21/c 1, systematic absences left
out) by cctbx's asymmetric-unit mapping; the sigma of a group is the larger of the weighted
scatter of its members about their weighted mean and their mean sigma, and the figure is the
mean of the group sigmas over all groups (single reflections included).

Usage: /usr/bin/python3 tools/tavrex_hkl_group_sigma.py <test data folder>
"""
import math
import sys

from cctbx import crystal, miller
from cctbx.array_family import flex

CELL = (15.8489, 5.5008, 23.118, 90.0, 96.916, 90.0)
GROUP = "P 1 21/c 1"


def main():
    folder = sys.argv[1]
    rows = []
    with open(folder + "/hkl_dipyridyl_unmerged.hkl") as f:
        for line in f:
            h, k, l = int(line[0:4]), int(line[4:8]), int(line[8:12])
            if h == k == l == 0:
                break
            # The reader floors a sigma below 0.01 to 0.01.
            rows.append((h, k, l, float(line[12:20]), max(float(line[20:28]), 0.01)))
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    ms = miller.set(cs, flex.miller_index([r[:3] for r in rows]), anomalous_flag=False)
    absent = ms.sys_absent_flags().data()
    groups = {}
    for row, mapped, is_absent in zip(rows, ms.map_to_asu().indices(), absent):
        if not is_absent:
            groups.setdefault(mapped, []).append(row)
    total = 0.0
    for members in groups.values():
        weights = [1.0 / (r[4] * r[4]) for r in members]
        w = sum(weights)
        mean = sum(wi * r[3] for wi, r in zip(weights, members)) / w
        scatter = math.sqrt(sum(wi * (mean - r[3]) ** 2 for wi, r in zip(weights, members)) / w)
        total += max(scatter, sum(r[4] for r in members) / len(members))
    with open(folder + "/hkl_dipyridyl_group_sigma_expected.txt", "w") as f:
        f.write("# cctbx %s groups of hkl_dipyridyl_unmerged.hkl: mean group sigma\n" % GROUP)
        f.write("groups %d\n" % len(groups))
        f.write("mean_group_sigma %.2f\n" % (total / len(groups)))


if __name__ == "__main__":
    main()
