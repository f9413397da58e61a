#!/usr/bin/python3
"""Expectations of the Tavrex structure tools from independent libraries.

Space-group numbers, multiplicities, centring of the inversion, Sohncke and
enantiomorphic flags and site orbits come from gemmi (operators built from the
Hall symbols that the calculator reports for its symbols); Niggli cells from
cctbx; powder peak positions and relative intensities from pymatgen's
XRDCalculator on the full P1 cell (atoms generated with gemmi).

Run with Debian's interpreter: /usr/bin/python3 tools/tavrex_oracle/generate_expectations.py
Writes programs/tavrex/tests/data/oracle/*.txt.
"""
import math
import os

import gemmi
from cctbx import adptbx, uctbx
from pymatgen.analysis.diffraction.xrd import XRDCalculator
from pymatgen.core import Lattice, Structure

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "programs", "tavrex", "tests", "data", "oracle")

# Symbol as typed to the calculator, and the Hall symbol of the setting it builds.
GROUPS = [
    ("P 1", "P 1"), ("P -1", "-P 1"), ("P 2/m", "-P 2y"), ("P 21/c", "-P 2ybc"), ("C 2/c", "-C 2yc"),
    ("P 21 21 21", "P 2ac 2ab"), ("P n m a", "-P 2ac 2n"), ("P -4", "P -4"), ("P 4/n", "-P 4a"),
    ("P 41 21 2", "P 4abw 2nw"), ("I 41/a m d", "-I 4bd 2"), ("R -3", "-R 3"), ("P 31 2 1", 'P 31 2"'),
    ("P 6", "P 6"), ("P 63/m m c", "-P 6c 2c"), ("P m -3 m", "-P 4 2 3"), ("F m -3 m", "-F 4 2 3"),
    ("F d -3 m", "-F 4vw 2vw 3"), ("I a -3 d", "-I 4bd 2c 3"),
]


def ops_of(hall):
    return gemmi.symops_from_hall(hall)


def centric_code(ops):
    if not ops.is_centrosymmetric():
        return 1
    inv = gemmi.Op("-x,-y,-z")
    for op in ops:
        if op.rot == inv.rot and all(t % gemmi.Op.DEN == 0 for t in op.tran):
            return 2
    return 0


def orbit(ops, x):
    pts = []
    for op in ops:
        y = [v % 1.0 for v in op.apply_to_xyz(list(x))]
        y = [0.0 if abs(v - 1.0) < 1e-6 or abs(v) < 1e-6 else v for v in y]
        if not any(all(min(abs(a - b), 1 - abs(a - b)) < 1e-4 for a, b in zip(y, p)) for p in pts):
            pts.append(y)
    return pts


def write_groups():
    with open(os.path.join(OUT, "space_groups.txt"), "w") as f:
        f.write("# symbol | IT number | general multiplicity | centric code (2 -1 at origin, 0 off, 1 acentric)"
                " | Sohncke | enantiomorphic\n")
        for symbol, hall in GROUPS:
            ops = ops_of(hall)
            sg = gemmi.find_spacegroup_by_ops(ops)
            f.write(f"{symbol}|{sg.number}|{len(ops)}|{centric_code(ops)}|{int(sg.is_sohncke())}|"
                    f"{int(sg.is_enantiomorphic())}\n")


SITES = [
    ("P 21/c", (0.1, 0.2, 0.3)), ("P 21/c", (0.0, 0.0, 0.0)), ("P 21/c", (0.5, 0.0, 0.5)),
    ("C 2/c", (0.0, 0.3, 0.25)), ("P n m a", (0.2, 0.25, 0.1)), ("P -4", (0.0, 0.0, 0.3)),
    ("P 6", (1 / 3, 2 / 3, 0.1)), ("R -3", (0.0, 0.0, 0.2)), ("F m -3 m", (0.25, 0.25, 0.25)),
    ("F d -3 m", (0.125, 0.125, 0.125)), ("I a -3 d", (0.125, 0.0, 0.25)), ("P 63/m m c", (1 / 3, 2 / 3, 0.25)),
]


def write_sites():
    halls = dict(GROUPS)
    with open(os.path.join(OUT, "sites.txt"), "w") as f:
        f.write("# symbol | x y z | site multiplicity | orbit (x y z ; ...)\n")
        for symbol, x in SITES:
            pts = orbit(ops_of(halls[symbol]), x)
            f.write(f"{symbol}|{x[0]:.6f} {x[1]:.6f} {x[2]:.6f}|{len(pts)}|" +
                    ";".join(f"{p[0]:.5f} {p[1]:.5f} {p[2]:.5f}" for p in pts) + "\n")


CELLS = [
    (5.1, 6.2, 7.3, 90.0, 101.5, 90.0), (7.3, 5.1, 6.2, 90.0, 90.0, 101.5), (4.0, 4.0, 4.0, 60.0, 60.0, 60.0),
    (3.0, 5.2, 5.2, 120.0, 90.0, 90.0), (5.0, 6.0, 7.0, 90.0, 90.0, 90.0), (4.5, 7.1, 10.3, 97.2, 112.5, 81.4),
    (6.0, 6.0, 6.0, 109.47, 109.47, 109.47), (5.43, 5.43, 9.8, 90.0, 90.0, 120.0),
]


