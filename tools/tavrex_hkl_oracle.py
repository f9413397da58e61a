#!/usr/bin/python3
"""Expectations of the reflection-list tests, made with cctbx (run with Debian's /usr/bin/python3).

From the real S2dipyridyl intensities (P 1 21/c 1, SHELXL fcf converted to an .int file) it
writes an unmerged SHELX HKLF 4 list: every reflection with l <= 12 once to three times under
the operators of Laue class 2/m, the copies perturbed by a fixed pattern, and weak reflections
added in the 0k0 and h0l classes that the group forbids. cctbx then merges that list (its values
as written, two decimals) and gives the expected R_int, counts and merged intensities; the
extinction rules that the published group implies are found with the group's own absence test.

Usage: /usr/bin/python3 tools/tavrex_hkl_oracle.py <S2dipyridyl_F2.int> <output folder>
"""
import math
import sys

from cctbx import crystal, miller
from cctbx.array_family import flex

CELL = (15.8489, 5.5008, 23.118, 90.0, 96.916, 90.0)
GROUP = "P 1 21/c 1"


def read_int_file(path):
    rows = []
    with open(path) as f:
        lines = f.read().splitlines()[3:]
    for line in lines:
        if not line.strip():
            continue
        h, k, l = int(line[0:4]), int(line[4:8]), int(line[8:12])
        f2, sig = float(line[12:24]), float(line[24:36])
        rows.append((h, k, l, f2, sig))
    return rows


def hkl_line(h, k, l, f2, sig):
    return "%4d%4d%4d%8.2f%8.2f%4d" % (h, k, l, f2, sig, 1)


