#!/usr/bin/python3
"""Expected values of Halvorn's tests, from cctbx and numpy (run with Debian's /usr/bin/python3).

Writes into programs/halvorn/tests/data/:
  layer_nodes_cctbx.txt   positions of the nodes of the hk0 layer and of the whole lattice of a
                          triclinic cell in the Cartesian frame a* // x, b* in the xy plane,
                          from cctbx's reciprocal metric (1/A)
  catio3_neutron_f2.txt   |F|^2 of CaTiO3 (Pnma) for neutrons, cctbx, every hkl with d >= 0.74 A
  ed_monoclinic.eld       electron-diffraction planes of a monoclinic P cell about its a* axis
  ed_monoclinic_niggli.txt  cctbx's Niggli cell of that lattice
  cell_change_nodes.txt   the nodes of the hk0 layer of a triclinic cell and of the cells that
                          the dynamic cell change makes of it (gamma x 1.1, then a typed a), in
                          the same frame, from numpy's reciprocal metric alone
"""
import math
import os

import numpy as np
try:  # cctbx for every file but cell_change_nodes.txt (numpy alone)
    from cctbx import crystal, miller, uctbx, xray
    from cctbx.array_family import flex
except ImportError:
    crystal = miller = uctbx = xray = flex = None

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "halvorn", "tests", "data")


def frame(gstar):
    """Rows: Cartesian coordinates of a*, b*, c* with a* // x, b* in the xy plane (y > 0)."""
    g = np.array(gstar, dtype=float).reshape(3, 3)
    # Gram-Schmidt in the metric g: the Cholesky factor of g gives the frame.
    lower = np.linalg.cholesky(g)
    return lower  # row i = image of the i-th basis vector


