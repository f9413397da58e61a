#!/usr/bin/python3
"""Reference values of the time-of-flight peak shapes by numerical convolution.

Writes, under library/math/profiles/tests/data/:
  profile_tof_e1.txt         exp(z) E1(z) (scipy.special.exp1), principal branch
  profile_tof_e1_reach.txt   exp(z) E1(z) at 40 digits (mpmath) over the upper half plane
                             that the Lorentzian parts of the profiles reach (`reach`)
  profile_tof_b2b.txt        back-to-back exponentials (*) Gaussian and (*) Lorentzian
  profile_tof_moderator.txt  moderator function (*) Gaussian and (*) Lorentzian

The convolutions are done with adaptive quadrature (scipy.integrate.quad) of the
time-domain functions; no closed form of the shapes is used.
Run with Debian's interpreter: /usr/bin/python3 tools/math_oracle/profile_tof_oracle.py
"""
import math
import os
import sys

import numpy as np
from scipy import integrate, special

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "math", "profiles", "tests", "data")

C_G = 1.0 / (8.0 * math.log(2.0))


def f32(x):
    return float(np.float32(x))


def integrate_segments(func, cuts):
    """Integral over the real line, split at the sorted cut points."""
    cuts = sorted(cuts)
    edges = [-np.inf] + cuts + [np.inf]
    total = 0.0
    for a, b in zip(edges[:-1], edges[1:]):
        if a == b:
            continue
        v, _ = integrate.quad(func, a, b, epsabs=0.0, epsrel=1e-12, limit=1000)
        total += v
    return total


def gauss_kernel(s, sigma2):
    return math.exp(-s * s / (2.0 * sigma2)) / math.sqrt(2.0 * math.pi * sigma2)


def lorentz_kernel(s, H):
    return (H / (2.0 * math.pi)) / (s * s + 0.25 * H * H)


def convolve(f, f_cuts, delta, kernel, width):
    """(f * kernel)(delta) = integral f(t) kernel(delta - t) dt."""
    cuts = list(f_cuts) + [delta + k * width for k in (-40, -8, -2, 0, 2, 8, 40)]
    return integrate_segments(lambda t: f(t) * kernel(delta - t), cuts)


def b2b(alpha, beta):
    n = alpha * beta / (alpha + beta)
    return lambda t: n * (math.exp(alpha * t) if t < 0.0 else math.exp(-beta * t))


def moderator(alpha, beta, R):
    k = 0.05
    am, ap = alpha * (1 - k), alpha * (1 + k)
    g1, g2, g3 = am - beta, alpha - beta, ap - beta
    N = 0.25 * alpha * (1 - k * k) / (k * k)
    w = [1 - R * am / g1, 1 - R * ap / g3, -2 * (1 - R * alpha / g2),
         2 * R * alpha * alpha * beta * k * k / (g1 * g2 * g3)]
    rates = [am, ap, alpha, beta]

    def m(t):
        if t <= 0.0:
            return 0.0
        return 2.0 * N * sum(wi * math.exp(-a * t) for wi, a in zip(w, rates))
    return m


def ikeda_carpenter(alpha, beta, R):
    """The moderator function in its closed form, for a sanity print only."""
    def m(t):
        if t <= 0.0:
            return 0.0
        d = alpha - beta
        return 0.5 * alpha * ((1 - R) * (alpha * t) ** 2 * math.exp(-alpha * t)
                              + 2 * R * alpha * alpha * beta / d ** 3
                              * (math.exp(-beta * t) - math.exp(-alpha * t)
                                 * (1 + d * t + 0.5 * d * d * t * t)))
    return m


def write_e1():
    zs = [0.5 + 0.0j, 2.0 + 1.0j, -3.0 + 0.5j, 12j, -15.0 + 0j, -25.0 + 0j, 11.0 + 0.0j, 30.0 + 5.0j,
          -12.0 + 15.0j, -30.0 + 2.0j, 5.0 + 8.0j, 0.01 + 0.02j, -0.3 + 4.0j, 25.0 + 40.0j, 9.9 + 0.1j,
          -8.0 + 0.0j]
    with open(os.path.join(OUT, "profile_tof_e1.txt"), "w") as fh:
        fh.write("# re(z) im(z) re(exp(z)E1(z)) im(exp(z)E1(z))  [scipy.special.exp1]\n")
        for z in zs:
            v = np.exp(z) * special.exp1(z)
            fh.write(f"{z.real:.17g} {z.imag:.17g} {v.real:.17g} {v.imag:.17g}\n")


