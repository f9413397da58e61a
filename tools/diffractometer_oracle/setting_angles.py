#!/usr/bin/python3
"""Setting angles of reflections, computed independently with numpy and scipy, for the
tests of the diffractometer geometry (library/maps/tests/data/setting_angles_expected.txt).

Frames: incident beam along +y, z up, x = y x z; z1 = UB h in the phi-axis frame,
z_L = Omega X Phi z1 (rotation matrices of the sample circles, written by rows below).
Reciprocal lengths without 2 pi, so |k| = 1/lambda.

The angles are found from the physics rather than from closed formulas:
  bisecting: chi, phi from the direction of z1, omega = theta; the rotation is then
             checked to bring z1 onto |z1| (cos theta, -sin theta, 0).
  normal beam: omega is the root of the Ewald condition |Omega z + k_i| = 1/lambda
             (found with brentq) on the side where the rotated vector has x > 0; gamma
             and nu are the direction of k_f = Omega z + k_i.
  Laue: the wavelength that puts z on the Ewald sphere of a beam along +y, and the
             direction of k_f.
Run: /usr/bin/python3 setting_angles.py > ../../library/maps/tests/data/setting_angles_expected.txt
"""
import numpy as np
from scipy.optimize import brentq

d2r = np.pi / 180.0


def rot_z(a):  # Omega and Phi: rows (c, s, 0), (-s, c, 0), (0, 0, 1)
    c, s = np.cos(a * d2r), np.sin(a * d2r)
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1.0]])


def rot_y(a):  # X(chi): rows (c, 0, s), (0, 1, 0), (-s, 0, c)
    c, s = np.cos(a * d2r), np.sin(a * d2r)
    return np.array([[c, 0, s], [0, 1.0, 0], [-s, 0, c]])


def b_matrix(a, b, c, al, be, ga):
    """Busing-Levy B from the direct cell, through the reciprocal metric."""
    al, be, ga = al * d2r, be * d2r, ga * d2r
    g = np.array([[a * a, a * b * np.cos(ga), a * c * np.cos(be)],
                  [a * b * np.cos(ga), b * b, b * c * np.cos(al)],
                  [a * c * np.cos(be), b * c * np.cos(al), c * c]])
    gr = np.linalg.inv(g)
    ast, bst, cst = np.sqrt(np.diag(gr))
    cos_alst = gr[1, 2] / (bst * cst)
    cos_best = gr[0, 2] / (ast * cst)
    cos_gast = gr[0, 1] / (ast * bst)
    sin_gast, sin_best = np.sqrt(1 - cos_gast ** 2), np.sqrt(1 - cos_best ** 2)
    return np.array([[ast, bst * cos_gast, cst * cos_best],
                     [0, bst * sin_gast, -cst * sin_best * np.cos(al)],
                     [0, 0, 1.0 / c]])


def u_matrix(axis, angle):
    axis = np.asarray(axis, float) / np.linalg.norm(axis)
    k = np.array([[0, -axis[2], axis[1]], [axis[2], 0, -axis[0]], [-axis[1], axis[0], 0]])
    t = angle * d2r
    return np.eye(3) + np.sin(t) * k + (1 - np.cos(t)) * k @ k


def bisecting(lam, z1):
    q = np.linalg.norm(z1)
    theta = np.arcsin(lam * q / 2) / d2r
    phi = np.arctan2(z1[1], z1[0]) / d2r
    chi = np.arcsin(z1[2] / q) / d2r
    zl = rot_z(theta) @ rot_y(chi) @ rot_z(phi) @ z1
    assert np.allclose(zl, q * np.array([np.cos(theta * d2r), -np.sin(theta * d2r), 0]), atol=1e-12)
    return 2 * theta, theta, chi, phi


def normal_beam(lam, z):
    """gamma, omega, nu for z in the omega-axis frame, rotated vector on the +x side."""
    ki = np.array([0, 1.0 / lam, 0])
    f = lambda w: np.linalg.norm(rot_z(w) @ z + ki) - 1.0 / lam
    grid = np.linspace(-180, 180, 3601)
    vals = [f(w) for w in grid]
    roots = [brentq(f, grid[i], grid[i + 1], xtol=1e-14)
             for i in range(len(grid) - 1) if vals[i] * vals[i + 1] < 0]
    good = [w for w in roots if (rot_z(w) @ z)[0] > 0]
    assert len(good) == 1, (roots, good)
    w = good[0]
    kf = rot_z(w) @ z + ki
    gamma = np.arctan2(kf[0], kf[1]) / d2r
    nu = np.arcsin(lam * kf[2]) / d2r
    return gamma, w, nu


def laue(z):
    lam = -2 * z[1] / (z @ z)
    kf = z + np.array([0, 1.0 / lam, 0])
    return lam, np.arctan2(kf[0], kf[1]) / d2r, np.arcsin(lam * kf[2]) / d2r


orientations = [
    ("cubic", b_matrix(5.431, 5.431, 5.431, 90, 90, 90), u_matrix([1, 2, 3], 37.0)),
    ("monoclinic", b_matrix(7.12, 9.85, 6.03, 90, 104.3, 90), u_matrix([-2, 1, 0.5], 121.0)),
    ("triclinic", b_matrix(6.2, 7.4, 8.1, 82.0, 97.5, 103.2), u_matrix([0.3, -1, 2], 250.0)),
]
wavelengths = [0.71, 1.54, 2.36]
reflections = [(1, 0, 0), (0, 1, 1), (1, -1, 2), (2, 1, -3), (-1, 3, 1), (0, 0, 2)]

print("# lambda ub(1..3,1..3 by rows) h k l | kind results")
print("# B: bisecting two_theta omega chi phi;  N: normal beam of z1 gamma omega nu;")
print("# L: Laue of the laboratory vector Omega(25) z1: lambda gamma nu")
for name, b, u in orientations:
    ub = u @ b
    for lam in wavelengths:
        for h in reflections:
            z1 = ub @ np.array(h, float)
            if lam * np.linalg.norm(z1) / 2 >= 1:
                continue
            head = "%.3f " % lam + " ".join("%.9f" % x for x in ub.flatten()) + " %d %d %d" % h
            print(head, "B", " ".join("%.6f" % x for x in bisecting(lam, z1)))
            if np.hypot(z1[0], z1[1]) > 1e-6 and 2 * np.sin(np.arcsin(lam * np.linalg.norm(z1) / 2)) ** 2 / (
                    np.hypot(z1[0], z1[1]) * lam) < 1 and abs(lam * z1[2]) < 1:
                print(head, "N", " ".join("%.6f" % x for x in normal_beam(lam, z1)))
            zl = rot_z(25.0) @ z1
            if zl[1] < 0:
                print(head, "L", " ".join("%.6f" % x for x in laue(zl)))
