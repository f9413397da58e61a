#!/usr/bin/python3
"""U terms of the anisotropic atom of the garnet fixture, from the betas and the cell that
the run lists in its .out, converted with numpy through the reciprocal metric
(U_ij = beta_ij / (2 pi^2 a*_i a*_j), a*_i from the inverse of the metric tensor).
These are the expectations of the SHELX file and the CIF of that run.

usage: /usr/bin/python3 aniso_u_oracle.py <korvcon> <output table>
Run it from the repository root; it works in a temporary folder.
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "engine", "export", "tests", "data")
EXAMPLES = os.path.join(ROOT, "examples", "korvcon")
ATOM = "O6"


def run(korvcon, work):
    shutil.copy(os.path.join(DATA, "garnet_aniso.pcr"), os.path.join(work, "garnet.pcr"))
    for f in ("garnet.raw", "korvane.dim"):
        shutil.copy(os.path.join(EXAMPLES, f), work)
    subprocess.run([korvcon, "garnet", "garnet.raw"], cwd=work, env=dict(os.environ, KORVANE=work), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return open(os.path.join(work, "garnet.out")).read().split("\n")


def final_listing(lines):
    """Cell (value, su) and the atom's betas (value, su) of the last listing."""
    cell, betas = None, None
    for i, l in enumerate(lines):
        if l.startswith(" => Cell parameters:"):
            rows = [lines[i + k].split() for k in range(1, 7)]
            cell = [(float(r[0]), float(r[2])) for r in rows]
        w = l.split()
        if len(w) == 10 and w[0] == ATOM:
            nxt = lines[i + 1].split()
            if len(nxt) == 9:
                v = [float(x) for x in w[1:]] + [float(x) for x in nxt]
                betas = [(v[3 * k], v[3 * k + 2]) for k in range(6)]
    return cell, betas


def to_u(cell, b):
    a, bb, c = cell[0], cell[1], cell[2]
    al, be, ga = (math.radians(x) for x in cell[3:6])
    g = np.array([[a * a, a * bb * math.cos(ga), a * c * math.cos(be)],
                  [a * bb * math.cos(ga), bb * bb, bb * c * math.cos(al)],
                  [a * c * math.cos(be), bb * c * math.cos(al), c * c]])
    rs = np.sqrt(np.diag(np.linalg.inv(g)))
    pairs = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]
    return [b[k] / (2.0 * math.pi ** 2 * rs[i] * rs[j]) for k, (i, j) in enumerate(pairs)]


def main(korvcon, out):
    with tempfile.TemporaryDirectory() as work:
        cell, betas = final_listing(run(korvcon, work))
    values = [c[0] for c in cell]
    u = to_u(values, [b[0] for b in betas])
    su = [abs(x) for x in to_u(values, [b[1] for b in betas])]
    with open(out, "w") as f:
        f.write("# garnet_aniso.pcr: the refined betas of %s and the cell as the .out lists them, and\n" % ATOM)
        f.write("# U11 U22 U33 U12 U13 U23 with their su from numpy %s (tools/aniso_export)\n" % np.__version__)
        f.write("cell " + " ".join("%.6f" % c for c in values) + "\n")
        f.write("betas %s " % ATOM + " ".join("%.6f" % b[0] for b in betas) + "\n")
        f.write("U %s " % ATOM + " ".join("%.8f" % x for x in u) + "\n")
        f.write("sU %s " % ATOM + " ".join("%.8f" % x for x in su) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
