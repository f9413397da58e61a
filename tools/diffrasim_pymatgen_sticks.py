#!/usr/bin/python3
"""Stick patterns of the powder-pattern calculator's test structures from pymatgen.

Run with Debian's interpreter: /usr/bin/python3 tools/diffrasim_pymatgen_sticks.py
Writes programs/diffrasim/tests/data/<name>_sticks.txt: one line per isolated stick
(no other stick above 0.05 % of the strongest within +-window degrees), 2theta and
the intensity relative to the strongest isolated stick (100).  X-ray intensities
have the polarisation factor (1 + cos^2 2theta)/2 divided out, because the program
applies the Lorentz factor alone.
"""
import math
import os

from pymatgen.analysis.diffraction.neutron import NDCalculator
from pymatgen.analysis.diffraction.xrd import XRDCalculator
from pymatgen.core import Lattice, Structure

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "programs", "diffrasim", "tests", "data")


def isolated(tth, inten, window):
    top = max(inten)
    keep = []
    for i, (t, v) in enumerate(zip(tth, inten)):
        if any(abs(t - t2) < window and v2 > 5e-4 * top for j, (t2, v2) in enumerate(zip(tth, inten)) if j != i):
            continue
        keep.append((t, v))
    top = max(v for _, v in keep)
    return [(t, 100.0 * v / top) for t, v in keep]


def write(name, rows, note):
    with open(os.path.join(OUT, name + "_sticks.txt"), "w") as f:
        f.write("# " + note + "\n# 2theta  I/Imax(isolated)\n")
        for t, v in rows:
            f.write("%10.4f %10.4f\n" % (t, v))


def caf2():
    # B = 8 pi^2 Uiso of the CIF (0.0036, 0.0085)
    s = Structure.from_spacegroup("Fm-3m", Lattice.cubic(5.464617), ["Ca", "F"],
                                  [[0, 0, 0], [0.25, 0.25, 0.25]])
    lam = 0.55941
    calc = XRDCalculator(wavelength=lam, debye_waller_factors={"Ca": 0.2842, "F": 0.6711})
    p = calc.get_pattern(s, scaled=False, two_theta_range=(4, 60))
    tth = list(p.x)
    inten = [v / ((1 + math.cos(math.radians(t)) ** 2) / 2) for t, v in zip(tth, p.y)]
    write("caf2_xray", isolated(tth, inten, 0.3), "pymatgen XRDCalculator, CaF2, lambda 0.55941, no polarisation")


def lamno3():
    s = Structure(Lattice.orthorhombic(5.7327, 7.6738, 5.5354), [], [])
    from pymatgen.symmetry.groups import SpaceGroup
    sites = [("La", [0.04820, 0.25, -0.00784]), ("Mn", [0, 0, 0.5]),
             ("O", [0.48775, 0.25, 0.07436]), ("O", [0.30530, 0.03865, 0.72484])]
    s = Structure.from_spacegroup("Pnma", Lattice.orthorhombic(5.7327, 7.6738, 5.5354),
                                  [e for e, _ in sites], [x for _, x in sites])
    calc = NDCalculator(wavelength=1.5403, debye_waller_factors={"La": 0.1705, "Mn": 0.1816, "O": 0.28})
    p = calc.get_pattern(s, scaled=False, two_theta_range=(10, 90))
    write("lamno3_neutron", isolated(list(p.x), list(p.y), 0.06),
          "pymatgen NDCalculator, LaMnO3 Pnma, lambda 1.5403")


if __name__ == "__main__":
    caf2()
    lamno3()
