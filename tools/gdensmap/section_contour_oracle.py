#!/usr/bin/python3
"""Writes the contour oracle of gdensmap's section tests.

The section is the ASCII export of gdensmap (layer 11 (z = 0.3125, through the Fe peak) of the view normal to z of the
pm1 map that densmap computes from programs/densmap/tests/data/pm1.*): two header lines,
then one line "h v density" per point, h outer and v inner. numpy reads it back into
the section array; contourpy then gives the contour lines at the levels gdensmap draws
with a fixed range (-10 to 40, 20 levels, spaced by (max - min) / 21, in single
precision as gdensmap computes them) and the areas of
the filled bands, all in grid coordinates (i along h, j along v).

Run with Debian's python3 (python3-contourpy, python3-numpy):
    /usr/bin/python3 tools/gdensmap/section_contour_oracle.py \
        programs/gdensmap/window/tests/data/pm1_layer11.asc \
        > programs/gdensmap/window/tests/data/pm1_layer11_contours.txt
"""
import sys

import contourpy
import numpy as np

data = np.loadtxt(sys.argv[1], skiprows=2)
h = np.unique(np.round(data[:, 0], 4))
v = np.unique(np.round(data[:, 1], 4))
nh, nv = len(h), len(v)
# h outer, v inner: the array read has rows h and columns v; contourpy wants rows v.
section = data[:, 2].reshape(nh, nv).T
lo, hi, count = np.float32(-10.0), np.float32(40.0), 20
levels = [lo + (hi - lo) * np.float32(i) / np.float32(count + 1) for i in range(1, count + 1)]

i = np.arange(nh, dtype=np.float64)
j = np.arange(nv, dtype=np.float64)
gen = contourpy.contour_generator(i, j, section.astype(np.float64), name="serial", corner_mask=False,
                                  fill_type="OuterOffset")
print(nh, nv)
print(" ".join("%.3f" % x for x in section.ravel()))  # section[j][i]: i fastest
print(len(levels))
for lev in levels:
    lines = gen.lines(float(lev))
    print(repr(float(lev)), len(lines))
    for line in lines:
        print(len(line), " ".join("%.9g %.9g" % (p[0], p[1]) for p in line))
bands = [(-1e30, float(levels[0]))] + [(float(a), float(b)) for a, b in zip(levels[:-1], levels[1:])]
print(len(bands))
for a, b in bands:
    polys, offsets = gen.filled(a, b)
    area = 0.0
    # Each polygon is an outer ring and its holes; the rings turn opposite ways.
    for p, off in zip(polys, offsets):
        for r0, r1 in zip(off[:-1], off[1:]):
            px, py = p[r0:r1, 0], p[r0:r1, 1]
            area += 0.5 * (np.dot(px, np.roll(py, -1)) - np.dot(py, np.roll(px, -1)))
    print(repr(a), repr(b), "%.9g" % area)
