#!/usr/bin/python3
"""Synthetic time-of-flight pattern and its scipy fit, the fit reference of Tolvane.

Writes, into programs/tolvane/tests/data:
  synth_tof.xys           the pattern (time of flight, counts, sigma), Poisson noise with a
                          fixed seed: two peaks on a sloping background
  synth_tof.pik           the starting model (perturbed from the truth), time-of-flight kind
  synth_tof_scipy.txt     scipy.optimize.least_squares on the same model: per free
                          parameter its name, value and esd; the reduced chi-square

The model is the one Tolvane fits with no Lorentzian part (eta 0 and not refined): a
straight background through the two background points, and per peak a unit-area pair of
back-to-back exponentials (rise alpha, decay beta) convoluted with a Gaussian of variance
s2 = Sig-2 d^4 + Sig-1 d^2 + Sig-0, d = T / Dtt1, in the closed form with erfc. Refined:
the two background levels, alpha, Sig-0, and each peak's position and intensity. Esds are
sqrt(diag(inv(J^T J))) of the weighted residuals, as Kelpaz's reference has them.

Run with Debian's /usr/bin/python3 (numpy, scipy).
"""
import os

import numpy as np
from scipy.optimize import least_squares
from scipy.special import erfcx

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tolvane", "tests", "data")

DTT1 = 22585.8
ALPHA, BETA, SIG2, SIG1, SIG0 = 0.05, 0.09, 281.4, -167.4, 56.0
PEAKS = [(40700.0, 9.0e5), (41300.0, 5.0e5)]
BKG_X = [40000.0, 42000.0]
BKG_Y = [5000.0, 4000.0]


def b2b_gauss(delta, alpha, beta, s2):
    """Unit-area back-to-back exponentials convoluted with a Gaussian of variance s2."""
    n = alpha * beta / (2.0 * (alpha + beta))
    r = np.sqrt(2.0 * s2)
    u = 0.5 * alpha * (alpha * s2 + 2.0 * delta)
    y = (alpha * s2 + delta) / r
    v = 0.5 * beta * (beta * s2 - 2.0 * delta)
    z = (beta * s2 - delta) / r
    # exp(u) erfc(y) = exp(u - y^2) erfcx(y), stable for large y.
    return n * (np.exp(u - y * y) * erfcx(y) + np.exp(v - z * z) * erfcx(z))


def model(x, b1, b2, alpha, sig0, pos, inten):
    y = b1 + (x - BKG_X[0]) / (BKG_X[1] - BKG_X[0]) * (b2 - b1)
    for t, i in zip(pos, inten):
        d = t / DTT1
        s2 = SIG2 * d ** 4 + SIG1 * d ** 2 + sig0
        y = y + i * b2b_gauss(x - t, alpha, BETA, s2)
    return y


def main():
    x = np.arange(40004.0, 42000.0, 8.0)
    truth = model(x, BKG_Y[0], BKG_Y[1], ALPHA, SIG0, [p for p, _ in PEAKS], [i for _, i in PEAKS])
    rng = np.random.default_rng(20261230)
    counts = rng.poisson(truth).astype(float)
    sig_txt = ["%.4f" % s for s in np.sqrt(np.maximum(counts, 1.0))]
    sd = np.array([float(np.float32(s)) for s in sig_txt])

    with open(os.path.join(OUT, "synth_tof.xys"), "w") as f:
        f.write("Synthetic time-of-flight pattern, two peaks, sloping background\n")
        f.write("! TOF  counts  sigma\n")
        for xi, ci, si in zip(x, counts, sig_txt):
            f.write("%10.1f %10.1f %s\n" % (xi, ci, si))

    start_pos = [p + 6.0 for p, _ in PEAKS]
    start_int = [i * 0.85 for _, i in PEAKS]
    start_bk = [y * 1.04 for y in BKG_Y]
    start_alpha, start_sig0 = 0.045, 90.0
    with open(os.path.join(OUT, "synth_tof.pik"), "w") as f:
        f.write("Synthetic time-of-flight pattern\n")
        f.write("!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent \n")
        f.write("%15.4f%15.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d\n" % (BKG_X[0], BKG_X[1], 2, len(PEAKS), 60, 0, 0, 0, 0, 50, 0, 0))
        f.write("%14.6f  <=  d to T.O.F. coefficient\n" % DTT1)
        f.write("!  Global Profile Parameters:\n")
        for val, flag in [(start_alpha, 1), (BETA, 0), (SIG2, 0), (SIG1, 0), (start_sig0, 1), (0.0, 0)]:
            f.write("%14.4f    %2d     <= label\n" % (val, flag))
        f.write("!  Background Parameters:\n")
        for b, y in zip(BKG_X, start_bk):
            f.write("%14.4f%14.4f%6d\n" % (b, y, 1))
        f.write("!  Reflection Parameters:\n")
        for p, i in zip(start_pos, start_int):
            f.write("%14.4f%14.4f%14.4f%14.4f%14.4f%14.4f  %2d%2d%2d%2d%2d%2d\n" % (p, i, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0))

    def unpack(q):
        return q[0], q[1], q[2], q[3], q[4:6], q[6:8]

    def resid(q):
        b1, b2, alpha, sig0, pos, inten = unpack(q)
        return (counts - model(x, b1, b2, alpha, sig0, pos, inten)) / sd

    q0 = np.array(start_bk + [start_alpha, start_sig0] + start_pos + start_int)
    sol = least_squares(resid, q0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, x_scale="jac")
    esd = np.sqrt(np.diag(np.linalg.inv(sol.jac.T @ sol.jac)))
    names = ["background_1", "background_2", "Global-Alpha", "Global-Sig-0",
             "TOF___Pos_1", "TOF___Pos_2", "Intensity_1", "Intensity_2"]
    chi2 = float(np.sum(sol.fun ** 2) / (len(x) - len(q0)))
    with open(os.path.join(OUT, "synth_tof_scipy.txt"), "w") as f:
        f.write("# scipy.optimize.least_squares (lm) on synth_tof.xys: name value esd; chi2 %.6f\n" % chi2)
        for n, val, e in zip(names, sol.x, esd):
            f.write("%s %.10g %.6g\n" % (n, val, e))
    print("chi2", chi2, "status", sol.status)


if __name__ == "__main__":
    main()