def write_b2b():
    # alpha, beta (1/us), H (us); a range of deltas (us) around the peak.
    cases = [(0.2, 0.03, 20.0), (0.05, 0.02, 35.0), (1.0, 0.1, 8.0), (0.5, 0.5, 12.0), (0.02, 0.005, 60.0),
             (1.0, 0.05, 100.0)]
    rows = []
    for alpha, beta, H in cases:
        alpha, beta, H = f32(alpha), f32(beta), f32(H)
        sigma2 = C_G * H * H
        f = b2b(alpha, beta)
        for m in (-3.0, -1.5, -0.6, -0.2, 0.0, 0.15, 0.5, 1.0, 2.0, 4.0, 8.0):
            delta = f32(m * H)
            g = convolve(f, [0.0], delta, lambda s: gauss_kernel(s, f32(sigma2)), math.sqrt(sigma2))
            lz = convolve(f, [0.0], delta, lambda s: lorentz_kernel(s, H), H)
            rows.append((delta, alpha, beta, H, f32(sigma2), g, lz))
    with open(os.path.join(OUT, "profile_tof_b2b.txt"), "w") as fh:
        fh.write("# delta alpha beta H sigma2(float of c_G*H^2) gauss_conv lorentz_conv\n")
        for r in rows:
            fh.write(" ".join(f"{x:.17g}" for x in r) + "\n")


def write_moderator():
    # delta, w1, alpha, beta, H, kappa, w2 (lambda = w1*w2)
    cases = [(0.15, 0.03, 25.0, 20.0, 1.2, 1.5), (0.3, 0.05, 15.0, 40.0, 2.0, 1.0),
             (0.08, 0.01, 40.0, 10.0, 0.9, 2.2),
             (1.0, 0.05, 100.0, 20.0, 1.2, 1.5)]
    rows = []
    for alpha, beta, H, kappa, w1, w2 in cases:
        alpha, beta, H, kappa, w1, w2 = map(f32, (alpha, beta, H, kappa, w1, w2))
        lam = f32(w1) * f32(w2)
        R = math.exp(-81.799 / (kappa * lam * lam))
        sigma2 = C_G * H * H
        f = moderator(alpha, beta, R)
        ic = ikeda_carpenter(alpha, beta, R)
        for m in (-2.0, -0.8, -0.3, 0.0, 0.2, 0.6, 1.0, 2.0, 4.0, 8.0):
            delta = f32(m * H)
            g = convolve(f, [0.0], delta, lambda s: gauss_kernel(s, sigma2), math.sqrt(sigma2))
            lz = convolve(f, [0.0], delta, lambda s: lorentz_kernel(s, H), H)
            gic = convolve(ic, [0.0], delta, lambda s: gauss_kernel(s, sigma2), math.sqrt(sigma2))
            if abs(g - gic) > 0.02 * max(abs(gic), 1e-3 * alpha):
                print("note: moderator approximation differs from the closed form", alpha, beta, delta, g, gic)
            rows.append((delta, w1, alpha, beta, H, kappa, w2, g, lz))
    with open(os.path.join(OUT, "profile_tof_moderator.txt"), "w") as fh:
        fh.write("# delta w1 alpha beta H kappa w2 gauss_conv lorentz_conv\n")
        for r in rows:
            fh.write(" ".join(f"{x:.17g}" for x in r) + "\n")


def write_e1_reach():
    """exp(z) E1(z) over the arguments alpha*delta + i alpha*H/2 (and -beta*delta +
    i beta*H/2) of the Lorentzian terms: |z| from 1e-3 to 1e4, every direction of the
    upper half plane down to 0.3 degrees from the negative real axis."""
    import mpmath
    mpmath.mp.dps = 40
    angles = [0.0, 5.0, 15.0, 30.0, 45.0, 60.0, 75.0, 90.0, 105.0, 120.0, 135.0, 150.0, 160.0, 165.0,
              170.0, 174.0, 177.0, 178.5, 179.3, 179.7]
    with open(os.path.join(OUT, "profile_tof_e1_reach.txt"), "w") as fh:
        fh.write("# re(z) im(z) re(exp(z)E1(z)) im(exp(z)E1(z))  [mpmath, 40 digits]\n")
        for k in range(-12, 17):
            a = 10.0 ** (k / 4.0)
            for m in (1.0, 1.37, 1.81):
                r = a * m
                for ang in angles:
                    t = math.radians(ang)
                    z = mpmath.mpc(r * math.cos(t), r * math.sin(t))
                    v = mpmath.exp(z) * mpmath.e1(z)
                    fh.write(f"{float(z.real):.17g} {float(z.imag):.17g} "
                             f"{mpmath.nstr(v.real, 17)} {mpmath.nstr(v.imag, 17)}\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    if sys.argv[1:] == ["reach"]:
        write_e1_reach()
        sys.exit(0)
    write_e1()
    write_b2b()
    write_moderator()
