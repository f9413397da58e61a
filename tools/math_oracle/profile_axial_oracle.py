#!/usr/bin/python3
"""Reference values of the axial-divergence profile by adaptive quadrature.

The profile is the pseudo-Voigt convoluted with the axial-divergence weight function
W(2phi) over [2phi_min, 2theta0], divided by the integral of W. The weight has an
inverse-square-root singularity at the peak, removed here by 2phi = 2theta0 -+ s^2,
and the integrals are done with scipy.integrate.quad (no Gauss-Legendre rule).
Also writes Gauss-Legendre nodes of a few orders from numpy for the table check.

Run with Debian's interpreter: /usr/bin/python3 tools/math_oracle/profile_axial_oracle.py
"""
import math
import os
import sys

import numpy as np
from scipy import integrate

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "math", "profiles", "tests", "data")


def f32(x):
    return float(np.float32(x))


def pseudo_voigt(delta, eta, H):
    g = 0.0
    if abs(delta) / H <= 6.0:
        g = 2.0 * math.sqrt(math.log(2.0) / math.pi) / H * math.exp(-(2.0 * math.sqrt(math.log(2.0)) * delta / H) ** 2)
    lz = (2.0 / math.pi) * H / (4.0 * delta * delta + H * H)
    return (1.0 - eta) * g + eta * lz


class Weight:
    def __init__(self, tt0, J, K):
        self.tt0 = tt0
        self.J, self.K, self.E = J, K, J + K
        r0 = math.radians(tt0)
        self.c0 = math.cos(r0)
        cm = self.c0 * math.sqrt(1.0 + self.E ** 2)
        self.phimin = math.degrees(math.acos(cm)) if abs(cm) <= 1 else (0.0 if cm > 0 else 180.0)
        ci = self.c0 * math.sqrt(1.0 + (J - K) ** 2)
        if abs(J - K) >= 1e-5 and abs(J) > 1e-6 and abs(K) > 1e-6 and abs(ci) <= 1 and abs(self.c0) < abs(ci):
            self.phiinfl = math.degrees(math.acos(ci))
        else:
            self.phiinfl = tt0
        self.sign = -1.0 if tt0 < 90.0 else 1.0  # 2phi = tt0 + sign * s^2

    def W(self, d):
        """Weight at 2phi = 2theta0 + sign*d; d is passed apart so that no digits are
        lost near the peak."""
        tphi = self.tt0 + self.sign * d
        c = math.cos(math.radians(tphi))
        # c^2/c0^2 - 1 = (c - c0)(c + c0)/c0^2 with c - c0 from the half-angle product
        a_plus_b = math.radians(tphi) + math.radians(self.tt0)
        diff = -2.0 * math.sin(0.5 * a_plus_b) * math.sin(0.5 * math.radians(self.sign * d))
        h2 = diff * (c + self.c0) / (self.c0 * self.c0)
        if h2 <= 0.0:
            return 0.0
        h = math.sqrt(h2)
        if abs(tphi - self.phimin) > abs(self.phiinfl - self.phimin):
            return 2.0 * min(self.J, self.K) / (h * abs(c))
        return (self.E - h) / (h * abs(c))

    def integrate(self, func, cut_angles=()):
        smax = math.sqrt(abs(self.tt0 - self.phimin))
        cuts = [math.sqrt(abs(self.tt0 - self.phiinfl))]
        for a in cut_angles:
            d = (a - self.tt0) * self.sign
            if d > 0:
                cuts.append(math.sqrt(d))
        cuts = sorted(c for c in set(cuts) if 0.0 < c < smax)
        edges = [0.0] + cuts + [smax]
        total = 0.0
        for a, b in zip(edges[:-1], edges[1:]):
            v, _ = integrate.quad(lambda s: func(s * s) * 2.0 * s, a, b,
                                  epsabs=0.0, epsrel=1e-11, limit=500)
            total += v
        return total


def profile(tt0, J, K, x, eta, H):
    w = Weight(tt0, J, K)
    den = w.integrate(w.W)
    num = w.integrate(lambda d: w.W(d) * pseudo_voigt(x - (tt0 + w.sign * d), eta, H),
                      cut_angles=(x - 6 * H, x + 6 * H, x))
    return num / den, w


