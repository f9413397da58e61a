#!/usr/bin/python3
"""Reference structure factors from cctbx for the structure-factor module tests.

Run with Debian's interpreter: /usr/bin/python3 gen_structure_factors.py
It writes two files into ../../library/structure_factors/tests/data/:
  cctbx_structure_factors.txt   small cases; each data line: case radiation h k l s A B
  cctbx_anisotropic_model.txt   a P2_1/c model with anisotropic atoms; each data line:
                                radiation h k l s A B F2
  S2dipyridyl.res               the refined model of S2dipyridyl.cif (a published
                                structure, copied into that folder) as a SHELX file
  cctbx_s2dipyridyl.txt         every eighth reflection to d = 0.8 A of that model as
                                cctbx reads it from the CIF; each data line: h k l s F2
(s = sin(theta)/lambda, F = A + iB, full cell, F2 = |F|^2).
X-rays: International Tables four-Gaussian form factors (it1992), no anomalous terms.
Neutrons: bound coherent lengths of Neutron News 1992 (in 10^-12 cm).
Radiation A: X-rays with f' and f'' of the Cu K-alpha column of the library's own anomalous
table (library/scattering/anomalous_data.cpp), so that only the sums are compared.
Anisotropic atoms are given as dimensionless betas: u_star = beta / (2 pi^2); their
displacement is the anisotropic factor alone (their B is only an equivalent for listings).
"""
import math
import os
import re
import iotbx.cif
from cctbx import adptbx, xray, crystal, miller
from cctbx.array_family import flex
from cctbx.eltbx import neutron

CASES = {
    "nacl": dict(cell=(5.64, 5.64, 5.64, 90, 90, 90), sg="F m -3 m",
                 atoms=[("Na", (0.0, 0.0, 0.0), 1.0, 1.0, None),
                        ("Cl", (0.5, 0.5, 0.5), 1.0, 1.2, None)],
                 hkl=[(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0), (3, 3, 1), (4, 2, 0),
                      (6, 4, 2), (1, 0, 0)]),
    "p21": dict(cell=(5.1, 6.2, 7.3, 90, 101.0, 90), sg="P 1 21 1",
                atoms=[("Fe", (0.1, 0.2, 0.3), 1.0, 0.5, (0.004, 0.003, 0.002, 0.0005, 0.0003, -0.0002)),
                       ("O", (0.3, 0.05, 0.7), 0.9, 0.8, None),
                       ("O", (0.62, 0.41, 0.13), 1.0, 1.1, None)],
                hkl=[(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1), (-1, 1, 1), (1, -1, 2), (2, 3, -1), (0, 3, 0),
                     (3, 2, 4), (-2, 1, 3), (1, 2, 0)]),
    "p21c": dict(cell=(5.1, 6.2, 7.3, 90, 101.0, 90), sg="P 1 21/c 1",
                 atoms=[("Fe", (0.1, 0.2, 0.3), 1.0, 0.5, None),
                        ("O", (0.3, 0.05, 0.7), 0.9, 0.8, None)],
                 hkl=[(1, 0, 0), (0, 1, 1), (1, 1, 1), (-1, 1, 1), (1, -1, 2), (2, 3, -1), (0, 2, 0), (3, 2, 4),
                      (-2, 1, 3), (1, 0, 2)]),
}


# The model of the anisotropic test (atoms: element, site, occupancy, B, betas or None).
# The B of an anisotropic atom plays no part in its structure factor.
ANISO_MODEL = dict(
    cell=(7.52, 9.18, 11.34, 90, 98.4, 90), sg="P 1 21/c 1",
    atoms=[("Fe", (0.1234, 0.2156, 0.3378), 1.0, 0.0, (0.0042, 0.0035, 0.0017, 0.0004, 0.0006, -0.0002)),
           ("S", (0.3812, 0.0731, 0.1945), 1.0, 0.0, (0.0051, 0.0040, 0.0021, -0.0007, 0.0009, 0.0003)),
           ("O", (0.5527, 0.1418, 0.2763), 1.0, 0.0, (0.0088, 0.0061, 0.0034, 0.0012, 0.0015, -0.0006)),
           ("O", (0.2941, 0.4326, 0.0819), 1.0, 0.0, (0.0072, 0.0049, 0.0042, -0.0009, 0.0011, 0.0008)),
           ("O", (0.8135, 0.3677, 0.4412), 0.85, 1.2, None),
           ("N", (0.0516, 0.6183, 0.2257), 1.0, 0.0, (0.0066, 0.0052, 0.0029, 0.0005, -0.0004, 0.0007)),
           ("C", (0.7349, 0.8021, 0.1173), 1.0, 0.0, (0.0079, 0.0058, 0.0031, 0.0010, 0.0012, -0.0005)),
           ("C", (0.4688, 0.9354, 0.3629), 1.0, 2.1, None)],
    hkl=[(h, k, l) for h in range(-5, 6) for k in range(0, 6) for l in range(0, 7)
         if (h, k, l) != (0, 0, 0) and (h * h + k * k + l * l) % 5 == 1])


def anomalous_cu():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../library/scattering/anomalous_data.cpp")
    rows = {}
    pat = re.compile(r'\{"(\w+) ?", \{([^}]*)\}, \{([^}]*)\}\}')
    for line in open(path):
        m = pat.search(line)
        if m:
            fp = [float(v.strip().rstrip("f")) for v in m.group(2).split(",")]
            fdp = [float(v.strip().rstrip("f")) for v in m.group(3).split(",")]
            rows[m.group(1)] = (fp[2], fdp[2])
    return rows


