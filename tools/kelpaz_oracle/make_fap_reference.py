#!/usr/bin/python3
"""Peak windows of the real fluoroapatite pattern and the positions of the engine's cell.

Usage: make_fap_reference.py <fap.prf written by "korvcon fap">

Takes the engine's refined cell, wavelength and cos(theta) shift from the profile file,
computes every K-alpha1 position with cctbx (d of the cell, 2theta = 2 asin(l1 / 2d),
plus the shift), checks them against the positions the engine wrote, and picks a dozen
strong reflections with no other reflection from 0.5 degrees below to 0.7 above. For each it writes a
.pik window for Kelpaz (programs/kelpaz/tests/data/fap_NN.pik) and the expected
position (fap_positions.txt).

Run with Debian's /usr/bin/python3 (cctbx, numpy).
"""
import math
import os
import sys

import numpy as np
from cctbx import crystal, miller, uctbx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "kelpaz", "tests", "data")
FAP = os.path.join(HERE, "..", "..", "examples", "korvcon", "FAP.XRA")


def read_prf(path):
    lines = open(path).read().splitlines()
    cell = [float(v) for v in lines[0].split("CELL:")[1].split()[:6]]
    head = lines[1].split()
    l1, l2, zero, sycos, sysin = (float(v) for v in head[2:7])
    refl = []
    for ln in lines:
        f = ln.split("\t")
        if len(f) >= 8 and f[1].strip() == "" and f[6].strip().startswith("("):
            hkl = tuple(int(v) for v in f[6].strip("() ").split())
            k = int(f[7].split()[-1])
            refl.append((float(f[0]), hkl, k))
    return cell, l1, l2, zero, sycos, sysin, refl


def read_gsas_std(path):
    """CONST bins of the GSAS STD file: ten I8 counts per line."""
    lines = open(path).read().splitlines()
    bank = lines[1].split()
    n, start, step = int(bank[2]), float(bank[5]) / 100.0, float(bank[6]) / 100.0
    y = []
    for ln in lines[2:]:
        for i in range(0, 80, 8):
            t = ln[i:i + 8].strip()
            if t:
                y.append(float(t))
    y = np.array(y[:n])
    return start + step * np.arange(len(y)), y


def main():
    cell, l1, l2, zero, sycos, sysin, refl = read_prf(sys.argv[1])
    uc = uctbx.unit_cell(cell)
    cs = crystal.symmetry(unit_cell=uc, space_group_symbol="P 63/m")

    def two_theta(hkl):
        d = uc.d(hkl)
        t = 2.0 * math.degrees(math.asin(l1 / (2.0 * d)))
        th = math.radians(t / 2.0)
        return t + zero + sycos * math.cos(th) + sysin * math.sin(2.0 * th)

    k1 = [(p, hkl) for p, hkl, k in refl if k == 1]
    worst = max(abs(two_theta(hkl) - p) for p, hkl in k1)
    assert worst < 2e-3, worst
    allpos = sorted(set(round(p, 4) for p, _, _ in refl))
    # Reflections at one position (hkl and khl of 6/m) are one peak.
    seen, unique = set(), []
    for p, hkl in k1:
        if round(p, 4) not in seen:
            seen.add(round(p, 4))
            unique.append((p, hkl))
    k1 = unique
    x, y = read_gsas_std(FAP)
    picks = []
    for p, hkl in k1:
        if not 22.0 < p < 110.0:
            continue
        near = [q for q in allpos if -0.5 < q - p < 0.7 and abs(q - p) > 1e-3]
        own_k2 = 2.0 * math.degrees(math.asin(l2 / l1 * math.sin(math.radians(p / 2.0))))
        if any(abs(q - own_k2) > 0.01 for q in near):
            continue
        w = (x > p - 0.4) & (x < p + 0.6)
        base = 0.5 * (y[w][0] + y[w][-1])
        height = y[w].max() - base
        picks.append((height, p, hkl, base))
    picks.sort(reverse=True)
    picks = sorted(picks[:12], key=lambda t: t[1])
    assert len(picks) == 12, len(picks)
    with open(os.path.join(OUT, "fap_positions.txt"), "w") as f:
        f.write("# FAP K-alpha1 positions of the engine's cell a=%.5f c=%.5f (cctbx d), shift %.5f cos(theta)\n"
                % (cell[0], cell[2], sycos))
        for n, (height, p, hkl, base) in enumerate(picks, 1):
            f.write("fap_%02d.pik %.5f %d %d %d\n" % (n, two_theta(hkl), *hkl))
    for n, (height, p, hkl, base) in enumerate(picks, 1):
        lo, hi = round(p - 0.4, 2) + 0.001, round(p + 0.6, 2) + 0.001
        w = (x > lo) & (x < hi)
        step = x[1] - x[0]
        inten = float(np.sum(y[w] - base) * step)
        with open(os.path.join(OUT, "fap_%02d.pik" % n), "w") as f:
            f.write("Fluoroapatite, reflection %d %d %d\n" % hkl)
            f.write("! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n")
            f.write("%10.4f%10.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d\n" % (lo, hi, 2, 1, 40, 0, 0, 0, 0, 50, 0, 0))
            f.write("%12.6f%12.6f  <=  Lambda1 & Lambda2\n" % (l1, l2))
            f.write("!  Global Profile Parameters:\n")
            for val, flag in [(0.5, 0), (0.0, 0), (0.0, 0), (0.0, 0), (0.0, 0), (0.006, 1), (0.0, 0),
                              (0.5, 1), (0.0, 0)]:
                f.write("%14.6f    %2d     <= label\n" % (val, flag))
            f.write("!  Background Parameters:\n")
            for b in (lo, hi):
                f.write("%14.4f%14.4f%6d\n" % (b, base, 1))
            f.write("!  Reflection Parameters:\n")
            f.write("%14.6f%14.3f%14.6f%14.6f%3d%3d%3d%3d\n" % (p + 0.01, inten, 0.0, 0.0, 1, 1, 0, 0))
    print("worst prf/cctbx difference", worst)


if __name__ == "__main__":
    main()
