#!/usr/bin/python3
"""References of Tolvane, the time-of-flight single-peak fit.

Writes, into programs/tolvane/tests/data:
  tof_profile_oracle.txt  the back-to-back exponential (rise alpha, decay beta, unit area)
                          convoluted numerically (scipy.integrate.quad) with the unit-area
                          pseudo-Voigt of FWHM H = 2.35482 sqrt(s2) and Lorentzian fraction
                          eta: rows alpha beta s2 eta delta value
  caf2_positions.txt      CaF2 reflections of the POWGEN pattern PG3_22048.gsa (0.75 <= d < 2.5; the weak (111) lies above)
                          that no NAC reflection hides (none within 1.2 widths; for the
                          weak odd and 2 mod 4 classes none within 4 widths): pik file, hkl, d (cctbx, CaF2.cif
                          cell) and the time of flight DIFC d, DIFC that of the pattern's
                          header ("DIFC 22585.8")
  caf2_NN.pik             the starting model of each window (three instrumental widths on
                          each side) for Tolvane: the widths and exponentials of the GSAS-II
                          calibration (POWGEN_1066.instprm) with the constant width term
                          refined; the CaF2 peak first, then the NAC peaks of the window,
                          each with its position and intensity refined

Run with Debian's /usr/bin/python3 (numpy, scipy, cctbx).
"""
import math
import os

import numpy as np
from scipy.integrate import quad
from cctbx import crystal, miller

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tolvane", "tests", "data")
DATA = os.path.join(HERE, "..", "..", "examples", "korvcon")

C_G = 1.0 / (8.0 * math.log(2.0))


def pseudo_voigt(u, H, eta):
    s2 = C_G * H * H
    g = math.exp(-u * u / (2.0 * s2)) / math.sqrt(2.0 * math.pi * s2)
    l = (2.0 / (math.pi * H)) / (1.0 + 4.0 * u * u / (H * H))
    return (1.0 - eta) * g + eta * l


def convolution(delta, alpha, beta, H, eta):
    n = alpha * beta / (alpha + beta)
    rise = lambda t: n * math.exp(alpha * t) * pseudo_voigt(delta - t, H, eta)
    decay = lambda t: n * math.exp(-beta * t) * pseudo_voigt(delta - t, H, eta)
    kw = dict(limit=2000, epsabs=0.0, epsrel=1e-11)
    lo = -60.0 / alpha
    hi = 60.0 / beta
    pts_lo = [p for p in (delta, delta - 5 * H, delta + 5 * H) if lo < p < 0.0]
    pts_hi = [p for p in (delta, delta - 5 * H, delta + 5 * H) if 0.0 < p < hi]
    a = quad(rise, lo, 0.0, points=pts_lo or None, **kw)[0]
    b = quad(decay, 0.0, hi, points=pts_hi or None, **kw)[0]
    return a + b


def profile_oracle():
    cases = [(0.07, 0.11, 3346.0, 0.0), (0.07, 0.11, 3346.0, 0.35), (0.25, 0.04, 400.0, 0.6),
             (0.02, 0.30, 900.0, 0.1)]
    with open(os.path.join(OUT, "tof_profile_oracle.txt"), "w") as f:
        f.write("# alpha beta s2 eta delta value (numerical convolution, scipy quad)\n")
        for alpha, beta, s2, eta in cases:
            H = 2.35482 * math.sqrt(s2)
            for k in np.linspace(-4.0, 6.0, 21):
                delta = float(f"{k * H:.4f}")
                f.write("%g %g %g %g %.4f %.10e\n" % (alpha, beta, s2, eta, delta,
                                                      convolution(delta, alpha, beta, H, eta)))


def read_instprm():
    v = {}
    for ln in open(os.path.join(HERE, "POWGEN_1066.instprm")):
        if ":" in ln and not ln.startswith("#"):
            k, x = ln.split(":", 1)
            v[k.strip()] = x.strip()
    return v


def read_bank(path):
    lines = open(path).read().splitlines()
    i = [k for k, l in enumerate(lines) if l.startswith("BANK")][0]
    d = np.array([[float(t) for t in l.split()] for l in lines[i + 1:] if l.strip()])
    # As the library's multi-bank reader gives them: 1000 counts per bin width.
    x = d[:, 0]
    return x[:-1], 1000.0 * d[:-1, 1] / np.diff(x)


