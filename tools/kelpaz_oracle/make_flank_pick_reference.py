#!/usr/bin/python3
"""scipy's bounded fit of a peak that Zentrel's mouse session picks on the flank of a doublet.

Writes programs/kelpaz/tests/data/synth_cw_flank_scipy.txt: the start of the fit, then per
free parameter its name, value and esd (sqrt(diag(inv(J^T J))) of the weighted residuals).

The session (programs/zentrel/window/tests/analysis_session_test.cpp) clicks the two ends
of the background line as in make_mouse_pick_reference.py, then a point 0.30 degrees
below the top of the 31.70 doublet, on its low-angle flank, at the counts there. The
set-up then starts the peak at the clicked position, with the FWHM measured there and the
intensity estimated from it, eta shift 0, Eta0 = 0.3 fixed, the Cu K-alpha doublet with
the ratio 0.5 and the background line fixed. The model is Kelpaz's (see
make_mouse_pick_reference.py); the Lorentzian fraction Eta0 + shift of a pseudo-Voigt is
bounded to 0..1, so the eta shift to -Eta0..1 - Eta0. Kelpaz without that bound ran off from
this start to a fraction of 1.3 within the 30 cycles of the set-up.

Run with Debian's /usr/bin/python3 (numpy, scipy).
"""
import os
import numpy as np
from scipy.optimize import least_squares

from make_mouse_pick_reference import DATA, ETA0, model, picked_range_points

# The start as the set-up shows it for the flank click (position, intensity, FWHM shift,
# eta shift).
START = [31.400299, 19.57, 0.053500, 0.0]


def main():
    x, y, sig = picked_range_points()

    def resid(q):
        return (y - model(x, *q)) / sig

    lo = [-np.inf, -np.inf, 1e-4, -ETA0]
    hi = [np.inf, np.inf, np.inf, 1.0 - ETA0]
    sol = least_squares(resid, np.array(START), method="trf", bounds=(lo, hi), xtol=1e-15, ftol=1e-15,
                        gtol=1e-15, x_scale="jac")
    chi2 = float(np.sum(sol.fun ** 2) / (len(x) - len(START)))
    esd = np.sqrt(np.diag(np.linalg.inv(sol.jac.T @ sol.jac)))
    names = ["Bragg_Pos_1", "Intensity_1", "Shf_Gamma_1", "Shf_EtaPV_1"]
    with open(os.path.join(DATA, "synth_cw_flank_scipy.txt"), "w") as f:
        f.write("# scipy.optimize.least_squares (trf, eta shift bounded to -Eta0..1-Eta0), a peak picked on the\n")
        f.write("# flank of the 31.70 doublet of synth_cw.xys: name value esd\n")
        f.write("# start %s chi2 %.6f\n" % (" ".join("%.6f" % v for v in START), chi2))
        for n, v, e in zip(names, sol.x, esd):
            f.write("%s %.10g %.6g\n" % (n, v, e))
    print("chi2", chi2, "status", sol.status, sol.x, "active", sol.active_mask)


if __name__ == "__main__":
    main()