def main():
    source, folder = sys.argv[1], sys.argv[2]
    rows = [r for r in read_int_file(source) if r[2] <= 12 and r[3] < 99000.0]
    images = [lambda h, k, l: (h, k, l), lambda h, k, l: (-h, k, -l), lambda h, k, l: (h, -k, l),
              lambda h, k, l: (-h, -k, -l)]
    lines = []
    for i, (h, k, l, f2, sig) in enumerate(rows):
        copies = 1 + i % 3
        for j in range(copies):
            hh, kk, ll = images[(i + j) % 4](h, k, l)
            factor = 1.0 + 0.04 * math.sin(1.7 * i + 2.3 * j) if copies > 1 else 1.0
            shift = 0.5 * sig * math.cos(0.9 * i + 1.1 * j) if copies > 1 else 0.0
            lines.append(hkl_line(hh, kk, ll, f2 * factor + shift, sig))
    # Forbidden classes of P 1 21/c 1: 0k0 with k odd, h0l with l odd; weak, as measured absences are.
    n = 0
    for k in (1, 3, 5, 7):
        n += 1
        lines.append(hkl_line(0, k, 0, 0.8 * math.sin(n), 1.5))
    for h in range(-8, 9):
        for l in (1, 3, 5, 7, 9, 11):
            n += 1
            lines.append(hkl_line(h, 0, l, 1.2 * math.sin(0.7 * n), 1.6))
    with open(folder + "/hkl_dipyridyl_unmerged.hkl", "w") as f:
        f.write("\n".join(lines) + "\n")

    # Merge the values as written.
    idx, data, sigmas = flex.miller_index(), flex.double(), flex.double()
    for line in lines:
        idx.append((int(line[0:4]), int(line[4:8]), int(line[8:12])))
        data.append(float(line[12:20]))
        sigmas.append(float(line[20:28]))
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    arr = miller.array(miller.set(cs, idx, anomalous_flag=False), data=data, sigmas=sigmas)
    arr = arr.set_observation_type_xray_intensity()
    absent = arr.size() - arr.remove_systematic_absences().size()
    present = arr.remove_systematic_absences()
    merged = present.merge_equivalents()
    red = merged.redundancies().data()
    unique = merged.array().size()
    equivalents = sum(r for r in red if r > 1)
    strong2 = 0
    with open(folder + "/hkl_dipyridyl_merge_expected.txt", "w") as f:
        f.write("# cctbx %s merge_equivalents of hkl_dipyridyl_unmerged.hkl\n" % GROUP)
        f.write("total %d\n" % arr.size())
        f.write("unique %d\n" % unique)
        f.write("equivalents %d\n" % equivalents)
        f.write("absences %d\n" % absent)
        f.write("redundancy %.1f\n" % (float(sum(red)) / unique))
        f.write("r_int %.2f\n" % (100.0 * merged.r_int()))
        f.write("merged_groups %d\n" % sum(1 for r in red if r > 1))
        # Merged intensity of every reflection of a group of two or more, under each member's indices.
        # The sigma of a merged intensity is that of the weighted mean, sqrt(1 / sum 1/sig^2)
        # (cctbx's own merged sigma also weighs the scatter of the group).
        asu = present.map_to_asu()
        weights = {}
        for mapped, sigma in zip(asu.indices(), present.sigmas()):
            weights[mapped] = weights.get(mapped, 0.0) + 1.0 / (sigma * sigma)
        mm = merged.array()
        lookup = {}
        for hkl, value, r in zip(mm.indices(), mm.data(), red):
            if r > 1:
                lookup[hkl] = (value, math.sqrt(1.0 / weights[hkl]))
        for original, mapped in zip(present.indices(), asu.indices()):
            if mapped in lookup:
                value, sigma = lookup[mapped]
                f.write("merged %d %d %d %.2f %.2f\n" % (original + (value, sigma)))

    # Extinction rules implied by the group: every reflection of the rule's forbidden class is absent.
    g = cs.space_group()
    def odd(q):
        return q % 2 != 0
    rules = {
        1: (lambda h, k, l: h != 0 and k == 0 and l == 0, lambda h, k, l: odd(h)),
        2: (lambda h, k, l: h == 0 and k != 0 and l == 0, lambda h, k, l: odd(k)),
        3: (lambda h, k, l: h == 0 and k == 0 and l != 0, lambda h, k, l: odd(l)),
        4: (lambda h, k, l: h == 0 and k != 0 and l != 0, lambda h, k, l: odd(k)),
        5: (lambda h, k, l: h == 0 and k != 0 and l != 0, lambda h, k, l: odd(l)),
        6: (lambda h, k, l: h == 0 and k != 0 and l != 0, lambda h, k, l: odd(k + l)),
        7: (lambda h, k, l: h != 0 and k == 0 and l != 0, lambda h, k, l: odd(h)),
        8: (lambda h, k, l: h != 0 and k == 0 and l != 0, lambda h, k, l: odd(l)),
        9: (lambda h, k, l: h != 0 and k == 0 and l != 0, lambda h, k, l: odd(h + l)),
        10: (lambda h, k, l: h != 0 and k != 0 and l == 0, lambda h, k, l: odd(h)),
        11: (lambda h, k, l: h != 0 and k != 0 and l == 0, lambda h, k, l: odd(k)),
        12: (lambda h, k, l: h != 0 and k != 0 and l == 0, lambda h, k, l: odd(h + k)),
        16: (lambda h, k, l: k != 0 and l != 0, lambda h, k, l: odd(k + l)),
        17: (lambda h, k, l: h != 0 and l != 0, lambda h, k, l: odd(h + l)),
        18: (lambda h, k, l: h != 0 and k != 0, lambda h, k, l: odd(h + k)),
        20: (lambda h, k, l: h != 0 and k != 0 and l != 0, lambda h, k, l: odd(h + k + l)),
    }
    box = range(-6, 7)
    implied = []
    for r, (in_class, forbidden) in sorted(rules.items()):
        members = [(h, k, l) for h in box for k in box for l in box if in_class(h, k, l) and forbidden(h, k, l)]
        if members and all(g.is_sys_absent(m) for m in members):
            implied.append(r)
    with open(folder + "/hkl_dipyridyl_rules_expected.txt", "w") as f:
        f.write("# extinction rules implied by %s (cctbx absence test)\n" % GROUP)
        f.write("implied %s\n" % " ".join(str(r) for r in implied))
        f.write("not_implied %s\n" % " ".join(str(r) for r in sorted(rules) if r not in implied))


if __name__ == "__main__":
    main()
