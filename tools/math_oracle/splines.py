#!/usr/bin/python3
"""Expected values of interpolating cubic splines (scipy.interpolate.CubicSpline) with
natural ends, given end slopes and chord-slope ends, for the tests of library/math.

library/math/tests/data/spline_cases.txt, one case per block of lines:
  case n kind slope_first slope_last     kind 0 natural, 1 given slopes, 2 chord slopes
  x(1..n)
  y(1..n)
  lines "at value derivative", a line "-1e30 0 0",
  then the half-step centred differences at the n table points."""
import pathlib
import numpy as np
from scipy.interpolate import CubicSpline

DATA = pathlib.Path(__file__).resolve().parents[2] / "library" / "math" / "tests" / "data"
rng = np.random.default_rng(7)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


out = ["# see tools/math_oracle/splines.py"]
cases = []
x = f32(np.cumsum(rng.uniform(0.2, 1.0, 12)))
y = f32(np.sin(x) * 3.0 + 0.5 * x)
cases.append((x, y, 0, 0.0, 0.0))
cases.append((x, y, 1, 1.5, -2.0))
cases.append((x, y, 2, 0.0, 0.0))
x2 = f32(np.linspace(10.0, 20.0, 7))
y2 = f32(np.exp(-(x2 - 14.0) ** 2 / 4.0) * 100.0)
cases.append((x2, y2, 0, 0.0, 0.0))
cases.append((x2, y2, 2, 0.0, 0.0))
x3 = f32([0.0, 1.0, 3.0])
y3 = f32([1.0, -1.0, 2.0])
cases.append((x3, y3, 1, 0.0, 1.0))
for x, y, kind, s1, sn in cases:
    n = len(x)
    if kind == 0:
        bc = "natural"
    elif kind == 1:
        bc = ((1, s1), (1, sn))
    else:
        bc = ((1, (y[1] - y[0]) / (x[1] - x[0])), (1, (y[-1] - y[-2]) / (x[-1] - x[-2])))
    cs = CubicSpline(x, y, bc_type=bc)
    out.append(f"{n} {kind} {s1:.17g} {sn:.17g}")
    out.append(" ".join(f"{v:.17g}" for v in x))
    out.append(" ".join(f"{v:.17g}" for v in y))
    ats = f32(np.concatenate([np.linspace(x[0] - 0.3, x[-1] + 0.3, 25), x[1:-1]]))
    for at in ats:
        out.append(f"{at:.17g} {float(cs(at)):.17g} {float(cs(at, 1)):.17g}")
    out.append("-1e30 0 0")
    # Half-step centred differences at the table points, as the library's derivative forms them.
    d = []
    for i in range(n):
        step = x[i + 1] - x[i] if i < n - 1 else x[n - 1] - x[n - 2]
        d.append((float(cs(x[i] + step / 2)) - float(cs(x[i] - step / 2))) / step)
    out.append(" ".join(f"{v:.17g}" for v in d))
(DATA / "spline_cases.txt").write_text("\n".join(out) + "\n")
