#!/usr/bin/python3
"""Expected values of the Bessel functions, the error function and the Debye functions
for the tests of library/math (scipy and mpmath). Writes library/math/tests/data/."""
import pathlib
import numpy as np
import mpmath as mp
from scipy import special

DATA = pathlib.Path(__file__).resolve().parents[2] / "library" / "math" / "tests" / "data"
DATA.mkdir(parents=True, exist_ok=True)

# Bessel: order, argument (exact in single precision), value.
xs = sorted(set([float(np.float32(v)) for v in
                 list(np.linspace(-20.0, 20.0, 81)) + [1e-6, 0.3, 2.5, 7.999, 8.0, 8.001, 12.3, -9.7, 35.0]]))
with open(DATA / "bessel_values.txt", "w") as f:
    f.write("# n x Jn(x), from scipy.special.jv\n")
    for n in (0, 1, 2, 3, 5, 8):
        for x in xs:
            f.write(f"{n} {x:.9g} {special.jv(n, x):.17g}\n")

# Error function.
exs = sorted(set([float(np.float32(v)) for v in
                  list(np.linspace(-6.0, 6.0, 121)) + [0.4999, 0.5, 0.5001, 3.999, 4.0, 4.001, 5.79, 5.8, 1e-4]]))
with open(DATA / "erf_values.txt", "w") as f:
    f.write("# x erf(x), from scipy.special.erf\n")
    for x in exs:
        f.write(f"{x:.9g} {special.erf(x):.17g}\n")

# Debye functions D_n(x) = n/x^n int_0^x t^n/(e^t-1) dt, by mpmath quadrature.
mp.mp.dps = 30


def debye(n, x):
    x = mp.mpf(x)
    if x == 0:
        return mp.mpf(1)
    # t = x u keeps the integrand well scaled for small x.
    return n * x * mp.quad(lambda u: u**n / mp.expm1(x * u), [0, 0.5, 1])


dxs = [0.0, 1e-9, 0.01, 0.1, 0.5, 1.0, 2.0, 3.0, 3.999, 4.0, 4.001, 5.0, 6.0, 8.0, 10.0, 20.0, 35.0, 36.0,
       50.0, 100.0, 500.0, 700.0, 710.0, 1000.0]
with open(DATA / "debye_values.txt", "w") as f:
    f.write("# n x D_n(x), from mpmath quadrature\n")
    for n in (1, 2, 3, 4):
        for x in dxs:
            f.write(f"{n} {x:.17g} {mp.nstr(debye(n, x), 20)}\n")
    # Higher orders inside 2 pi, for the series.
    for n in (5, 6, 10):
        for x in (0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0):
            f.write(f"{n} {x:.17g} {mp.nstr(debye(n, x), 20)}\n")