def write_niggli():
    with open(os.path.join(OUT, "niggli.txt"), "w") as f:
        f.write("# input a b c alpha beta gamma | Niggli cell (cctbx)\n")
        for c in CELLS:
            n = uctbx.unit_cell(c).niggli_cell().parameters()
            f.write(" ".join(f"{v:.4f}" for v in c) + "|" + " ".join(f"{v:.5f}" for v in n) + "\n")


# Anisotropic displacements: cell and U_ij (11 22 33 12 13 23, the CIF form).
ADPS = [
    ((5.1, 6.2, 7.3, 90.0, 101.5, 90.0), (0.012, 0.018, 0.025, 0.002, 0.004, -0.003)),
    ((4.5, 7.1, 10.3, 97.2, 112.5, 81.4), (0.020, 0.015, 0.030, 0.005, -0.002, 0.004)),
    ((5.0, 5.0, 12.0, 90.0, 90.0, 120.0), (0.010, 0.010, 0.020, 0.005, 0.0, 0.0)),
]


def write_adps():
    with open(os.path.join(OUT, "adps.txt"), "w") as f:
        f.write("# cell | U_ij | beta_ij | Ueq | principal mean-square displacements, largest first (cctbx)\n")
        for cell, u in ADPS:
            uc = uctbx.unit_cell(cell)
            u_star = adptbx.u_cif_as_u_star(uc, u)
            beta = adptbx.u_star_as_beta(u_star)
            u_cart = adptbx.u_star_as_u_cart(uc, u_star)
            ueq = adptbx.u_cart_as_u_iso(u_cart)
            ev = sorted(adptbx.eigenvalues(u_cart), reverse=True)
            f.write(" ".join(f"{v:.4f}" for v in cell) + "|" + " ".join(f"{v:.5f}" for v in u) + "|" +
                    " ".join(f"{v:.6f}" for v in beta) + f"|{ueq:.6f}|" + " ".join(f"{v:.6f}" for v in ev) + "\n")


# Powder patterns: symbol, cell, atoms (label, element, x, y, z, B), 2theta range.
PATTERNS = [
    ("si", "F d -3 m", (5.4307, 5.4307, 5.4307, 90, 90, 90), [("Si", "Si", 0.125, 0.125, 0.125, 0.5)], (5.0, 60.0)),
    ("nacl", "F m -3 m", (5.6402, 5.6402, 5.6402, 90, 90, 90),
     [("Na", "Na", 0.0, 0.0, 0.0, 1.2), ("Cl", "Cl", 0.5, 0.5, 0.5, 1.0)], (5.0, 60.0)),
    ("rutile", "P 42/m n m", (4.5937, 4.5937, 2.9587, 90, 90, 90),
     [("Ti", "Ti", 0.0, 0.0, 0.0, 0.4), ("O", "O", 0.3048, 0.3048, 0.0, 0.6)], (8.0, 40.0)),
]
PATTERN_HALLS = {"F d -3 m": "-F 4vw 2vw 3", "F m -3 m": "-F 4 2 3", "P 42/m n m": "-P 4n 2n"}


def write_patterns():
    wavelength = 0.70932  # Mo K-alpha1: anomalous terms, which pymatgen leaves out, stay small
    for name, symbol, cell, atoms, (tmin, tmax) in PATTERNS:
        ops = ops_of(PATTERN_HALLS[symbol])
        species, coords, dw = [], [], {}
        for label, element, x, y, z, b in atoms:
            for p in orbit(ops, (x, y, z)):
                species.append(element)
                coords.append(p)
            dw[element] = b
        structure = Structure(Lattice.from_parameters(*cell), species, coords)
        pattern = XRDCalculator(wavelength=wavelength, debye_waller_factors=dw).get_pattern(
            structure, scaled=False, two_theta_range=(tmin, tmax))
        # The calculator polarises with (1 + 0.79 cos^2 2theta) / 2 (monochromated beam), the
        # library with (1 + cos^2 2theta): the expected intensities carry the calculator's factor.
        rows = []
        for tth, inten, hkls in zip(pattern.x, pattern.y, pattern.hkls):
            c2 = math.cos(math.radians(tth)) ** 2
            rows.append((tth, inten * (1 + 0.79 * c2) / (1 + c2), hkls))
        imax = max(r[1] for r in rows)
        with open(os.path.join(OUT, f"powder_{name}.txt"), "w") as f:
            f.write(f"# {symbol} | wavelength {wavelength} | 2theta | 100 I/Imax | hkl (pymatgen XRDCalculator)\n")
            for tth, inten, hkls in rows:
                hkl = hkls[0]["hkl"]
                if len(hkl) == 4:
                    hkl = (hkl[0], hkl[1], hkl[3])
                f.write(f"{tth:.4f}|{100 * inten / imax:.3f}|{' '.join(str(abs(i)) for i in hkl)}\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_groups()
    write_sites()
    write_niggli()
    write_adps()
    write_patterns()
