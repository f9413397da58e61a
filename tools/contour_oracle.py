#!/usr/bin/python3
"""Writes the contour oracle of the kit's contour tests: a known field on a grid, the
contour lines of contourpy at a few levels and the areas of its filled bands, all in
grid coordinates (i along x, j along y).

Run with Debian's python3 (python3-contourpy, python3-numpy):
    /usr/bin/python3 tools/contour_oracle.py > platform/gui/tests/data/contour_oracle.txt
"""
import contourpy
import numpy as np

nx, ny = 25, 19
i = np.arange(nx, dtype=np.float64)
j = np.arange(ny, dtype=np.float64)
x = i / (nx - 1) * 4.0
y = j / (ny - 1) * 3.0
X, Y = np.meshgrid(x, y)  # rows are j
z = (np.sin(1.3 * X) * np.cos(0.9 * Y) + 0.1 * X * Y).astype(np.float32)
levels = [-0.5, 0.0, 0.4, 0.8]

gen = contourpy.contour_generator(i, j, z.astype(np.float64), name="serial", corner_mask=False)
print(nx, ny)
print(" ".join(repr(float(v)) for v in z.ravel()))  # z[j][i]: i fastest
print(len(levels))
for lev in levels:
    lines = gen.lines(lev)
    print(repr(lev), len(lines))
    for line in lines:
        print(len(line), " ".join("%.9g %.9g" % (p[0], p[1]) for p in line))
# Filled bands: from below the first level, then between levels.
bands = [(-1e30, levels[0])] + list(zip(levels[:-1], levels[1:]))
print(len(bands))
for lo, hi in bands:
    polys, _ = gen.filled(lo, hi)
    area = 0.0
    for p in polys:
        px, py = p[:, 0], p[:, 1]
        area += 0.5 * (np.dot(px, np.roll(py, -1)) - np.dot(py, np.roll(px, -1)))
    print(repr(lo), repr(hi), "%.9g" % area)
