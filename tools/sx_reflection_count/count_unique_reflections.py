#!/usr/bin/python3
"""Counts the unique reflections (Friedel mates merged, systematic absences removed) of a
space group between two 2theta limits at one wavelength, with gemmi as the independent
oracle of the single-crystal simulation test (garnet, I a -3 d, a = 11.85 A, 2-40 degrees
at 0.84 A: 41 reflections).

    count_unique_reflections.py [symbol a b c alpha beta gamma lambda 2theta_min 2theta_max]
"""
import math
import sys

import gemmi


def count(symbol, cell, wavelength, tth_min, tth_max):
    group = gemmi.SpaceGroup(symbol)
    ops = group.operations()
    asu = gemmi.ReciprocalAsu(group)
    uc = gemmi.UnitCell(*cell)
    s_min = max(math.sin(math.radians(tth_min / 2.0)) / wavelength, 0.001)
    s_max = math.sin(math.radians(tth_max / 2.0)) / wavelength
    limit = [int(2.0 * s_max * x) + 1 for x in cell[:3]]
    n = 0
    for h in range(-limit[0], limit[0] + 1):
        for k in range(-limit[1], limit[1] + 1):
            for l in range(-limit[2], limit[2] + 1):
                if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                    continue
                if not asu.is_in([h, k, l]):
                    continue
                s = 0.5 / uc.calculate_d([h, k, l])
                if s_min <= s <= s_max:
                    n += 1
    return n


if __name__ == "__main__":
    if len(sys.argv) == 11:
        a = sys.argv[1:]
        print(count(a[0], [float(x) for x in a[1:7]], float(a[7]), float(a[8]), float(a[9])))
    else:
        print(count("I a -3 d", [11.85, 11.85, 11.85, 90.0, 90.0, 90.0], 0.84, 2.0, 40.0))
