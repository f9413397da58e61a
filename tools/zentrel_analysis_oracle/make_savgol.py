#!/usr/bin/python3
"""Five-point smoothing reference: scipy.signal.savgol_filter(y, 5, 2) of a noisy pattern.

Writes programs/zentrel/analysis/tests/data/savgol5.txt: rows x y smoothed, y in float32
(as the pattern holds it). Only the points with two neighbours on each side are the
five-point filter (savgol_filter's end points come from a polynomial fit instead).
Run with Debian's /usr/bin/python3 (numpy, scipy).
"""
import os
import numpy as np
from scipy.signal import savgol_filter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "zentrel", "analysis", "tests", "data", "savgol5.txt")

rng = np.random.default_rng(5)
x = np.arange(10.0, 30.0, 0.05)
y = 100.0 + 800.0 * np.exp(-0.5 * ((x - 20.0) / 0.3) ** 2) + rng.normal(0.0, 12.0, x.size)
y = y.astype(np.float32)
s = savgol_filter(y.astype(np.float64), 5, 2)
with open(OUT, "w") as f:
    f.write("# x y savgol_filter(y, 5, 2)\n")
    for a, b, c in zip(x, y, s):
        f.write("%.2f %.9g %.12g\n" % (a, b, c))