def structure(case, radiation):
    sym = crystal.symmetry(unit_cell=case["cell"], space_group_symbol=case["sg"])
    scatterers = flex.xray_scatterer()
    for k, (el, x, occ, biso, beta) in enumerate(case["atoms"]):
        sc = xray.scatterer(label="%s%d" % (el, k + 1), site=x, occupancy=occ,
                            u=biso / (8.0 * math.pi ** 2), scattering_type=el)
        if beta is not None:
            sc.flags.set_use_u_iso(False)
            sc.flags.set_use_u_aniso(True)
            sc.u_iso = 0.0
            sc.u_star = tuple(b / (2.0 * math.pi ** 2) for b in beta)
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    if radiation in ("X", "A"):
        xs.scattering_type_registry(table="it1992")
        if radiation == "A":
            anom = anomalous_cu()
            for sc in xs.scatterers():
                sc.fp, sc.fdp = anom[sc.scattering_type.lower()]
    else:
        reg = {}
        for sc in xs.scatterers():
            b = neutron.neutron_news_1992_table(sc.scattering_type).bound_coh_scatt_length().real / 10.0
            reg[sc.scattering_type] = b
        from cctbx import eltbx
        xs.scattering_type_registry(custom_dict={k: eltbx.xray_scattering.gaussian(v) for k, v in reg.items()})
    return xs


def direct(case, radiation, drop_absent=False):
    xs = structure(case, radiation)
    idx = flex.miller_index(case["hkl"])
    ms = miller.set(crystal_symmetry=xs, indices=idx, anomalous_flag=True)
    if drop_absent:
        ms = ms.select(~ms.sys_absent_flags().data())
        case = dict(case, hkl=list(ms.indices()))
    fc = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    return zip(case["hkl"], fc.data(), ms.d_spacings().data())


def shelx_lines(xs, title):
    """The structure as a SHELX result file: U of anisotropic atoms in SHELX order."""
    sfac = sorted({sc.scattering_type for sc in xs.scatterers()})
    counts = [4 * sum(1 for sc in xs.scatterers() if sc.scattering_type == e) for e in sfac]
    out = ["TITL " + title,
           "CELL  0.71073 %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f" % xs.unit_cell().parameters(),
           "ZERR    4.00   0.0014   0.0005   0.0020    0.000    0.001    0.000",
           "LATT  1", "SYMM -X, 0.5+Y, 0.5-Z",
           "SFAC " + " ".join(sfac), "UNIT " + " ".join(str(c) for c in counts),
           "L.S. 10", "FVAR       1.00000"]
    for sc in xs.scatterers():
        n = sfac.index(sc.scattering_type) + 1
        x, y, z = sc.site
        if sc.flags.use_u_aniso():
            u = adptbx.u_star_as_u_cif(xs.unit_cell(), sc.u_star)  # 11 22 33 12 13 23
            out.append("%-4s %d %11.6f %11.6f %11.6f %11.5f %10.5f %10.5f =" % (sc.label, n, x, y, z, 11.0,
                                                                                 u[0], u[1]))
            out.append("    %10.5f %10.5f %10.5f %10.5f" % (u[2], u[5], u[4], u[3]))
        else:
            out.append("%-4s %d %11.6f %11.6f %11.6f %11.5f %10.5f" % (sc.label, n, x, y, z, 11.0, sc.u_iso))
    out += ["HKLF 4", "END"]
    return out


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../library/structure_factors/tests/data")
    with open(os.path.join(out, "cctbx_structure_factors.txt"), "w") as f:
        f.write("# case radiation h k l s A B   (cctbx direct summation)\n")
        for name, case in CASES.items():
            for radiation in ("X", "N", "A"):
                for h, fc, dd in direct(case, radiation):
                    f.write("%s %s %d %d %d %.7f %.6f %.6f\n" % (name, radiation, h[0], h[1], h[2], 0.5 / dd,
                                                                  fc.real, fc.imag))
    with open(os.path.join(out, "cctbx_anisotropic_model.txt"), "w") as f:
        f.write("# radiation h k l s A B F2   (cctbx direct summation, model ANISO_MODEL)\n")
        for radiation in ("X", "N", "A"):
            for h, fc, dd in direct(ANISO_MODEL, radiation, drop_absent=True):
                f2 = fc.real ** 2 + fc.imag ** 2
                f.write("%s %d %d %d %.7f %.6f %.6f %.6e\n" % (radiation, h[0], h[1], h[2], 0.5 / dd,
                                                              fc.real, fc.imag, f2))
    # A real structure: the P2_1/c model of S2dipyridyl.cif (C, N, S anisotropic, H riding).
    reader = iotbx.cif.reader(file_path=os.path.join(out, "S2dipyridyl.cif"))
    xs = list(reader.build_crystal_structures().values())[0]
    xs.scattering_type_registry(table="it1992")
    with open(os.path.join(out, "S2dipyridyl.res"), "w") as f:
        f.write("\n".join(shelx_lines(xs, "S2dipyridyl in P2(1)/c")) + "\n")
    ms = miller.build_set(xs, anomalous_flag=False, d_min=0.8)
    ms = ms.select(~ms.sys_absent_flags().data())
    fc = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc()
    with open(os.path.join(out, "cctbx_s2dipyridyl.txt"), "w") as f:
        f.write("# h k l s F2   (cctbx direct summation of S2dipyridyl.cif, it1992 form factors)\n")
        for i, (h, v, d) in enumerate(zip(ms.indices(), fc.data(), ms.d_spacings().data())):
            if i % 8 == 0:
                f.write("%d %d %d %.7f %.6e\n" % (h[0], h[1], h[2], 0.5 / d, abs(v) ** 2))


if __name__ == "__main__":
    main()
