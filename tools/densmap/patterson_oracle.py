#!/usr/bin/python3
"""Patterson maps of quartz (P 31 2 1) and sucrose (P 1 21 1), computed with numpy, for
densmap's tests.

The structure factors are those of point atoms (f = Z) of the whole cell, computed for
every reflection h with sin(theta)/lambda <= SMAX, so that no symmetry is used. The .fou
lists one reflection of each set of Laue equivalents, |F| with four decimals; the
Patterson is the direct sum over the whole sphere of the same |F|^2 (the listed values
squared), without F000:
    P(u) = (1/V) sum_{h != 0} |F(h)|^2 cos(2 pi h.u),
on the points (i/16, j/16, k/16) with i, j, k even.

    /usr/bin/python3 tools/densmap/patterson_oracle.py
writes programs/densmap/tests/data/patterson_<code>.fou and patterson_<code>_map.txt.
"""
import itertools
import os

import gemmi
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "../../programs/densmap/tests/data")
SMAX = 0.35
GRID = 16
Z = {"H": 1, "C": 6, "O": 8, "Si": 14}


def quartz():
    st = gemmi.read_small_structure(os.path.join(DATA, "quartz.cif"))
    atoms = [(s.fract.x, s.fract.y, s.fract.z, Z[s.element.name]) for s in st.get_all_unit_cell_sites()]
    return st.cell, atoms, [op for op in gemmi.find_spacegroup_by_name("P 31 2 1").operations()]


def sucrose():
    # The molecule "a" of the twinned P1 refinement is the asymmetric unit of P 1 21 1.
    cell = None
    sfac = []
    asym = []
    for line in open(os.path.join(DATA, "sucrose_p1.res")):
        w = line.split()
        if not w:
            continue
        if w[0] == "CELL":
            cell = gemmi.UnitCell(*map(float, w[2:8]))
        elif w[0] == "SFAC":
            sfac = w[1:]
        elif len(w) >= 5 and w[0][-1] == "a" and w[0][0].isalpha() and w[1].isdigit():
            asym.append((float(w[2]), float(w[3]), float(w[4]), Z[sfac[int(w[1]) - 1].capitalize()]))
    ops = [op for op in gemmi.find_spacegroup_by_name("P 1 21 1").operations()]
    atoms = []
    for x, y, z, zz in asym:
        for op in ops:
            p = op.apply_to_xyz([x, y, z])
            atoms.append((p[0] % 1, p[1] % 1, p[2] % 1, zz))
    return cell, atoms, ops


def laue_images(ops, h):
    out = set()
    for op in ops:
        hr = tuple(int(v) for v in op.apply_to_hkl(list(h)))
        out.add(hr)
        out.add(tuple(-v for v in hr))
    return out


def main():
    for code, (cell, atoms, ops) in {"quartz": quartz(), "sucrose": sucrose()}.items():
        xyz = np.array([a[:3] for a in atoms])
        f = np.array([a[3] for a in atoms], dtype=float)
        n = [int(np.ceil(2 * SMAX * l)) + 1 for l in (cell.a, cell.b, cell.c)]
        hkl = [h for h in itertools.product(*(range(-m, m + 1) for m in n))
               if h != (0, 0, 0) and 1.0 / cell.calculate_d(list(h)) / 2 <= SMAX]
        hkl = np.array(hkl)
        F = (f[None, :] * np.exp(2j * np.pi * hkl @ xyz.T)).sum(axis=1)
        amp = {tuple(h): abs(v) for h, v in zip(hkl.tolist(), F)}
        # One reflection of each Laue set, with its |F| as written.
        written = {}
        seen = set()
        lines = ["! %s: |F| of point atoms (f = Z), one reflection per Laue set, s <= %.2f" % (code, SMAX)]
        for h in sorted(amp, reverse=True):
            if h in seen:
                continue
            images = laue_images(ops, h)
            seen |= images
            fo = float("%.4f" % amp[h])
            for g in images:
                written[g] = fo * fo
            lines.append("%4d%4d%4d%12.4f%12.4f%10.3f" % (h[0], h[1], h[2], fo, fo, 0.0))
        assert set(written) == set(amp)
        open(os.path.join(DATA, "patterson_%s.fou" % code), "w").write("\n".join(lines) + "\n")
        hs = np.array(list(written.keys()))
        f2 = np.array(list(written.values()))
        out = ["# i j k (1-based points of the %d^3 grid)  P(u) (numpy, e^2/A^3)  %d reflections" % (GRID, len(hs))]
        for i, j, k in itertools.product(range(0, GRID, 2), repeat=3):
            u = np.array([i, j, k]) / GRID
            p = (f2 * np.cos(2 * np.pi * hs @ u)).sum() / cell.volume
            out.append("%3d %3d %3d %14.6f" % (i + 1, j + 1, k + 1, p))
        open(os.path.join(DATA, "patterson_%s_map.txt" % code), "w").write("\n".join(out) + "\n")
        print(code, len(lines) - 1, "listed", len(hs), "in the sphere; origin", out[1])


if __name__ == "__main__":
    main()
