#!/usr/bin/python3
"""Writes the oracle of Zentrel's pattern-series grid and contour map: a series of six
patterns on one unevenly stepped x axis, the grid of patterns 2 to 5 between two limits
(numpy.interp onto the common x, linear and logarithmic), and the contour lines of
contourpy at the ten line levels of the map, in data units (x, temperature).

Run with Debian's python3 (python3-numpy, python3-contourpy):
    /usr/bin/python3 tools/zentrel_series_oracle.py > programs/zentrel/series/tests/data/series_oracle.txt
"""
import contourpy
import numpy as np

f32 = np.float32
npat, npts = 6, 200
k = np.arange(npts, dtype=np.float64)
x = (10.0 + 0.05 * k + 0.0002 * k * k).astype(f32)  # uneven steps
temps = np.array([100, 110, 125, 130, 150, 170], dtype=f32)
ys = []
for p in range(npat):
    t = float(temps[p])
    centre = 14.0 + 0.04 * (t - 100.0)  # a peak that moves with temperature
    xx = x.astype(np.float64)
    y = 40.0 * np.exp(-0.5 * ((xx - centre) / 0.35) ** 2) + 15.0 * np.exp(-0.5 * ((xx - 20.5) / 0.6) ** 2) \
        + 3.0 * np.sin(0.7 * xx + 0.3 * p) + 1.5
    ys.append(y.astype(f32))  # some values below 1 and below 0 for the logarithm

xmin, xmax = x[20], x[180]  # limits on grid points: both left out
first, last = 2, 5
sel = (x > xmin) & (x < xmax)
gx = x[sel]
gy = temps[first - 1:last]
z = np.array([np.interp(gx.astype(np.float64), x.astype(np.float64), ys[p].astype(np.float64))
              for p in range(first - 1, last)]).astype(f32)  # z[j][i]
zlog = np.log(np.maximum(z, f32(1.0))).astype(f32)


def row(values):
    return " ".join("%.9g" % float(v) for v in values)


print(npat, npts)
print(row(x))
for p in range(npat):
    print("%.9g" % float(temps[p]), row(ys[p]))
print("%.9g %.9g %d %d" % (float(xmin), float(xmax), first, last))
print(len(gx), len(gy))
print(row(gx))
print(row(gy))
print(row(z.ravel()))
print(row(zlog.ravel()))

zmin, zmax = float(z.min()), float(z.max())
nlev = 10
levels = [zmin + (zmax - zmin) * n / (nlev + 1) for n in range(1, nlev + 1)]
gen = contourpy.contour_generator(gx.astype(np.float64), gy.astype(np.float64), z.astype(np.float64),
                                  name="serial", corner_mask=False)
print(nlev)
for lev in levels:
    lines = gen.lines(lev)
    print("%.17g" % lev, len(lines))
    for line in lines:
        print(len(line), " ".join("%.9g %.9g" % (q[0], q[1]) for q in line))
