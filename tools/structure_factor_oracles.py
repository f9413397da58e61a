#!/usr/bin/python3
"""Expectations of the engine's structure-factor tests.

Nuclear |F|^2 of the garnet (neutrons) and fluoroapatite (Cu X-rays, with one
anisotropic atom) models from cctbx (Debian python3-cctbx), and the magnetic
intensity of A-type LaMnO3 from an independent numpy sum over the four Mn of the
cell. Run with Debian's interpreter: /usr/bin/python3 tools/structure_factor_oracles.py
Writes engine/structure_factors/tests/data/*.txt.
"""
import math
import os

import numpy as np
from cctbx import adptbx, crystal, miller, xray
from cctbx.eltbx import xray_scattering

OUT = os.path.join(os.path.dirname(__file__), "..", "engine", "structure_factors", "tests", "data")


def write_structure(name, symbol, cell, atoms, d_min, table=None, fermi=None, aniso=None):
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
    g = cs.space_group()
    scat = []
    for lab, typ, site, uiso, occ in atoms:
        sc = xray.scatterer(label=lab, site=site, u=uiso, occupancy=occ, scattering_type=typ)
        scat.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=xray.flex.xray_scatterer(scat))
    if aniso:
        for lab, ucif in aniso.items():
            i = [s.label for s in xs.scatterers()].index(lab)
            sc = xs.scatterers()[i]
            site_sym = xs.site_symmetry_table().get(i)
            ustar = site_sym.average_u_star(adptbx.u_cif_as_u_star(xs.unit_cell(), ucif))
            sc.flags.set_use_u_iso(False)
            sc.flags.set_use_u_aniso(True)
            sc.u_star = ustar
    if fermi:
        xs.scattering_type_registry(custom_dict={t: xray_scattering.gaussian(b) for t, b in fermi.items()})
    else:
        xs.scattering_type_registry(table=table)
    ms = miller.build_set(crystal_symmetry=cs, anomalous_flag=False, d_min=d_min)
    fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    factor = g.n_ltr() * (2 if g.is_centric() else 1)
    with open(os.path.join(OUT, name), "w") as f:
        f.write("# cctbx %s, %s; |F|^2 of the whole cell\n" % (symbol, "neutrons" if fermi else "X-rays " + table))
        f.write("cell %s\n" % " ".join("%.6f" % v for v in cell))
        f.write("scale %d\n" % factor)
        f.write("centric %d\n" % (2 if g.is_centric() else 1))
        f.write("operators %d\n" % g.n_smx())
        for i in range(g.n_smx()):
            op = g(i)
            r = op.r().num()
            t = op.t().as_double()
            f.write(" ".join("%d" % v for v in r) + " " + " ".join("%.10f" % v for v in t) + "\n")
        f.write("atoms %d\n" % len(xs.scatterers()))
        for i, sc in enumerate(xs.scatterers()):
            mult = xs.site_symmetry_table().get(i).multiplicity()
            occ = sc.occupancy * mult / g.order_z()
            typ = sc.scattering_type
            b = 8 * math.pi ** 2 * sc.u_iso if sc.flags.use_u_iso() else 0.0
            beta = [0.0] * 6
            if sc.flags.use_u_aniso():
                us = sc.u_star  # exp(-2 pi^2 h U* h): beta = 2 pi^2 U*
                beta = [2 * math.pi ** 2 * us[k] for k in range(6)]
            f.write("%s %s %.8f %.8f %.8f %.8f %.8f %s\n" % (sc.label, typ, sc.site[0], sc.site[1], sc.site[2], b, occ,
                                                           " ".join("%.10e" % v for v in beta)))
        f.write("reflections %d\n" % fc.size())
        for hkl, F in zip(fc.indices(), fc.data()):
            s2 = 1.0 / (4.0 * cs.unit_cell().d(hkl) ** 2)
            f.write("%d %d %d %.8f %.8e\n" % (hkl[0], hkl[1], hkl[2], s2, abs(F) ** 2))


