#!/usr/bin/python3
"""Oracle of the least-squares tests on NIST StRD nonlinear regression problems.

For every problem file under library/least_squares/tests/data/*.dat:
  1. checks the transcribed data against the published certified values: a double
     precision fit started at the certified values must stay there (relative change
     below 1e-7) and reproduce the certified residual sum of squares (relative 1e-7)
     and the certified standard deviations (relative 1e-4, from a central-difference
     Jacobian at the certified values);
  2. fits from the published first and second starts with scipy.optimize.least_squares
     (method 'lm', MINPACK) in double precision, and writes the outcome.

Output: library/least_squares/tests/data/strd_scipy_lm.txt, one line per problem and
start: name start ok nfev b1 .. bk (ok 1 when every parameter agrees with the certified
value to 4 significant digits). Needs Debian's python3-scipy (run with /usr/bin/python3).
"""
import glob
import os
import sys

import numpy as np
from scipy.optimize import least_squares

MODELS = {
    "misra1a": lambda b, x: b[0] * (1 - np.exp(-b[1] * x)),
    "misra1b": lambda b, x: b[0] * (1 - (1 + b[1] * x / 2) ** (-2)),
    "misra1c": lambda b, x: b[0] * (1 - (1 + 2 * b[1] * x) ** (-0.5)),
    "misra1d": lambda b, x: b[0] * b[1] * x * (1 + b[1] * x) ** (-1),
    "danwood": lambda b, x: b[0] * x ** b[1],
    "boxbod": lambda b, x: b[0] * (1 - np.exp(-b[1] * x)),
    "rat42": lambda b, x: b[0] / (1 + np.exp(b[1] - b[2] * x)),
    "rat43": lambda b, x: b[0] / (1 + np.exp(b[1] - b[2] * x)) ** (1 / b[3]),
    "mgh09": lambda b, x: b[0] * (x ** 2 + x * b[1]) / (x ** 2 + x * b[2] + b[3]),
    "mgh10": lambda b, x: b[0] * np.exp(b[1] / (x + b[2])),
    "mgh17": lambda b, x: b[0] + b[1] * np.exp(-x * b[3]) + b[2] * np.exp(-x * b[4]),
    "lanczos3": lambda b, x: b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-b[3] * x) + b[4] * np.exp(-b[5] * x),
    "thurber": lambda b, x: (b[0] + b[1] * x + b[2] * x ** 2 + b[3] * x ** 3)
    / (1 + b[4] * x + b[5] * x ** 2 + b[6] * x ** 3),
}


def read_problem(path):
    p = {"data": []}
    in_data = False
    for line in open(path):
        w = line.split()
        if not w or w[0].startswith("#"):
            continue
        if in_data:
            p["data"].append([float(v) for v in w])
        elif w[0] == "data":
            in_data = True
        elif w[0] == "model":
            p["model"] = w[1]
        else:
            p[w[0]] = [float(v) for v in w[1:]]
    d = np.array(p["data"])
    p["y"], p["x"] = d[:, 0], d[:, 1]
    return p


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    folder = os.path.join(root, "library", "least_squares", "tests", "data")
    lines = ["# NIST StRD problems fitted by scipy.optimize.least_squares(method='lm') in double precision",
             "# name start ok nfev b1 ... bk   (ok: all parameters within 4 significant digits of certified)"]
    bad = False
    for path in sorted(glob.glob(os.path.join(folder, "*.dat"))):
        p = read_problem(path)
        f = MODELS[p["model"]]
        res = lambda b: f(b, p["x"]) - p["y"]
        cert = np.array(p["certified"])
        at = least_squares(res, cert, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
        ssr = float(np.sum(at.fun ** 2))
        drift = np.max(np.abs(at.x - cert) / np.abs(cert))
        ssr_err = abs(ssr - p["residual_ss"][0]) / p["residual_ss"][0]
        jac = np.zeros((len(p["x"]), len(cert)))
        for k in range(len(cert)):
            h = 1e-7 * abs(cert[k])
            bp, bm = cert.copy(), cert.copy()
            bp[k] += h
            bm[k] -= h
            jac[:, k] = (f(bp, p["x"]) - f(bm, p["x"])) / (2 * h)
        r0 = res(cert)
        sd = np.sqrt(np.diag(np.linalg.inv(jac.T @ jac)) * (r0 @ r0) / (len(r0) - len(cert)))
        sd_err = np.max(np.abs(sd - np.array(p["certified_sd"])) / np.array(p["certified_sd"]))
        if drift > 1e-7 or ssr_err > 1e-7 or sd_err > 1e-4:
            print(f"{p['model']}: data do not reproduce the certified values (drift {drift:.2e}, ssr {ssr_err:.2e},"
                  f" sd {sd_err:.2e})")
            bad = True
        for start in ("start1", "start2"):
            r = least_squares(res, np.array(p[start]), method="lm", xtol=1e-10, ftol=1e-10)
            ok = int(np.all(np.abs(r.x - cert) <= 5e-4 * np.abs(cert)))
            lines.append(f"{p['model']} {start} {ok} {r.nfev} " + " ".join(f"{v:.10e}" for v in r.x))
    open(os.path.join(folder, "strd_scipy_lm.txt"), "w").write("\n".join(lines) + "\n")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
