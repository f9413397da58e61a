#!/usr/bin/python3
"""Equivalent reflections with their phases, by cctbx, for Tavrexcon's reflections menu.

For every operator (R, t) of the group the image of h is h R with the phase
phi - 360 h.t reduced to [0, 360); each distinct index triple is listed once.
Writes programs/tavrexcon/tests/data/equivalent_reflections.txt: per case a line
"group <Hall symbol>", a line "h k l phase", then one "h k l phase" line per
distinct equivalent, and "end".
"""
import os
from fractions import Fraction

from cctbx import sgtbx

CASES = [
    ("P 4nw 2abw", (1, 2, 3), 30.0),      # P 43 21 2
    ("-P 2ybc", (1, 2, 3), 45.0),          # P 21/c
    ("-R 3 2\"c", (1, 2, 5), 10.0),        # R -3 c, hexagonal axes
    ("-F 4vw 2vw 3", (1, 3, 5), 20.0),     # F d -3 m, origin at -3m
    ("-I 4bd 2", (2, 1, 3), 0.0),          # I 41/a m d, origin at -4m2
]


def equivalents(hall, h, phase):
    group = sgtbx.space_group(hall)
    seen = {}
    for op in group:
        r = [Fraction(str(x)) for x in op.r().as_rational()]
        t = [Fraction(str(x)) for x in op.t().as_rational()]
        image = tuple(int(sum(Fraction(h[i]) * Fraction(r[3 * i + j]) for i in range(3))) for j in range(3))
        shift = sum(Fraction(h[i]) * Fraction(t[i]) for i in range(3))
        p = (Fraction(phase).limit_denominator(1000) - 360 * shift) % 360
        seen.setdefault(image, float(p))
    return seen


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "programs", "tavrexcon", "tests", "data", "equivalent_reflections.txt")
    with open(out, "w") as f:
        for hall, h, phase in CASES:
            f.write("group %s\n" % hall)
            f.write("%d %d %d %.1f\n" % (h + (phase,)))
            for image, p in sorted(equivalents(hall, h, phase).items()):
                f.write("%d %d %d %.1f\n" % (image + (p,)))
            f.write("end\n")


if __name__ == "__main__":
    main()
