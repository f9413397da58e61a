#!/usr/bin/python3
"""scipy's fit of the one peak that Zentrel's mouse session picks on synth_cw.xys.

Writes programs/kelpaz/tests/data/synth_cw_mouse_scipy.txt: the fitted range and background
line of the session, then per free parameter its name, value and esd.

The session (programs/zentrel/window/tests/analysis_session_test.cpp) clicks the two ends
of the background line and the top of the 31.70 doublet; the set-up then holds that line
(not refined), the Cu K-alpha doublet with the ratio 0.5, U = V = W = Z = X = 0 and
Eta0 = 0.3, and the peak with its position, intensity, FWHM shift and eta shift refined.
The model is Kelpaz's: per peak a unit-area pseudo-Voigt of FWHM H = shift and Lorentzian
fraction Eta0 + shift, the K-alpha2 peak at asin(l2/l1 sin theta) with ratio R of the
intensity, cut where |2 (x - p)/H| reaches 80 and the Gaussian part at |x - p|/H > 6; the
points strictly inside the range, weighted by 1/sigma^2 of the file. Esds are
sqrt(diag(inv(J^T J))) of the weighted residuals.

Run with Debian's /usr/bin/python3 (numpy, scipy).
"""
import os
import numpy as np
from scipy.optimize import least_squares

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "programs", "kelpaz", "tests", "data")

f32 = np.float32
# The clicked ends of the background line, as the session's set-up holds them.
X_INIT, X_FIN = float(f32(30.798964)), float(f32(33.201038))
Y_INIT, Y_FIN = 211.2620, 227.6710
L1, L2, R, ETA0 = 1.540599, 1.544390, 0.5, 0.3
ratio = float(f32(f32(L2) / f32(L1)))


def pv(x, p, eta, h, strict):
    d = x - p
    keep = np.abs(2.0 * d / h) < 80.0 if strict else np.abs(2.0 * d / h) <= 80.0
    g = np.where(np.abs(d) / h > 6.0, 0.0, 0.93943727 / h * np.exp(-(1.6651093 * d / h) ** 2))
    l = 0.63661975 * h / (4.0 * d * d + h * h)
    return np.where(keep, (1.0 - eta) * g + eta * l, 0.0)


def model(x, pos, inten, sf, se):
    y = Y_INIT + (x - X_INIT) / (X_FIN - X_INIT) * (Y_FIN - Y_INIT)
    th = 0.5 * pos / 57.29578
    p2 = 114.59156 * np.arcsin(ratio * np.sin(th))
    eta = ETA0 + se
    i1 = inten / (1.0 + R)
    return y + i1 * pv(x, pos, max(eta, 1e-6), sf, True) + i1 * R * pv(x, p2, eta, sf, False)


def picked_range_points():
    """x, y and sigma of the points strictly inside the clicked range, as Kelpaz keeps them."""
    rows = []
    with open(os.path.join(DATA, "synth_cw.xys")) as f:
        for line in f:
            w = line.split()
            try:
                rows.append((float(w[0]), float(w[1]), float(w[2])))
            except (ValueError, IndexError):
                continue
    a = np.array(rows)
    x = a[:, 0].astype(np.float32).astype(np.float64)
    keep = (x > X_INIT) & (x < X_FIN)
    sig = np.sqrt(np.float32(a[keep, 2].astype(np.float32) ** 2).astype(np.float64))
    return x[keep], a[keep, 1], sig


def main():
    x, y, sig = picked_range_points()

    def resid(q):
        return (y - model(x, *q)) / sig

    q0 = np.array([31.701, 450.0, 0.138, 0.0])
    sol = least_squares(resid, q0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15, x_scale="jac")
    chi2 = float(np.sum(sol.fun ** 2) / (len(x) - len(q0)))
    cov = np.linalg.inv(sol.jac.T @ sol.jac)
    esd = np.sqrt(np.diag(cov))
    names = ["Bragg_Pos_1", "Intensity_1", "Shf_Gamma_1", "Shf_EtaPV_1"]
    with open(os.path.join(DATA, "synth_cw_mouse_scipy.txt"), "w") as f:
        f.write("# scipy.optimize.least_squares (lm), one picked peak of synth_cw.xys: name value esd\n")
        f.write("# range %.6f %.6f background %.4f %.4f points %d chi2 %.6f\n" % (X_INIT, X_FIN, Y_INIT, Y_FIN, len(x), chi2))
        for n, v, e in zip(names, sol.x, esd):
            f.write("%s %.10g %.6g\n" % (n, v, e))
    print("chi2", chi2, "status", sol.status, sol.x, esd)


if __name__ == "__main__":
    main()