def write_profiles():
    rows = []
    # 2theta0, S_L, D_L, H, eta; D_L = 0 takes the halves of S_L as the pair.
    cases = [(10.0, 0.02, 0.015, 0.08, 0.3), (30.0, 0.03, 0.005, 0.12, 0.5), (60.0, 0.02, 0.015, 0.1, 0.2),
             (45.0, 0.016, 0.0, 0.06, 0.4), (120.0, 0.03, 0.02, 0.15, 0.3), (150.0, 0.025, 0.01, 0.2, 0.6),
             (5.0, 0.01, 0.02, 0.05, 0.1)]
    for tt0, S, D, H, eta in cases:
        tt0, S, D, H, eta = map(f32, (tt0, S, D, H, eta))
        if D < 1e-6:
            J, K = (S - D) / 2.0, (S + D) / 2.0
        else:
            J, K = S, D
        for m in (-10.0, -5.0, -3.0, -2.0, -1.0, -0.5, -0.2, 0.0, 0.3, 0.8, 2.0, 5.0):
            x = f32(tt0 + m * H)
            v, w = profile(tt0, J, K, x, eta, H)
            rows.append((x, tt0, eta, H, S, D, v, w.phimin))
    with open(os.path.join(OUT, "profile_axial.txt"), "w") as fh:
        fh.write("# x 2theta0 eta H S_L D_L profile 2phi_min\n")
        for r in rows:
            fh.write(" ".join(f"{v:.17g}" for v in r) + "\n")


def pair(S, D, halves):
    return ((S - D) / 2.0, (S + D) / 2.0) if halves else (S, D)


def normalisation(tt0, J, K):
    """Integral of W over 2phi in radians, divided by 2K."""
    w = Weight(tt0, J, K)
    return w.integrate(w.W) * math.pi / 180.0 / (2.0 * K)


def write_derivatives():
    """S_L and D_L derivatives of the exact profile by central differences, and the
    normalisation with its J and K derivatives."""
    cases = [(10.0, 0.02, 0.015, 0.08, 0.3, False), (30.0, 0.03, 0.005, 0.12, 0.5, False),
             (60.0, 0.02, 0.015, 0.1, 0.2, False), (45.0, 0.016, 0.0, 0.06, 0.4, True),
             (20.0, 0.03, 0.01, 0.1, 0.3, True), (120.0, 0.03, 0.02, 0.15, 0.3, False),
             (5.0, 0.01, 0.02, 0.05, 0.1, False)]
    rows, norms = [], []
    for tt0, S, D, H, eta, halves in cases:
        tt0, S, D, H, eta = map(f32, (tt0, S, D, H, eta))
        hS, hD = 1e-4 * S, 1e-4 * max(S, D)
        for m in (-3.0, -1.5, -0.8, -0.3, 0.0, 0.25, 0.6, 1.2):
            x = f32(tt0 + m * H)
            val = lambda s_, d_: profile(tt0, *pair(s_, d_, halves), x, eta, H)[0]
            dS = (val(S + hS, D) - val(S - hS, D)) / (2.0 * hS)
            dD = (val(S, D + hD) - val(S, D - hD)) / (2.0 * hD)
            rows.append((x, tt0, eta, H, S, D, 1 if halves else 0, dS, dD))
        J, K = pair(S, D, halves)
        h = 1e-6
        L = normalisation(tt0, J, K)
        LJ = (normalisation(tt0, J + h, K) - normalisation(tt0, J - h, K)) / (2 * h)
        LK = (normalisation(tt0, J, K + h) - normalisation(tt0, J, K - h)) / (2 * h)
        norms.append((tt0, S, D, 1 if halves else 0, L, LJ, LK))
    # Near 90 degrees, and a narrow asymmetry at 60 degrees: no normalisation rows.
    extra = []
    for tt0, S, D, H, eta, halves in [(89.5, 0.02, 0.01, 0.1, 0.3, False), (60.0, 0.004, 0.002, 0.1, 0.3, False)]:
        tt0, S, D, H, eta = map(f32, (tt0, S, D, H, eta))
        hS, hD = 1e-4 * S, 1e-4 * max(S, D)
        for m in (-1.0, -0.4, 0.0, 0.4, 1.0):
            x = f32(tt0 + m * H)
            val = lambda s_, d_: profile(tt0, *pair(s_, d_, halves), x, eta, H)[0]
            dS = (val(S + hS, D) - val(S - hS, D)) / (2.0 * hS)
            dD = (val(S, D + hD) - val(S, D - hD)) / (2.0 * hD)
            extra.append((x, tt0, eta, H, S, D, 1 if halves else 0, dS, dD))
    with open(os.path.join(OUT, "profile_axial_derivs.txt"), "w") as fh:
        fh.write("# x 2theta0 eta H S_L D_L pair_mode dprofile/dS_L dprofile/dD_L\n")
        for r in rows:
            fh.write(" ".join(f"{v:.17g}" for v in r) + "\n")
        fh.write("# near 90 degrees and with a narrow asymmetry at 60 degrees (exact convolution, central differences)\n")
        for r in extra:
            fh.write(" ".join(f"{v:.17g}" for v in r) + "\n")
    with open(os.path.join(OUT, "profile_axial_norm.txt"), "w") as fh:
        fh.write("# 2theta0 S_L D_L pair_mode L dL/dJ dL/dK\n")
        for r in norms:
            fh.write(" ".join(f"{v:.17g}" for v in r) + "\n")


