#!/usr/bin/python3
"""Coefficients of S(b) = b (s0 + s1 b^2 + ... + s4 b^8) ~ sin(2 pi b) on [-1/4, 1/4],
the polynomial of the structure-factor kernels (Cycle_Sine_Coef).

Each coefficient in turn is fitted toward the minimax error (Lawson's iteratively
reweighted least squares on Chebyshev nodes, against mpmath values), rounded to single
precision and held, so that the later ones absorb the rounding of the earlier ones.
Prints the coefficients as C++ hexadecimal floats and the largest error of the rounded
polynomial in exact arithmetic (about 8e-9)."""
import numpy as np
from mpmath import mp, mpf, pi, sin

mp.dps = 40
N = 3000
x = np.abs(np.cos(np.pi * (np.arange(N) + 0.5) / N) * 0.25)
y = np.array([float(sin(2 * pi * mpf(float(b)))) for b in x])
cols = [x ** (2 * k + 1) for k in range(5)]


def fit_rest(fixed):
    r = y - sum(f * c for f, c in zip(fixed, cols))
    a = np.array(cols[len(fixed):]).T
    w = np.ones(N) / N
    for _ in range(60):
        sw = np.sqrt(w)
        c, *_ = np.linalg.lstsq(a * sw[:, None], r * sw, rcond=None)
        e = np.abs(a @ c - r)
        w = w * e + 1e-300
        w /= w.sum()
    return c


fixed = []
for _ in cols:
    fixed.append(float(np.float32(fit_rest(fixed)[0])))
err = np.max(np.abs(sum(f * c for f, c in zip(fixed, cols)) - y))
print(", ".join(float(np.float32(v)).hex().replace("0000000p", "p") + "f" for v in fixed))
print("max error %.3g" % err)
