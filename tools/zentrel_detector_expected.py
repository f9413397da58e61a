#!/usr/bin/python3
"""Expected (h,k,l) of detector pixels for the tests of Zentrel's detector viewer.

A flat area detector (type 2) of 32 x 32 pixels of 2 mm at 488 mm, an omega scan of
20 frames, and a UB matrix built so that one pixel of one frame sees the reflection
(1, 2, 3) exactly. Every (h,k,l) is the inverse UB times the scattering vector of the
pixel, computed here with numpy from the diffractometer geometry (gamma, nu of the
pixel; omega, chi, phi of the sample). Pixels count from 0 on the detector; the tests
name them by map column and row from 1.

The reciprocal-space grid of the numor's counts (its extent, steps, cells, largest cell and
sums of the cell values), the frame angles and the rows of the UB matrix as the viewer
lists them are computed here too.

Run with Debian's python3; writes programs/zentrel/detector/tests/detector_expected.h.
"""
import os
import numpy as np

NC = NR = 32
DIST, PW, PH = 488.0, 2.0, 2.0
WAVE = np.float32(1.18)
GAMMA, CHI, PHI, PSI = 40.0, 20.0, 10.0, 0.0
OMEGA0, DOMEGA, NFRAMES = 10.0, 0.2, 20
SPOT = (12, 19, 11)  # map column, map row, frame
HKL = np.array([1.0, 2.0, 3.0])


def rot_z_t(v, a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]])


def rot_y_t(v, a):
    c, s = np.cos(np.radians(a)), np.sin(np.radians(a))
    return np.array([c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]])


def omega_of(frame):
    # Frame angles are written in thousandths of a degree, as whole numbers.
    return float(np.float32(round((OMEGA0 + (frame - 1) * DOMEGA) * 1000.0)) * np.float32(0.001))


def z1(column, row, frame):
    c, r = column - 1, row - 1
    xc, zc = 0.5 * (NC - 1), 0.5 * (NR - 1)
    x, y, z = (xc - c) * PW, DIST, (r - zc) * PH
    gp = np.degrees(np.arctan2(x, y))
    nu = np.degrees(np.arctan2(z, np.hypot(x, y)))
    g = np.radians(GAMMA + gp)
    n = np.radians(nu)
    lab = np.array([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1.0, np.sin(n)]) / float(WAVE)
    return rot_z_t(rot_y_t(rot_z_t(lab, omega_of(frame)), CHI), PHI)


def rotation_between(a, b):
    a, b = a / np.linalg.norm(a), b / np.linalg.norm(b)
    v, c = np.cross(a, b), np.dot(a, b)
    k = np.array([[0, -v[2], v[1]], [v[2], 0, -v[0]], [-v[1], v[0], 0]])
    return np.eye(3) + k + k @ k / (1.0 + c)


target = z1(*SPOT)
b0 = np.diag([1 / 5.0, 1 / 6.0, 1 / 7.0])
v = b0 @ HKL
ub = np.linalg.norm(target) / np.linalg.norm(v) * rotation_between(v, target) @ b0
ub = ub.astype(np.float32).astype(np.float64)  # as the numor file holds it
ubi = np.linalg.inv(ub)

def nearest(x):
    # Halves away from zero, as the viewer rounds.
    return int(np.sign(x) * np.floor(abs(x) + 0.5))


def counts_of(column, row, frame):
    dc, dr, df = column - SPOT[0], row - SPOT[1], frame - SPOT[2]
    if max(abs(dc), abs(dr), abs(df)) > 1:
        return 2.0
    return 5000.0 if dc == dr == df == 0 else 1000.0


# The reciprocal-space grid of the numor: every pixel of every frame resampled onto cells
# of (h,k,l), the steps those between the centre pixel and its neighbours, scaled so that
# there are about as many cells as pixels; empty inner cells take the mean of their faces.
hkl = np.zeros((NFRAMES, NR, NC, 3))
for f in range(1, NFRAMES + 1):
    for r in range(1, NR + 1):
        for c in range(1, NC + 1):
            hkl[f - 1, r - 1, c - 1] = ubi @ z1(c, r, f)
