#!/usr/bin/python3
"""Expected values for the cell and 3-D tests, from independent crystallographic code.

Run once with Debian's interpreter (/usr/bin/python3, which has gemmi, spglib and numpy);
the tables are committed and the tests read them without Python.

  cell_metrics.txt   gemmi.UnitCell: volume, reciprocal parameters, metric tensors and
                     the orthogonalisation matrix (x along a, y in the ab plane)
  niggli_cells.txt   spglib.niggli_reduce: Niggli-reduced parameters of skewed bases
  volume_sigma.txt   standard deviation of the gemmi cell volume by numerical
                     propagation of the six parameter standard deviations
  jacobi_3x3.txt     numpy.linalg.eigh of real symmetric 3x3 matrices
"""
import math
import os
import sys

import gemmi
import numpy as np
import spglib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
CELL_DATA = os.path.join(ROOT, "library", "cell", "tests", "data")
G3D_DATA = os.path.join(ROOT, "library", "geometry3d", "tests", "data")

rng = np.random.default_rng(20261218)


def params_of_basis(rows):
    a, b, c = (np.linalg.norm(r) for r in rows)
    def ang(u, v):
        return math.degrees(math.acos(np.dot(u, v) / (np.linalg.norm(u) * np.linalg.norm(v))))
    return [a, b, c, ang(rows[1], rows[2]), ang(rows[0], rows[2]), ang(rows[0], rows[1])]


def basis_of_params(p):
    uc = gemmi.UnitCell(*p)
    m = np.array(uc.orth.mat.tolist())
    return m.T  # rows are the basis vectors a, b, c


def fmt(values):
    return " ".join("%.9g" % v for v in values)


def fixed_cells():
    return [
        (5, 5, 5, 90, 90, 90),
        (4, 3, 5, 90, 90, 90),
        (5.1, 6.3, 7.7, 81, 97.5, 104),
        (3.2, 3.2, 5.2, 90, 90, 120),
        (7.0, 8.0, 9.0, 90, 110, 90),
        (6.0, 6.0, 6.0, 60, 60, 60),
        (4.0, 4.0, 4.0, 109.4712206, 109.4712206, 109.4712206),
        (10.5, 12.25, 15.75, 88.5, 92.25, 101.5),
        (2.5, 9.0, 4.5, 65, 75, 85),
        (20.0, 3.0, 11.0, 95, 125, 100),
    ]


def random_cells(n):
    out = []
    while len(out) < n:
        m = rng.normal(size=(3, 3)) * rng.uniform(3, 12)
        if abs(np.linalg.det(m)) < 0.2 * np.prod(np.linalg.norm(m, axis=1)):
            continue
        out.append(tuple(params_of_basis(m)))
    return out


def write_metrics(path, cells):
    with open(path, "w") as f:
        f.write("# gemmi %s UnitCell\n" % gemmi.__version__)
        f.write("# a b c alpha beta gamma | V | a* b* c* alpha* beta* gamma* | "
                "GD 11 22 33 12 13 23 | GR 11 22 33 12 13 23 | orth (frame x//a) by rows\n")
        for p in cells:
            uc = gemmi.UnitCell(*p)
            r = uc.reciprocal()
            g = uc.metric_tensor()
            gr = uc.reciprocal_metric_tensor()
            m = uc.orth.mat.tolist()
            vals = list(p) + [uc.volume, r.a, r.b, r.c, r.alpha, r.beta, r.gamma,
                              g.u11, g.u22, g.u33, g.u12, g.u13, g.u23,
                              gr.u11, gr.u22, gr.u33, gr.u12, gr.u13, gr.u23]
            vals += [m[i][j] for i in range(3) for j in range(3)]
            f.write(fmt(vals) + "\n")


def write_volume_sigma(path, cells):
    with open(path, "w") as f:
        f.write("# gemmi %s UnitCell.volume, central differences\n" % gemmi.__version__)
        f.write("# a b c alpha beta gamma | sigmas of the six | V | sigma(V)\n")
        for p in cells:
            sig = [rng.uniform(0.0005, 0.005) for _ in range(3)] + [rng.uniform(0.005, 0.1) for _ in range(3)]
            var = 0.0
            for k in range(6):
                h = 1e-4 if k < 3 else 1e-3
                up = list(p); dn = list(p)
                up[k] += h; dn[k] -= h
                dv = (gemmi.UnitCell(*up).volume - gemmi.UnitCell(*dn).volume) / (2 * h)
                var += (dv * sig[k]) ** 2
            f.write(fmt(list(p) + sig + [gemmi.UnitCell(*p).volume, math.sqrt(var)]) + "\n")


def random_unimodular():
    while True:
        t = rng.integers(-1, 2, size=(3, 3))
        if round(np.linalg.det(t)) == 1:
            return t


def write_niggli(path, cells):
    with open(path, "w") as f:
        f.write("# spglib %s niggli_reduce (eps 1e-5)\n" % spglib.__version__)
        f.write("# input a b c alpha beta gamma | Niggli a b c alpha beta gamma\n")
        for p in cells:
            base = basis_of_params(p)
            for k in range(3):
                rows = base if k == 0 else random_unimodular() @ base
                inp = params_of_basis(rows)
                red = spglib.niggli_reduce(rows, eps=1e-5)
                if red is None:
                    continue
                f.write(fmt(inp + params_of_basis(red)) + "\n")


def write_jacobi(path, n):
    with open(path, "w") as f:
        f.write("# numpy %s linalg.eigh\n" % np.__version__)
        f.write("# a11 a22 a33 a12 a13 a23 | eigenvalues ascending | eigenvectors as columns, by rows\n")
        for k in range(n):
            if k < n // 2:
                q = rng.normal(size=(3, 3))
                a = (q + q.T) * rng.uniform(0.1, 10)
            else:  # positive definite, as displacement tensors
                q = rng.normal(size=(3, 3))
                a = q @ q.T * rng.uniform(0.001, 0.05)
            a = np.array(a, dtype=np.float32).astype(np.float64)
            w, v = np.linalg.eigh(a)
            vals = [a[0, 0], a[1, 1], a[2, 2], a[0, 1], a[0, 2], a[1, 2]] + list(w)
            vals += [v[i][j] for i in range(3) for j in range(3)]
            f.write(fmt(vals) + "\n")


def main():
    os.makedirs(CELL_DATA, exist_ok=True)
    os.makedirs(G3D_DATA, exist_ok=True)
    cells = fixed_cells() + random_cells(40)
    write_metrics(os.path.join(CELL_DATA, "cell_metrics.txt"), cells)
    write_niggli(os.path.join(CELL_DATA, "niggli_cells.txt"), cells)
    write_volume_sigma(os.path.join(CELL_DATA, "volume_sigma.txt"), cells)
    write_jacobi(os.path.join(G3D_DATA, "jacobi_3x3.txt"), 40)
    return 0


if __name__ == "__main__":
    sys.exit(main())