def reflections(a, sg):
    cs = crystal.symmetry(unit_cell=(a, a, a, 90, 90, 90), space_group_symbol=sg)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.5).unique_under_symmetry()
    return list(zip(ms.indices(), ms.d_spacings().data()))


def caf2_windows():
    ip = read_instprm()
    head = open(os.path.join(DATA, "PG3_22048.gsa")).read().split("DIFC", 1)[1].split()[0]
    difc = float(head)
    alpha0, beta0 = float(ip["alpha"]), float(ip["beta-0"])
    sig = [float(ip["sig-2"]), float(ip["sig-1"]), float(ip["sig-0"])]
    x, y = read_bank(os.path.join(DATA, "PG3_22048.gsa"))
    caf = reflections(5.464617, "F m -3 m")
    nac = sorted(set(round(d, 6) for _, d in reflections(10.251218, "I 21 3")))

    def fwhm(d):
        return 2.35482 * math.sqrt(sig[0] * d ** 4 + sig[1] * d ** 2 + sig[2])

    def height(t):
        k = int(np.argmin(abs(x - t)))
        return float(y[k])

    rows = []
    for hkl, d in sorted(caf, key=lambda t: -t[1]):
        t = difc * d
        F = fwhm(d)
        if not (x[0] < t - 4 * F and t + 4 * F < x[-1]) or not 0.75 <= d < 2.5:
            continue
        # The strong class of the fluorite structure (Ca and F in phase), or a reflection
        # far from every NAC one.
        strong = all(v % 2 == 0 for v in hkl) and sum(hkl) % 4 == 0
        near = [difc * q for q in nac if abs(difc * q - t) < 4.0 * F]
        if any(abs(q - t) < 1.2 * F for q in near):
            continue
        if not strong and near:
            continue
        rows.append((hkl, d, t, F, near))
    with open(os.path.join(OUT, "caf2_positions.txt"), "w") as f:
        f.write("# CaF2 a=5.464617 (cctbx d); TOF = DIFC d, DIFC = %.1f\n" % difc)
        for n, (hkl, d, t, F, near) in enumerate(rows, 1):
            f.write("caf2_%02d.pik %d %d %d %.6f %.3f\n" % (n, *hkl, d, t))
    for n, (hkl, d, t, F, near) in enumerate(rows, 1):
        lo, hi = round(t - 3.0 * F, 1), round(t + 3.0 * F, 1)
        w = (x > lo) & (x < hi)
        base_lo, base_hi = float(np.min(y[w][:4])), float(np.min(y[w][-4:]))
        base = lambda q: base_lo + (q - lo) / (hi - lo) * (base_hi - base_lo)
        peaks = [t * 1.0002] + near
        with open(os.path.join(OUT, "caf2_%02d.pik" % n), "w") as f:
            f.write("CaF2 reflection %d %d %d of the NAC pattern\n" % hkl)
            f.write("!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n")
            f.write("%15.4f%15.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d\n" % (lo, hi, 2, len(peaks), 50, 0, 0, 0, 0, 50, 0, 0))
            f.write("%14.6f  <=  d to T.O.F. coefficient\n" % difc)
            f.write("!  Global Profile Parameters:\n")
            for val, flag in [(alpha0 / d, 0), (beta0, 0), (sig[0], 0), (sig[1], 0), (sig[2], 1), (0.0, 0)]:
                f.write("%14.4f    %2d     <= label\n" % (val, flag))
            f.write("!  Background Parameters:\n")
            f.write("%14.4f%14.4f%6d\n" % (lo, base_lo, 1))
            f.write("%14.4f%14.4f%6d\n" % (hi, base_hi, 1))
            f.write("!  Reflection Parameters:\n")
            for q in peaks:
                inten = max(height(q) - base(q), 0.05 * base(q)) * 1.06 * fwhm(q / difc)
                f.write("%14.4f%14.4f%14.4f%14.4f%14.4f%14.4f  %2d%2d%2d%2d%2d%2d\n"
                        % (q, inten, 0.0, 0.0, 0.0, 0.0, 1, 1, 0, 0, 0, 0))


if __name__ == "__main__":
    profile_oracle()
    caf2_windows()