def write_nodes():
    with open(os.path.join(OUT, "profile_gauss_legendre.txt"), "w") as fh:
        fh.write("# n  then n/2 lines: positive abscissa (ascending) and weight [numpy leggauss]\n")
        for n in (6, 10, 40, 150, 1000):
            x, w = np.polynomial.legendre.leggauss(n)
            fh.write(f"{n}\n")
            for xi, wi in zip(x[n // 2:], w[n // 2:]):
                fh.write(f"{xi:.17g} {wi:.17g}\n")


# The peak (111) of the engine's point-derivative test (engine/profiles/tests/
# point_derivatives_test.cpp, base_model with AsyLim 60): profile code, z = (x - x0)/H,
# x, the shifted position, eta and H as the engine forms them (single precision), S_L, D_L.
ENGINE_PEAKS = [
    (7, -2.3, 38.5205307, 38.9881554, 0.254588187, 0.194871366),
    (7, -0.9, 38.7933502, 38.9881554, 0.254588187, 0.194871366),
    (7, -0.25, 38.9200172, 38.9881554, 0.254588187, 0.194871366),
    (7, 0.1, 38.9882202, 38.9881554, 0.254588187, 0.194871366),
    (7, 0.45, 39.056427, 38.9881554, 0.254588187, 0.194871366),
    (7, 1.2, 39.2025795, 38.9881554, 0.254588187, 0.194871366),
    (7, 2.8, 39.5143738, 38.9881554, 0.254588187, 0.194871366),
    (12, -2.3, 38.5691605, 38.9881554, 0.473247796, 0.173728064),
    (12, -0.9, 38.8123779, 38.9881554, 0.473247796, 0.173728064),
    (12, -0.25, 38.9253044, 38.9881554, 0.473247796, 0.173728064),
    (12, 0.1, 38.9861069, 38.9881554, 0.473247796, 0.173728064),
    (12, 0.45, 39.0469131, 38.9881554, 0.473247796, 0.173728064),
    (12, 1.2, 39.1772079, 38.9881554, 0.473247796, 0.173728064),
    (12, 2.8, 39.4551735, 38.9881554, 0.473247796, 0.173728064),
]


def write_engine_point_slopes():
    """Exact profile and S_L, D_L slopes (central differences of the adaptive
    convolution) at the engine test's points, as rows of a C++ initialiser."""
    S, D = f32(0.02), f32(0.012)
    out = os.path.join(HERE, "..", "..", "engine", "profiles", "tests", "axial_point_slopes.inc")
    with open(out, "w") as fh:
        fh.write("// Generated by tools/math_oracle/profile_axial_oracle.py engine: npr, z, x, position, eta,\n"
                 "// H, exact profile, d/dS_L, d/dD_L (S_L 0.02, D_L 0.012).\n")
        for npr, z, x, pos, eta, H in ENGINE_PEAKS:
            x, pos, eta, H = map(f32, (x, pos, eta, H))
            hS, hD = 1e-4 * S, 1e-4 * S
            val = lambda s_, d_: profile(pos, s_, d_, x, eta, H)[0]
            dS = (val(S + hS, D) - val(S - hS, D)) / (2.0 * hS)
            dD = (val(S, D + hD) - val(S, D - hD)) / (2.0 * hD)
            fh.write(f"{{{npr}, {z}f, {x:.9g}, {pos:.9g}, {eta:.9g}, {H:.9g}, {val(S, D):.9g}, {dS:.9g}, {dD:.9g}}},\n")


if __name__ == "__main__":
    if sys.argv[1:] == ["engine"]:
        write_engine_point_slopes()
        sys.exit(0)
    os.makedirs(OUT, exist_ok=True)
    write_profiles()
    write_derivatives()
    write_nodes()
