#!/usr/bin/python3
"""Expected values of the log-gamma function and of binomial probabilities for the
tests of the integer-valued samplers (scipy). Writes library/math/tests/data/.
Run with Debian's interpreter: /usr/bin/python3 tools/math_oracle/log_gamma.py"""
import pathlib

import numpy as np
from scipy import special, stats

DATA = pathlib.Path(__file__).resolve().parents[2] / "library" / "math" / "tests" / "data"
DATA.mkdir(parents=True, exist_ok=True)

# Positive arguments on both sides of the shift to 10, and negative non-integers
# where Gamma is positive (the reflection branch).
xs = [1e-6, 1e-3, 0.01, 0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.5, 7.0, 9.5, 9.999, 10.0,
      10.001, 10.5, 11.0, 15.5, 20.0, 33.3, 50.0, 100.0, 171.0, 250.5, 1000.0, 12345.678, 1e5, 1e7,
      -1.5, -1.1, -1.9, -3.2, -3.5, -3.9, -5.25, -7.75]
with open(DATA / "log_gamma_values.txt", "w") as f:
    f.write("# x ln|Gamma(x)|, from scipy.special.gammaln\n")
    for x in xs:
        assert special.gamma(x) > 0 or x > 170
        f.write(f"{x:.17g} {special.gammaln(x):.17g}\n")

# Binomial probabilities; p is given as a single-precision value.
cases = [(4, 0.5, 2), (10, 0.3, 3), (10, 0.3, 0), (10, 0.3, 10), (20, 0.05, 1), (50, 0.5, 25),
         (100, 0.37, 37), (100, 0.37, 10), (333, 0.9, 300), (1000, 0.01, 10), (7, 0.999, 7), (12, 0.25, 6)]
with open(DATA / "binomial_probabilities.txt", "w") as f:
    f.write("# n p(single) r pmf, from scipy.stats.binom\n")
    for n, p, r in cases:
        p32 = float(np.float32(p))
        f.write(f"{n} {p32:.9g} {r} {stats.binom.pmf(r, n, p32):.17g}\n")
