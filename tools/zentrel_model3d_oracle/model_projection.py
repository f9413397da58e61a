#!/usr/bin/python3
"""A pattern series and where numpy projects its 3-D landscape in Zentrel's model window.

The series: 30 points from 10 to 40 in x, 8 patterns numbered 1 to 8, a background of 100
under a Gaussian peak of 1000 (sigma 2) that moves 2 to the right from pattern to pattern.
The landscape (default scale): x = -1.5 + 3 (i - 1) / (nx - 1); y = 2.5 (z - zmin) /
(zmax - zmin) - 2.5 / 3; z = -1 + 2 (j - 1) / (ny - 1). The camera: the 3-D object layer's
perspective (vertical field of view 15 degrees, the aspect of the 800 x 600 window, near
and far at d / 100 and 100 d) from the eye at distance 20, elevation 22.5 and rotation -45
degrees, looking at the origin with y up.

Writes programs/zentrel/model3d/tests/data/series_grid.txt (nx ny, the x values, the y
values, then z row by row, one pattern a row) and model_projection.txt: the extremes of
the projected vertices (pixels from the top-left corner) and the centroid and count of the
pixels whose centres the projected facets (each split into two triangles from its first
corner) cover.
"""
import os
import numpy as np

W, H = 800, 600
NX, NY = 30, 8
here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "../../programs/zentrel/model3d/tests/data")

x = np.linspace(10.0, 40.0, NX)
y = np.arange(1, NY + 1, dtype=float)
z = np.array([[100.0 + 1000.0 * np.exp(-0.5 * ((xi - 18.0 - 2.0 * j) / 2.0) ** 2) for xi in x] for j in range(NY)])
z = z.astype(np.float32).astype(float)  # the grid is read back as 32-bit reals


def look_at(eye, aim, up):
    eye, aim, up = (np.asarray(v, float) for v in (eye, aim, up))
    f = aim - eye
    f /= np.linalg.norm(f)
    s = np.cross(f, up)
    s /= np.linalg.norm(s)
    u = np.cross(s, f)
    m = np.eye(4)
    m[0, :3], m[1, :3], m[2, :3] = s, u, -f
    t = np.eye(4)
    t[:3, 3] = -eye
    return m @ t


def perspective(fovy, aspect, n, f):
    c = 1 / np.tan(np.radians(fovy) / 2)
    m = np.zeros((4, 4))
    m[0, 0], m[1, 1] = c / aspect, c
    m[2, 2], m[2, 3] = (f + n) / (n - f), 2 * f * n / (n - f)
    m[3, 2] = -1
    return m


d, el, rot = 20.0, np.radians(22.5), np.radians(-45.0)
eye = np.array([d * np.cos(el) * np.sin(rot), d * np.sin(el), d * np.cos(el) * np.cos(rot)])
mvp = perspective(15.0, W / H, d / 100, d * 100) @ look_at(eye, (0, 0, 0), (0, 1, 0))

Wd, D, Hs = 3.0, 2.0, 2.5
H0 = Hs / 3
ii, jj = np.meshgrid(np.arange(NX), np.arange(NY))
vx = -Wd / 2 + ii * Wd / (NX - 1)
vy = (z - z.min()) * Hs / (z.max() - z.min()) - H0
vz = -D / 2 + jj * D / (NY - 1)
p = np.stack([vx.ravel(), vy.ravel(), vz.ravel(), np.ones(NX * NY)])
c = mvp @ p
px = (c[0] / c[3] + 1) / 2 * W
py = (1 - c[1] / c[3]) / 2 * H

# Pixel centres covered by the union of the facets' triangles.
gx, gy = np.meshgrid(np.arange(W) + 0.5, np.arange(H) + 0.5)
covered = np.zeros((H, W), bool)


def cover(a, b, e):
    (ax, ay), (bx, by), (ex, ey) = a, b, e
    x0, x1 = int(max(0, np.floor(min(ax, bx, ex)))), int(min(W, np.ceil(max(ax, bx, ex)) + 1))
    y0, y1 = int(max(0, np.floor(min(ay, by, ey)))), int(min(H, np.ceil(max(ay, by, ey)) + 1))
    X, Y = gx[y0:y1, x0:x1], gy[y0:y1, x0:x1]
    d1 = (bx - ax) * (Y - ay) - (by - ay) * (X - ax)
    d2 = (ex - bx) * (Y - by) - (ey - by) * (X - bx)
    d3 = (ax - ex) * (Y - ey) - (ay - ey) * (X - ex)
    inside = ((d1 >= 0) & (d2 >= 0) & (d3 >= 0)) | ((d1 <= 0) & (d2 <= 0) & (d3 <= 0))
    covered[y0:y1, x0:x1] |= inside


P = np.stack([px, py], axis=1)
for j in range(NY - 1):
    for i in range(NX - 1):
        k = i + j * NX
        a, b, e, f = P[k], P[k + 1], P[k + NX + 1], P[k + NX]
        cover(a, b, e)
        cover(a, e, f)

cy, cx = np.nonzero(covered)
os.makedirs(out_dir, exist_ok=True)
with open(os.path.join(out_dir, "series_grid.txt"), "w") as g:
    g.write(f"{NX} {NY}\n")
    g.write(" ".join(f"{v:.6f}" for v in x) + "\n")
    g.write(" ".join(f"{v:.1f}" for v in y) + "\n")
    for row in z:
        g.write(" ".join(f"{v:.9g}" for v in row) + "\n")
with open(os.path.join(out_dir, "model_projection.txt"), "w") as g:
    g.write("# from tools/zentrel_model3d_oracle/model_projection.py; pixels from the top-left corner\n")
    g.write(f"left {px.min():.4f}\nright {px.max():.4f}\ntop {py.min():.4f}\nbottom {py.max():.4f}\n")
    g.write(f"centroid_x {cx.mean() + 0.5:.4f}\ncentroid_y {cy.mean() + 0.5:.4f}\ncount {cx.size}\n")
print(open(os.path.join(out_dir, "model_projection.txt")).read())
