#!/usr/bin/python3
"""Pixel positions of the centres of the kit's OpenGL test scenes, projected with numpy.

The scenes (platform/gui/drawing/gl/tests/gl_render_test.cpp) are drawn into a 320 x 240 target:
  ortho:       glOrtho(-4, 4, -3, 3, -20, 20), gluLookAt((2, 3, 6), (0, 0, 0), (0, 1, 0));
               a sphere of radius 0.4 at (1, 0.5, -0.5), a tube of radius 0.25 from
               (-1.5, -0.8, 0.2) along +z, 1.2 long (centre at z = 0.8);
  perspective: the 3-D object layer's camera, a vertical field of view of 15 degrees, from
               (0, 0, 10) at the origin; small squares centred at (0.8, 0.4, 0) and
               (-1, -0.5, 1).
Pixels are counted from the top-left corner, a pixel's centre at +0.5.
Writes platform/gui/drawing/gl/tests/data/projected_centres.txt.
"""
import os
import numpy as np

W, H = 320, 240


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


def ortho(l, r, b, t, n, f):
    m = np.eye(4)
    m[0, 0], m[1, 1], m[2, 2] = 2 / (r - l), 2 / (t - b), -2 / (f - n)
    m[0, 3], m[1, 3], m[2, 3] = -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n)
    return m


def perspective(fovy, aspect, n, f):
    c = 1 / np.tan(np.radians(fovy) / 2)
    m = np.zeros((4, 4))
    m[0, 0], m[1, 1] = c / aspect, c
    m[2, 2], m[2, 3] = (f + n) / (n - f), 2 * f * n / (n - f)
    m[3, 2] = -1
    return m


def pixel(p, proj, view):
    c = proj @ view @ np.append(np.asarray(p, float), 1.0)
    ndc = c[:3] / c[3]
    return (ndc[0] + 1) / 2 * W, (1 - ndc[1]) / 2 * H


rows = []
view = look_at((2, 3, 6), (0, 0, 0), (0, 1, 0))
proj = ortho(-4, 4, -3, 3, -20, 20)
rows.append(("ortho_sphere",) + pixel((1, 0.5, -0.5), proj, view))
rows.append(("ortho_tube",) + pixel((-1.5, -0.8, 0.8), proj, view))
view = look_at((0, 0, 10), (0, 0, 0), (0, 1, 0))
proj = perspective(15, W / H, 10 / 100, 10 * 100)
rows.append(("perspective_square_1",) + pixel((0.8, 0.4, 0), proj, view))
rows.append(("perspective_square_2",) + pixel((-1, -0.5, 1), proj, view))

out = os.path.join(os.path.dirname(__file__), "../../platform/gui/drawing/gl/tests/data/projected_centres.txt")
with open(out, "w") as f:
    f.write("# scene x y (pixels from the top-left corner), from tools/gl_projection_oracle/projected_centres.py\n")
    for name, x, y in rows:
        f.write(f"{name} {x:.4f} {y:.4f}\n")
print(open(out).read())
