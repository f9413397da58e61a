#!/usr/bin/python3
"""Test points of exp(z) E1(z) in the cells where its series or fraction is long.

The Taylor blocks (kept beside this script, not compiled) place the random test points
of library/math/profiles/tests/e1_taylor_reference.inc.

f(z) = exp(z) E1(z) = int_0^inf exp(-t)/(z + t) dt, so about a centre z0, with
u = z0 - z, f(z) = sum_n a_n, a_0 = f(z0), a_n = ((u/z0)^n - u a_(n-1))/n, a recurrence
whose rounding errors shrink from term to term (|u| < n). The cells of the plan in
tools/e1_tables/e1_plan_table.inc where that is cheaper than the plan's own
method are split into 4 x 2 sub-cells (quarters of the mantissa half of |z|^2, halves
of the sixteenth of y/(|x|+y)) with f at 50 digits at each sub-cell's centre; the
number of terms of each cell holds a relative TOL at 9 points of every sub-cell
(corners, edge middles, centre).

Writes tools/e1_tables/e1_taylor_table.inc and, for the tests, 4 random points
of every Taylor cell with their 50-digit values in
library/math/profiles/tests/e1_taylor_reference.inc. Run with Debian's /usr/bin/python3
(mpmath, numpy) from the repository root, after make_e1_tables.py.
"""
import re

import mpmath
import numpy as np

mpmath.mp.dps = 50
TOL = 2.0e-15
E_LO, E_HI = -19, 24
STEPS = 16
SUB_M, SUB_S = 4, 2
MAX_TERMS = 24
# Candidate cells: within these |z|^2 exponents, either side, every sixteenth.
CAND_STEPS = range(0, 16)
CAND_E = range(2, 15)


def ref(z):
    return complex(mpmath.exp(z) * mpmath.e1(z))


def plan_codes():
    text = open("tools/e1_tables/e1_plan_table.inc").read()
    body = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))
    return [int(v) for v in re.findall(r"-?\d+", body)]


# Rough cycles: a fraction level waits on a division; the series pays for a logarithm,
# an arctangent, an exponential, a cosine and a sine; a Taylor term is a chain of a
# complex product, a difference and a scaling.
def plan_cost(code):
    if code > 0:
        return 25.0 * code
    if code > -1000:
        return 150.0 - 2.0 * code
    return 10.0 * (-1000 - code)


def taylor_cost(n):
    return 14.0 * n + 30.0


def point(a2, s, side):
    """z with |z|^2 = a2 and y/(|x|+y) = s on the given side (1: x < 0)."""
    if s >= 1.0:
        return complex(0.0, np.sqrt(a2))
    ratio = s / (1.0 - s)
    ax = np.sqrt(a2 / (1.0 + ratio * ratio))
    return complex(-ax if side else ax, ratio * ax)


def taylor(z, z0, f0, n):
    """The runtime evaluation in double: n terms after a_0."""
    u = z0 - z
    r = u / z0
    a = f0
    s = f0
    rn = 1.0 + 0.0j
    for k in range(1, n + 1):
        rn = rn * r
        a = (rn - u * a) * (1.0 / k)
        s = s + a
    return s


def cell_blocks(e, sub, side, step):
    """Centres and samples of the 32 sub-cells of a plan cell."""
    m_lo = 0.5 if sub == 0 else 0.75
    out = []
    for mi in range(SUB_M):
        ma, mb = m_lo + 0.25 * mi / SUB_M, m_lo + 0.25 * (mi + 1) / SUB_M
        for si in range(SUB_S):
            sa = (step + si / SUB_S) / STEPS
            sb = (step + (si + 1) / SUB_S) / STEPS
            sa = max(sa, 1e-9)
            z0 = point(0.5 * (ma + mb) * 2.0 ** e, 0.5 * (sa + sb), side)
            samples = [point(m * 2.0 ** e, s, side) for m in (ma, 0.5 * (ma + mb), mb * (1 - 1e-12))
                       for s in (sa, 0.5 * (sa + sb), sb * (1 - 1e-12))]
            out.append((z0, samples))
    return out


def main():
    codes = plan_codes()
    assert len(codes) == (E_HI - E_LO + 1) * 2 * 2 * STEPS
    block_of = [-1] * len(codes)
    terms = []
    centres = []
    checks = []
    rng = np.random.default_rng(51)
    for e, sub, side, step in ((e, sub, side, step) for e in CAND_E for sub in range(2) for side in range(2)
                               for step in CAND_STEPS):
        if True:
            if True:
                cell = (((e - E_LO) * 2 + sub) * 2 + side) * STEPS + step
                cost = plan_cost(codes[cell])
                if cost <= taylor_cost(4):
                    continue
                blocks = cell_blocks(e, sub, side, step)
                f0s = [ref(z0) for z0, _ in blocks]
                need = 0
                for (z0, samples), f0 in zip(blocks, f0s):
                    for z in samples:
                        g = ref(z)
                        n = 1
                        while n <= MAX_TERMS and abs(taylor(z, z0, f0, n) - g) > TOL * abs(g):
                            n += 1
                        need = max(need, n)
                if need > MAX_TERMS or taylor_cost(need) >= cost:
                    continue
                m_lo = 0.5 if sub == 0 else 0.75
                for _ in range(4):
                    z = point((m_lo + 0.25 * rng.uniform()) * 2.0 ** e, (step + rng.uniform()) / STEPS, side)
                    checks.append((z, ref(z)))
                block_of[cell] = len(terms)
                terms.append(need)
                centres.extend((z0, f0) for (z0, _), f0 in zip(blocks, f0s))
                print(f"cell e={e} sub={sub} side={side} step={step}: plan {codes[cell]} -> {need} Taylor terms")
    with open("tools/e1_tables/e1_taylor_table.inc", "w") as f:
        f.write("// Generated by tools/e1_tables/make_e1_taylor_table.py: do not edit.\n")
        f.write("// Taylor blocks of exp(z) E1(z): per plan cell the block (-1: none), per block the\n")
        f.write(f"// terms, and {SUB_M} x {SUB_S} centres x0, y0 with exp(z0) E1(z0) to 50 digits.\n")
        f.write("#ifdef E1_TAYLOR_CELLS\n")
        for i in range(0, len(block_of), 16):
            f.write("    " + ", ".join(str(b) for b in block_of[i:i + 16]) + ",\n")
        f.write("#endif\n#ifdef E1_TAYLOR_TERMS\n")
        for i in range(0, len(terms), 16):
            f.write("    " + ", ".join(str(t) for t in terms[i:i + 16]) + ",\n")
        f.write("#endif\n#ifdef E1_TAYLOR_CENTRES\n")
        for z0, f0 in centres:
            f.write(f"    {{{z0.real!r}, {z0.imag!r}, {f0.real!r}, {f0.imag!r}}},\n")
        f.write("#endif\n")
    with open("library/math/profiles/tests/e1_taylor_reference.inc", "w") as f:
        f.write("// Generated by tools/e1_tables/make_e1_taylor_table.py: exp(z) E1(z) to 50 digits\n")
        f.write("// at random points of the cells that the Taylor centres serve.\n")
        for z, g in checks:
            f.write(f"    {{{z.real!r}, {z.imag!r}, {g.real!r}, {g.imag!r}}},\n")


if __name__ == "__main__":
    main()