corners = hkl[[0, -1]][:, [0, -1]][:, :, [0, -1]].reshape(-1, 3)
gmin = np.minimum(HKL, corners.min(axis=0))
gmax = np.maximum(HKL, corners.max(axis=0))
centre = (NC // 2, NR // 2, NFRAMES // 2)  # column, row, frame
h0 = hkl[centre[2] - 1, centre[1] - 1, centre[0] - 1]
steps = [hkl[centre[2] - 1, centre[1] - 1, centre[0]], hkl[centre[2] - 1, centre[1], centre[0] - 1],
         hkl[centre[2], centre[1] - 1, centre[0] - 1]]
step = np.max([np.abs(s - h0) for s in steps], axis=0)
grange = gmax - gmin
initial = [nearest(x) for x in grange / step]
fscale = (np.prod(initial) / float(NFRAMES * NR * NC)) ** (1.0 / 3.0)
step = step * fscale
ndiv = [nearest(x) for x in grange / step]
values = np.zeros(ndiv)
hits = np.zeros(ndiv)
# Cells that a pixel within 1e-3 of a cell boundary may fall into in single precision, and
# their neighbours (the hole filling reads them): the tests leave them out of the sums.
unsure = set()
for f in range(NFRAMES):
    for r in range(NR):
        for c in range(NC):
            q = (hkl[f, r, c] - gmin) / step
            idx = [nearest(x) for x in q]
            for a in range(3):
                if abs(abs(q[a] - np.floor(q[a])) - 0.5) < 1e-3:
                    for d in (-1, 0, 1):
                        cell = list(idx)
                        cell[a] += d
                        unsure.add(tuple(cell))
            if any(i < 0 or i >= n for i, n in zip(idx, ndiv)):
                continue
            hits[tuple(idx)] += 1
            values[tuple(idx)] += np.trunc(counts_of(c + 1, r + 1, f + 1))
values = np.where(hits > 0, values / np.maximum(hits, 1), 0.0)
filled = values.copy()
for i in range(1, ndiv[0] - 1):
    for j in range(1, ndiv[1] - 1):
        for k in range(1, ndiv[2] - 1):
            if values[i, j, k] < 0.001:
                filled[i, j, k] = (values[i - 1, j, k] + values[i + 1, j, k] + values[i, j - 1, k] + values[i, j + 1, k]
                                   + values[i, j, k - 1] + values[i, j, k + 1]) / 6.0
unsure = {(c[0] + d[0], c[1] + d[1], c[2] + d[2]) for c in unsure
          for d in [(0, 0, 0), (1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]}
unsure = sorted(c for c in unsure if all(0 <= c[a] < ndiv[a] for a in range(3)))
sure = np.ones(ndiv, dtype=bool)
for c in unsure:
    sure[c] = False
index = np.indices(ndiv) + 1
sums = [float(np.sum(filled * sure))] + [float(np.sum(filled * sure * index[a])) for a in range(3)]
top = np.unravel_index(np.argmax(filled), filled.shape)
# The step in inverse angstrom: times the length of a*, b* or c* (the columns of UB).
step_a = step / fscale * np.linalg.norm(ub, axis=0)

cases = [SPOT, (1, 1, 1), (32, 32, 20), (1, 32, 5), (32, 1, 16), (16, 16, 10), (7, 25, 3), (29, 4, 18)]
lines = [
    "#pragma once",
    "// Generated by tools/zentrel_detector_expected.py (numpy): do not edit.",
    "namespace detector_expected {",
    f"constexpr int columns = {NC}, rows = {NR}, frames = {NFRAMES};",
    f"constexpr float distance = {DIST}f, pixel_width = {PW}f, pixel_height = {PH}f, wavelength = {float(WAVE)!r}f;",
    f"constexpr float gamma = {GAMMA}f, chi = {CHI}f, phi = {PHI}f, omega0 = {OMEGA0}f, domega = {DOMEGA}f;",
    f"constexpr int spot_column = {SPOT[0]}, spot_row = {SPOT[1]}, spot_frame = {SPOT[2]};",
    "constexpr double spot_hkl[3] = {%r, %r, %r};" % tuple(HKL),
    "constexpr float ub[3][3] = {"
    + ", ".join("{" + ", ".join("%.9ef" % x for x in row) + "}" for row in ub)
    + "};",
    "struct Pixel_Case { int column, row, frame; double h, k, l; };",
    "constexpr Pixel_Case pixel_cases[] = {",
]
for c in cases:
    h = ubi @ z1(*c)
    lines.append("    {%d, %d, %d, %.10f, %.10f, %.10f}," % (c[0], c[1], c[2], h[0], h[1], h[2]))
lines += ["};"]


def vec(name, v, fmt="%.9e"):
    return "constexpr double %s[3] = {%s};" % (name, ", ".join(fmt % x for x in v))


lines += [
    "// The reciprocal-space grid of the spot numor (cells from 1).",
    vec("grid_min", gmin), vec("grid_max", gmax), vec("grid_initial_step", step / fscale), vec("grid_step", step),
    vec("grid_step_inverse_angstrom", step_a),
    "constexpr int grid_initial[3] = {%d, %d, %d};" % tuple(initial),
    "constexpr int grid_cells[3] = {%d, %d, %d};" % tuple(ndiv),
    "constexpr int grid_top[3] = {%d, %d, %d};" % tuple(int(t) + 1 for t in top),
    "constexpr double grid_top_value = %.6f;" % filled[top],
    "// Sums over the cells not listed in grid_unsure: of the values, and of the values times h, k, l index.",
    "constexpr double grid_sums[4] = {%s};" % ", ".join("%.6f" % x for x in sums),
    "constexpr int grid_unsure[][3] = {" + ", ".join("{%d, %d, %d}" % tuple(a + 1 for a in c) for c in unsure) + "};",
    "// Frame angles (gamma, omega, chi, phi as 4F12.4) of frames 1, 11 and 20, and the UB rows (3F10.6).",
    "struct Angles_Case { int frame; const char* text; };",
    "constexpr Angles_Case angles_cases[] = {"
    + ", ".join('{%d, "%s"}' % (f, "".join("%12.4f" % a for a in (GAMMA, omega_of(f), CHI, PHI))) for f in (1, 11, 20))
    + "};",
    'constexpr const char* ub_rows[3] = {' + ", ".join('"%s"' % "".join("%10.6f" % x for x in row) for row in ub) + "};",
]
lines += ["}  // namespace detector_expected", ""]
out = os.path.join(os.path.dirname(__file__), "..", "programs", "zentrel", "detector", "tests", "detector_expected.h")
with open(out, "w") as f:
    f.write("\n".join(lines))
