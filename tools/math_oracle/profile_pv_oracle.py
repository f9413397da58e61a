#!/usr/bin/python3
"""Reference values of the normalised powder peak shapes.

Writes, under library/math/profiles/tests/data/:
  profile_pv_values.txt  shape code, x, parameters (4 columns, unused ones 0) and
                         the value in double precision. Gaussian, Lorentzian,
                         hat and exponential come from scipy.stats densities, the
                         pseudo-Voigt shapes from mixtures of those densities; the
                         split pseudo-Voigt is normalised by quadrature; the
                         Ikeda-Carpenter shape is written in its moderator form.
  profile_pv_voigt.txt   HG, HL, x, the Voigt profile (scipy.special.voigt_profile)
                         and the full width at half maximum of that Voigt
                         (root of voigt = max/2), for checking the
                         Thompson-Cox-Hastings approximation.
Run with Debian's interpreter: /usr/bin/python3 tools/math_oracle/profile_pv_oracle.py
"""
import math
import os

import numpy as np
from scipy import integrate, optimize, special, stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "math", "profiles", "tests", "data")

LN2 = math.log(2.0)


def f32(x):
    return float(np.float32(x))


def gauss(x, H):
    return stats.norm.pdf(x, scale=H / (2.0 * math.sqrt(2.0 * LN2)))


def lorentz(x, H):
    return stats.cauchy.pdf(x, scale=H / 2.0)


def tch_width(HG, HL):
    P = (HG**5 + 2.69269 * HG**4 * HL + 2.42843 * HG**3 * HL**2 + 4.47163 * HG**2 * HL**3
         + 0.07842 * HG * HL**4 + HL**5)
    H = abs(P) ** 0.2
    q = HL / H
    eta = max(1.36603 * q - 0.47719 * q * q + 0.11116 * q**3, 1.0e-6)
    return H, eta


def split_unnormalised(x, H1, H2, e1, e2):
    H, e = (H1, e1) if x < 0.0 else (H2, e2)
    return (1.0 - e) * math.exp(-4.0 * LN2 * x * x / (H * H)) + e / (1.0 + 4.0 * x * x / (H * H))


def split_norm(H1, H2, e1, e2):
    f = lambda x: split_unnormalised(x, H1, H2, e1, e2)
    a, _ = integrate.quad(f, -np.inf, 0.0, epsabs=0.0, epsrel=1e-13, limit=500)
    b, _ = integrate.quad(f, 0.0, np.inf, epsabs=0.0, epsrel=1e-13, limit=500)
    return a + b


def ikeda_carpenter(t, a, b, R):
    if t < 0.0:
        return 0.0
    d = a - b
    return 0.5 * a * ((1.0 - R) * (a * t) ** 2 * math.exp(-a * t)
                      + 2.0 * R * a * a * b / d**3
                      * (math.exp(-b * t) - math.exp(-a * t) * (1.0 + d * t + 0.5 * (d * t) ** 2)))


def rows():
    out = []
    for H in (0.05, 0.7, 2.5):
        for r in (0.0, 0.13, -0.4, 0.5, 1.1, -2.7, 6.0):
            x = f32(r * H)
            h = f32(H)
            out.append(("GAU", x, (h,), gauss(x, h)))
            out.append(("LOR", x, (h,), lorentz(x, h)))
            if abs(abs(r) - 0.5) > 1e-9:
                out.append(("HAT", x, (h,), stats.uniform.pdf(x, loc=-h / 2.0, scale=h)))
            for eta in (0.0, 0.3, 0.85, 1.0):
                e = f32(eta)
                out.append(("PV", x, (h, e), (1.0 - e) * gauss(x, h) + e * lorentz(x, h)))
    for lam in (0.3, 4.0):
        for x in (0.0, 0.2, 1.5, 7.0):
            l = f32(lam)
            out.append(("EXP", f32(x), (l,), stats.expon.pdf(f32(x), scale=1.0 / l)))
    for a, b in ((0.5, 0.05), (2.0, 1.3)):
        a, b = f32(a), f32(b)
        n = 0.5 * a * b / (a + b)
        for x in (-9.0, -1.0, 0.0, 0.4, 3.0, 25.0):
            x = f32(x)
            out.append(("B2B", x, (a, b), n * (math.exp(a * x) if x < 0.0 else math.exp(-b * x))))
    for a, b, R in ((0.9, 0.08, 0.3), (2.5, 0.6, 0.7), (1.2, 0.2, 0.0)):
        a, b, R = f32(a), f32(b), f32(R)
        for x in (-1.0, 0.0, 0.3, 1.7, 4.0, 12.0):
            x = f32(x)
            out.append(("IKC", x, (a, b, R), ikeda_carpenter(x, a, b, R)))
    for p in ((0.8, 1.6, 0.2, 0.6), (2.0, 0.5, 0.9, 0.1), (1.0, 1.0, 0.5, 0.5)):
        p = tuple(f32(v) for v in p)
        norm = split_norm(*p)
        for x in (-3.0, -0.7, -0.1, 0.0, 0.25, 0.9, 4.0):
            x = f32(x)
            out.append(("SPV", x, p, split_unnormalised(x, *p) / norm))
    for HG, HL in ((0.3, 0.0), (0.0, 0.4), (0.2, 0.1), (0.15, 0.35), (1.3, 1.3)):
        HG, HL = f32(HG), f32(HL)
        H, eta = tch_width(HG, HL)
        for r in (0.0, 0.2, -0.6, 1.4, -4.0):
            x = f32(r * H)
            out.append(("TCH", x, (HG, HL), (1.0 - eta) * gauss(x, H) + eta * lorentz(x, H)))
    return out


def voigt_fwhm(sigma, gamma):
    peak = special.voigt_profile(0.0, sigma, gamma)
    hi = 10.0 * (sigma + gamma) + 1.0
    half = optimize.brentq(lambda x: special.voigt_profile(x, sigma, gamma) - 0.5 * peak, 0.0, hi,
                           xtol=1e-15, rtol=1e-15)
    return 2.0 * half


def main():
    with open(os.path.join(OUT, "profile_pv_values.txt"), "w") as f:
        f.write("# shape x p1 p2 p3 p4 value\n")
        for code, x, p, v in rows():
            q = list(p) + [0.0] * (4 - len(p))
            f.write("%s %.17g %.17g %.17g %.17g %.17g %.17g\n" % (code, x, *q, v))
    with open(os.path.join(OUT, "profile_pv_voigt.txt"), "w") as f:
        f.write("# HG HL x voigt voigt_fwhm (Gaussian sigma = HG/(2 sqrt(2 ln 2)), Lorentzian gamma = HL/2)\n")
        for HG, HL in ((0.3, 0.02), (0.2, 0.1), (0.15, 0.15), (0.1, 0.3), (0.02, 0.5), (1.0, 2.0)):
            HG, HL = f32(HG), f32(HL)
            sigma = HG / (2.0 * math.sqrt(2.0 * LN2))
            gamma = HL / 2.0
            w = voigt_fwhm(sigma, gamma)
            for r in (0.0, 0.25, 0.5, -0.8, 1.5, 3.0):
                x = f32(r * w)
                f.write("%.17g %.17g %.17g %.17g %.17g\n"
                        % (HG, HL, x, special.voigt_profile(x, sigma, gamma), w))


if __name__ == "__main__":
    main()