def lamno3():
    a, b, c = 5.7327, 7.67381, 5.53544
    m = 3.657
    biso = 8 * math.pi ** 2 * 0.0023
    j0 = (0.2438, 24.963, 0.1472, 15.673, 0.6189, 6.540, -0.0105)
    mn = [((0.0, 0.0, 0.5), m), ((0.5, 0.0, 0.0), m), ((0.0, 0.5, 0.5), -m), ((0.5, 0.5, 0.0), -m)]
    rows = []
    for h in range(0, 4):
        for k in range(0, 5):
            for l in range(0, 4):
                if h == k == l == 0:
                    continue
                q = np.array([h / a, k / b, l / c])  # Cartesian, 1/angstrom (1/d)
                s2 = float(q @ q) / 4.0
                if s2 > 0.12:
                    continue
                f = j0[0] * math.exp(-j0[1] * s2) + j0[2] * math.exp(-j0[3] * s2) + j0[4] * math.exp(-j0[5] * s2) + j0[6]
                p = 0.26954200863838196 * f * math.exp(-biso * s2)
                F = np.zeros(3, dtype=complex)
                for x, mx in mn:
                    F += p * np.array([mx, 0.0, 0.0]) * np.exp(2j * math.pi * (h * x[0] + k * x[1] + l * x[2]))
                e = q / np.linalg.norm(q)
                Fp = F - (F @ e) * e
                rows.append((h, k, l, s2, float(np.real(np.vdot(Fp, Fp)))))
    with open(os.path.join(OUT, "lamno3_magnetic.txt"), "w") as f:
        f.write("# numpy: |M_perp|^2 of the four Mn of LaMnO3 (A type, 3.657 along a), Mn3+ <j0>\n")
        f.write("reflections %d\n" % len(rows))
        for r in rows:
            f.write("%d %d %d %.8f %.8e\n" % r)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    u = lambda b: b  # noqa: E731
    garnet = [("Y", "Y", (0.125, 0.0, 0.25), 0.00442, 1.0),
              ("Fe2", "Fe", (0.0, 0.0, 0.0), 0.00347, 0.577),
              ("Al3", "Al", (0.0, 0.0, 0.0), 0.00347, 0.423),
              ("Al4", "Al", (0.375, 0.0, 0.25), -0.00041, 0.701),
              ("Fe5", "Fe", (0.375, 0.0, 0.25), -0.00041, 0.299),
              ("O6", "O", (-0.02942, 0.05390, 0.15059), 0.00472, 1.0)]
    # Fermi lengths (10^-12 cm) as the suite's chemical table holds them.
    fermi = {"Y": 0.775, "Fe": 0.945, "Al": 0.3449, "O": 0.5803}
    write_structure("garnet_neutron.txt", "I a -3 d", (12.181739, 12.181739, 12.181739, 90, 90, 90), garnet, 0.98,
                    fermi=fermi)
    fap = [("CA1", "Ca", (0.333333, 0.666667, 0.001913), 0.006079, 1.0),
           ("CA2", "Ca", (0.241976, 0.992603, 0.25), 0.004561, 1.0),
           ("P3", "P", (0.397416, 0.367704, 0.25), 0.003978, 1.0),
           ("F4", "F", (0.0, 0.0, 0.25), 0.013850, 1.0),
           ("O5", "O", (0.325053, 0.484763, 0.25), 0.004916, 1.0),
           ("O6", "O", (0.591494, 0.469954, 0.25), 0.006609, 1.0),
           ("O7", "O", (0.339510, 0.258126, 0.070641), 0.006713, 1.0)]
    write_structure("fap_xray.txt", "P 63/m", (9.371724, 9.371724, 6.885867, 90, 90, 120), fap, 0.85, table="it1992")
    write_structure("fap_xray_aniso.txt", "P 63/m", (9.371724, 9.371724, 6.885867, 90, 90, 120), fap, 0.85,
                    table="it1992", aniso={"CA2": (0.009, 0.006, 0.004, 0.003, 0.0, 0.0),
                                           "O7": (0.010, 0.007, 0.005, 0.002, 0.001, -0.0015)})
    lamno3()
