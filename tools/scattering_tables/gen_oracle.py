"""Expected form factors for the cross-check of the compiled tables against their
sources, at 20 values of s = sin(theta)/lambda (0 to 1.9 1/angstrom):
- xray_form_expected.txt: f(s) of every International Tables row, from
  cctbx.eltbx.xray_scattering.it1992 (key as in our table);
- magnetic_form_expected.txt: <j0>, <j2>, <j4>, <j6> of every ion that
  periodictable.magnetic_ff carries, by table and row number.
Rows whose values are our own (not taken from these sources) are left out.
"""
import math
import os
import periodictable as pt
from cctbx.eltbx import xray_scattering
from common import write, TEST_DATA
import gen_xray_form as gx
import gen_magnetic_form as gm

S = [0.1 * k for k in range(20)]


def xray():
    src = {}
    for e in xray_scattering.it1992_iterator():
        if e.label() in ("Hiso", "O2-"):
            continue
        src[gx.our_key(e.label())] = e.fetch()
    out = ["# row key s f(s)   (X-ray form factors of the International Tables rows)"]
    for row, key in enumerate(gx.KEYS, start=1):
        if key not in src:
            continue
        g = src[key]
        for s in S:
            out.append(f"{row} {key} {s:.1f} {g.at_stol(s):.9g}")
    write(os.path.join(TEST_DATA, "xray_form_expected.txt"), "\n".join(out) + "\n")


def magnetic():
    out = ["# table row key s <jl>(s)   (magnetic form factors, sources' coefficients)"]
    fixed = set(gm.FIXED)
    for jn, keys in (("j0", gm.J0_KEYS), ("j2", gm.ION_KEYS), ("j4", gm.ION_KEYS), ("j6", gm.J6_KEYS)):
        for r, key in enumerate(keys, start=1):
            if (jn, r) in fixed:
                continue
            if jn == "j0":
                coeff = gm.source("J" if key[0] == "J" else "j0", key[1:])
            else:
                coeff = gm.source(jn, key)
            if coeff is None:
                continue
            A, a, B, b, C, c, D = coeff
            for s in S:
                s2 = s * s
                v = A * math.exp(-a * s2) + B * math.exp(-b * s2) + C * math.exp(-c * s2) + D
                if jn != "j0":
                    v *= s2
                out.append(f"{jn} {r} {key} {s:.1f} {v:.9g}")
    write(os.path.join(TEST_DATA, "magnetic_form_expected.txt"), "\n".join(out) + "\n")


if __name__ == "__main__":
    xray()
    magnetic()
