#!/usr/bin/python3
"""Expected eigenvalues of symmetric and Hermitian matrices and singular values of
rectangular ones (numpy.linalg), for the tests of library/math.

Each line of library/math/tests/data/linear_algebra_cases.txt is one case:
  1 n  a(1,1) .. a(n,n) (row by row)            eigenvalues, descending
  2 n  re/im pairs of a(1,1) .. a(n,n)          eigenvalues, descending
  3 m n  a(1,1) .. a(m,n) (row by row)          singular values, descending
The matrix entries are single-precision numbers, written exactly as doubles."""
import pathlib
import numpy as np

DATA = pathlib.Path(__file__).resolve().parents[2] / "library" / "math" / "tests" / "data"
rng = np.random.default_rng(20261218)


def f32(a):
    return np.asarray(a, dtype=np.float32).astype(np.float64)


def fmt(values):
    return " ".join(f"{v:.17g}" for v in values)


lines = []
for n in (1, 2, 3, 4, 5, 6, 8, 10, 12, 16):
    for _ in range(2):
        b = f32(rng.uniform(-1, 1, (n, n)))
        a = f32(np.tril(b) + np.tril(b, -1).T)  # symmetric from its lower triangle
        ev = np.sort(np.linalg.eigvalsh(a))[::-1]
        lines.append(f"1 {n} {fmt(a.ravel())} {fmt(ev)}")
# Repeated and clustered eigenvalues.
q, _ = np.linalg.qr(rng.normal(size=(5, 5)))
a = f32(q @ np.diag([2.0, 2.0, -1.0, 0.5, 0.5]) @ q.T)
a = f32(np.tril(a) + np.tril(a, -1).T)
lines.append(f"1 5 {fmt(a.ravel())} {fmt(np.sort(np.linalg.eigvalsh(a))[::-1])}")
for n in (1, 2, 3, 4, 6, 9):
    for _ in range(2):
        re = f32(rng.uniform(-1, 1, (n, n)))
        im = f32(rng.uniform(-1, 1, (n, n)))
        re = f32(np.tril(re) + np.tril(re, -1).T)
        im = f32(np.tril(im, -1) - np.tril(im, -1).T)
        h = re + 1j * im
        ev = np.sort(np.linalg.eigvalsh(h))[::-1]
        pairs = np.column_stack([re.ravel(), im.ravel()]).ravel()
        lines.append(f"2 {n} {fmt(pairs)} {fmt(ev)}")
for m, n in ((1, 1), (2, 2), (3, 2), (2, 3), (4, 4), (6, 3), (3, 6), (7, 5), (10, 10), (12, 7), (5, 12)):
    a = f32(rng.uniform(-2, 2, (m, n)))
    sv = np.linalg.svd(a, compute_uv=False)
    sv = np.concatenate([sv, np.zeros(max(0, n - len(sv)))])
    lines.append(f"3 {m} {n} {fmt(a.ravel())} {fmt(np.sort(sv)[::-1])}")
# A rank-deficient matrix: third column = first + second.
a = f32(rng.uniform(-1, 1, (5, 2)))
a = f32(np.column_stack([a, a[:, 0] + a[:, 1]]))
lines.append(f"3 5 3 {fmt(a.ravel())} {fmt(np.sort(np.linalg.svd(a, compute_uv=False))[::-1])}")
(DATA / "linear_algebra_cases.txt").write_text(
    "# kind n (m) matrix expected; see tools/math_oracle/linear_algebra.py\n" + "\n".join(lines) + "\n")
