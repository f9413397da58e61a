#!/usr/bin/python3
"""Synthetic Cu K-alpha1/alpha2 pattern and its scipy fit, the reference of Kelpaz.

Writes, into programs/kelpaz/tests/data:
  synth_cw.xys            the pattern (x, counts, sigma), Poisson noise with a fixed seed
  synth_cw.pik            the starting model (perturbed from the truth)
  synth_cw_scipy.txt      scipy.optimize.least_squares on the same model: per free
                          parameter its name, value and esd, then per peak its FWHM

The model is the one Kelpaz fits: linear background through the background points, and
per peak a unit-area pseudo-Voigt of FWHM sqrt((U t + V) t + W) (t = tan theta) and
Lorentzian fraction Eta0 + X 2theta, the K-alpha2 peak at asin(l2/l1 sin theta) with
ratio R of the intensity, cut where |2 (x - p)/H| reaches 80 and the Gaussian part at
|x - p|/H > 6. Esds are sqrt(diag(inv(J^T J))) of the weighted residuals.

Run with Debian's /usr/bin/python3 (numpy, scipy).
"""
import os
import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "kelpaz", "tests", "data")

L1, L2, R = 1.540560, 1.544390, 0.5
U, V, W, ETA0, XETA = 0.03, -0.02, 0.01, 0.2, 0.004
PEAKS = [(25.30, 120.0), (31.70, 260.0), (38.20, 90.0), (44.90, 180.0),
         (52.40, 70.0), (60.10, 150.0), (68.70, 110.0), (76.30, 60.0)]
BKG_X = [20.0, 35.0, 50.0, 65.0, 80.0]


def bkg_true(x):
    return 200.0 + 1.5 * (x - 20.0)


f32 = np.float32
ratio = float(f32(f32(L2) / f32(L1)))


def pv(x, p, eta, h, strict):
    d = x - p
    keep = np.abs(2.0 * d / h) < 80.0 if strict else np.abs(2.0 * d / h) <= 80.0
    g = np.where(np.abs(d) / h > 6.0, 0.0, 0.93943727 / h * np.exp(-(1.6651093 * d / h) ** 2))
    l = 0.63661975 * h / (4.0 * d * d + h * h)
    return np.where(keep, (1.0 - eta) * g + eta * l, 0.0)


def model(x, u, v, w, eta0, xe, bk, pos, inten):
    y = np.interp(x, BKG_X, bk)
    for p, i in zip(pos, inten):
        th = 0.5 * p / 57.29578
        t = np.tan(th)
        h1 = np.sqrt((u * t + v) * t + w)
        e1 = eta0 + xe * p
        th2 = np.arcsin(ratio * np.sin(th))
        p2 = 114.59156 * th2
        t2 = np.tan(th2)
        h2 = np.sqrt((u * t2 + v) * t2 + w)
        e2 = eta0 + xe * p2
        i1 = i / (1.0 + R)
        y = y + i1 * pv(x, p, max(e1, 1e-6), h1, True) + i1 * R * pv(x, p2, e2, h2, False)
    return y


def fwhm(u, v, w, p):
    t = np.tan(0.5 * p / 57.29578)
    return np.sqrt((u * t + v) * t + w)


def main():
    x = np.round(np.arange(20.01, 79.995, 0.01), 2)
    xs = x.astype(np.float32).astype(np.float64)
    truth = model(xs, U, V, W, ETA0, XETA, [bkg_true(b) for b in BKG_X],
                  [p for p, _ in PEAKS], [i for _, i in PEAKS])
    rng = np.random.default_rng(20240611)
    counts = rng.poisson(truth).astype(float)
    sig = np.sqrt(np.maximum(counts, 1.0))
    sig_txt = ["%.6f" % s for s in sig]
    sig32 = np.array([float(f32(s)) for s in sig_txt])
    sd = np.sqrt(np.float32(sig32 * sig32).astype(np.float64))

    with open(os.path.join(OUT, "synth_cw.xys"), "w") as f:
        f.write("Synthetic Cu Ka1/Ka2 pattern, Caglioti widths, linear background\n")
        f.write("! 2theta  counts  sigma\n")
        for xi, ci, si in zip(x, counts, sig_txt):
            f.write("%9.3f %10.1f %s\n" % (xi, ci, si))

    # Starting model, perturbed from the truth.
    start_pos = [p + 0.012 for p, _ in PEAKS]
    start_int = [i * 0.85 for _, i in PEAKS]
    start_bk = [bkg_true(b) * 1.05 for b in BKG_X]
    with open(os.path.join(OUT, "synth_cw.pik"), "w") as f:
        f.write("Synthetic Cu Ka1/Ka2 pattern\n")
        f.write("! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent\n")
        f.write("%10.4f%10.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d\n" % (20.0, 80.0, len(BKG_X), len(PEAKS), 60, 0, 0, 0, 0, 50, 0, 0))
        f.write("%12.6f%12.6f  <=  Lambda1 & Lambda2\n" % (L1, L2))
        f.write("!  Global Profile Parameters:\n")
        for val, flag in [(R, 0), (0.0, 0), (0.0, 0), (U * 1.3, 1), (V * 1.3, 1), (W * 0.8, 1),
                          (0.0, 0), (0.3, 1), (0.002, 1)]:
            f.write("%14.6f    %2d     <= label\n" % (val, flag))
        f.write("!  Background Parameters:\n")
        for b, y in zip(BKG_X, start_bk):
            f.write("%14.4f%14.4f%6d\n" % (b, y, 1))
        f.write("!  Reflection Parameters:\n")
        for p, i in zip(start_pos, start_int):
            f.write("%14.6f%14.3f%14.6f%14.6f%3d%3d%3d%3d\n" % (p, i, 0.0, 0.0, 1, 1, 0, 0))

    npk = len(PEAKS)

    def unpack(q):
        return q[0], q[1], q[2], q[3], q[4], q[5:10], q[10:10 + npk], q[10 + npk:]

    def resid(q):
        u, v, w, e0, xe, bk, pos, inten = unpack(q)
        return (counts - model(xs, u, v, w, e0, xe, bk, pos, inten)) / sd

    q0 = np.array([U * 1.3, V * 1.3, W * 0.8, 0.3, 0.002] + start_bk + start_pos + start_int)
    sol = least_squares(resid, q0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, x_scale="jac")
    J = sol.jac
    cov = np.linalg.inv(J.T @ J)
    esd = np.sqrt(np.diag(cov))
    names = (["U-Caglioti", "V-Caglioti", "W-Caglioti", "Eta0-PV", "X-PV"]
             + ["background_%d" % (j + 1) for j in range(5)]
             + ["Bragg_Pos_%d" % (k + 1) for k in range(npk)]
             + ["Intensity_%d" % (k + 1) for k in range(npk)])
    u, v, w, e0, xe, bk, pos, inten = unpack(sol.x)
    chi2 = float(np.sum(sol.fun ** 2) / (len(xs) - len(q0)))
    with open(os.path.join(OUT, "synth_cw_scipy.txt"), "w") as f:
        f.write("# scipy.optimize.least_squares (lm) on synth_cw.xys: name value esd; chi2 %.6f\n" % chi2)
        for n, val, e in zip(names, sol.x, esd):
            f.write("%s %.10g %.6g\n" % (n, val, e))
        for k in range(npk):
            f.write("FWHM_%d %.10g 0\n" % (k + 1, fwhm(u, v, w, pos[k])))
    print("chi2", chi2, "status", sol.status)


if __name__ == "__main__":
    main()