def layer_nodes():
    params = (5.1, 6.3, 7.2, 83.0, 97.0, 104.0)
    uc = uctbx.unit_cell(params)
    gstar = uc.reciprocal_metrical_matrix()  # a*a*, b*b*, c*c*, a*b*, a*c*, b*c*
    g = np.array([[gstar[0], gstar[3], gstar[4]], [gstar[3], gstar[1], gstar[5]], [gstar[4], gstar[5], gstar[2]]])
    f = frame(g)
    dmin = 1.0
    lines = ["# cell " + " ".join("%.4f" % p for p in params) + "  d_min %.3f" % dmin,
             "# kind h k l  x y z (1/A, a* // x, b* in xy) d (A, cctbx)"]
    for h in range(-8, 9):
        for k in range(-8, 9):
            if (h, k) == (0, 0):
                continue
            d = uc.d((h, k, 0))
            if d < dmin:
                continue
            p = np.array([h, k, 0.0]) @ f
            lines.append("layer %d %d %d %.7f %.7f %.7f %.7f" % (h, k, 0, p[0], p[1], p[2], d))
    for h in range(-8, 9):
        for k in range(-8, 9):
            for l in range(-8, 9):
                if (h, k, l) == (0, 0, 0):
                    continue
                d = uc.d((h, k, l))
                if d < dmin:
                    continue
                p = np.array([h, k, l], dtype=float) @ f
                lines.append("lattice %d %d %d %.7f %.7f %.7f %.7f" % (h, k, l, p[0], p[1], p[2], d))
    with open(os.path.join(OUT, "layer_nodes_cctbx.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


def catio3():
    cs = crystal.symmetry(unit_cell=(5.4405, 7.6436, 5.3812, 90, 90, 90), space_group_symbol="P n m a")
    atoms = [("Ca1", "Ca", (0.0065, 0.25, 0.9935), 0.55), ("Ti1", "Ti", (0.0, 0.0, 0.5), 0.32),
             ("O1", "O", (0.5711, 0.25, 0.0707), 0.60), ("O2", "O", (0.2897, 0.0373, 0.7108), 0.65)]
    scatterers = flex.xray_scatterer()
    for label, element, site, b in atoms:
        scatterers.append(xray.scatterer(label=label, site=site, b=b, scattering_type=element))
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="neutron")
    mi = miller.build_set(cs, anomalous_flag=True, d_min=0.74)
    fc = mi.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().expand_to_p1()
    lines = ["# CaTiO3 Pnma, neutrons (cctbx neutron_news_1992): h k l |F|^2 (fm^2 scale of the lengths)"]
    for hkl, f in zip(fc.indices(), fc.data()):
        lines.append("%d %d %d %.6f" % (hkl[0], hkl[1], hkl[2], abs(f) ** 2))
    with open(os.path.join(OUT, "catio3_neutron_f2.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


def ed_planes():
    params = (4.2, 5.7, 7.3, 90.0, 103.0, 90.0)
    uc = uctbx.unit_cell(params)
    gstar = uc.reciprocal_metrical_matrix()
    g = np.array([[gstar[0], gstar[3], gstar[4]], [gstar[3], gstar[1], gstar[5]], [gstar[4], gstar[5], gstar[2]]])
    f = frame(g)
    a_star = np.array([1.0, 0, 0]) @ f
    lines = ["! Reciprocal planes of a monoclinic P cell " + " ".join("%.3f" % p for p in params),
             "! all of them through a*, turned about it by their reference angles",
             "camera_constant 1.0", "reciprocal_bases"]
    for k, l in [(1, 0), (0, 1), (1, 1), (1, -1), (1, 2)]:
        r2 = np.array([0.0, k, l]) @ f
        u1 = np.linalg.norm(a_star)
        u2 = np.linalg.norm(r2)
        angle = math.degrees(math.acos(np.dot(a_star, r2) / (u1 * u2)))
        ref = math.degrees(math.atan2(r2[2], r2[1]))
        lines.append("%.6f %.6f %.4f %.4f P ! a* and (0 %d %d)*" % (u1, u2, angle, ref, k, l))
    lines.append("end_reciprocal_bases")
    with open(os.path.join(OUT, "ed_monoclinic.eld"), "w") as out:
        out.write("\n".join(lines) + "\n")
    niggli = uc.niggli_cell().parameters()
    with open(os.path.join(OUT, "ed_monoclinic_niggli.txt"), "w") as out:
        out.write("# cctbx Niggli cell of " + " ".join("%.3f" % p for p in params) + "\n")
        out.write(" ".join("%.5f" % p for p in niggli) + "\n")


def reciprocal_metric(params):
    """numpy: the inverse of the direct metric tensor."""
    a, b, c, al, be, ga = params
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    g = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])
    return np.linalg.inv(g)


def cell_change_nodes():
    dmin = 1.5
    cells = [("start", (5.1, 6.3, 7.2, 83.0, 97.0, 104.0)),
             ("gamma", (5.1, 6.3, 7.2, 83.0, 97.0, 104.0 * 1.1)),
             ("typed", (6.0, 6.3, 7.2, 83.0, 97.0, 104.0 * 1.1))]
    lines = ["# hk0 nodes with d >= %.2f A: cell h k x y (1/A, a* // x, b* in xy); astar bx by: the net's edges" % dmin]
    for name, params in cells:
        f = frame(reciprocal_metric(params))
        lines.append("# %s " % name + " ".join("%.4f" % p for p in params))
        lines.append("net %s %.7f %.7f %.7f" % (name, f[0][0], f[1][0], f[1][1]))
        for h in range(-12, 13):
            for k in range(-12, 13):
                if (h, k) == (0, 0):
                    continue
                p = np.array([h, k, 0.0]) @ f
                if 1.0 / np.linalg.norm(p) < dmin:
                    continue
                lines.append("node %s %d %d %.7f %.7f" % (name, h, k, p[0], p[1]))
    with open(os.path.join(OUT, "cell_change_nodes.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    import sys
    os.makedirs(OUT, exist_ok=True)
    # With names on the command line, only those files are written.
    chosen = sys.argv[1:] or ["layer_nodes", "cell_change_nodes", "catio3", "ed_planes"]
    for name in chosen:
        globals()[name]()
