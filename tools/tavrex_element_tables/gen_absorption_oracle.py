#!/usr/bin/python3
"""Expected F(000), linear absorption coefficient and density of real structures,
computed with cctbx (structure from the CIF, NIST attenuation tables, tiny_pse weights),
and of a plutonium oxide beyond the cctbx tables, with the cross sections of xraylib.
Writes programs/tavrex/tests/data/oracle/absorption.txt.

Run with Debian's interpreter from the repository root: /usr/bin/python3 tools/tavrex_element_tables/gen_absorption_oracle.py
"""
import os

import iotbx.cif
from cctbx.eltbx import attenuation_coefficient, tiny_pse
import xraylib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# CIF (copies in the tree), anode, K-alpha (weighted mean, A) and the published mu (mm-1)
# where the CIF has one.
CASES = [("library/structure_factors/tests/data/S2dipyridyl.cif", "MO", 0.7107, "0.489"),
         ("programs/valsum/tests/data/LaMnO3.cif", "CU", 1.5418, "?"),
         ("tools/tavrex_element_tables/data/CaF2.cif", "MO", 0.7107, "?")]
# Contents given here (name, cubic cell edge, atoms in the cell, Z, anode, K-alpha).
FORMULA_CASES = [("PuO2", 5.396, {"Pu": 4.0, "O": 8.0}, 4, "CU", 1.5418)]
HC_KEV_A = 12.398419843320026


def main():
    rows = ["# structure | cell | content in the cell | Z | anode | F000 | mu (mm-1) | density (g/cm3) | "
            "published mu (cctbx; NIST attenuation)"]
    for path, anode, wavelength, published in CASES:
        reader = iotbx.cif.reader(file_path=os.path.join(ROOT, path))
        xs = list(reader.build_crystal_structures().values())[0]
        block = list(reader.model().values())[0]
        z = int(block["_cell_formula_units_Z"])
        uc = xs.unit_cell()
        V = uc.volume()
        counts = {}
        for i, sc in enumerate(xs.scatterers()):
            el = sc.element_symbol()
            n = sc.occupancy * sc.multiplicity()
            counts[el] = counts.get(el, 0.0) + n
        f000 = sum(tiny_pse.table(el).atomic_number() * n for el, n in counts.items())
        mu = 0.0
        mass = 0.0
        for el, n in counts.items():
            w = tiny_pse.table(el).weight()
            mass += n * w
            mu_rho = attenuation_coefficient.get_table(el).mu_rho_at_angstrom(wavelength)
            mu += n * mu_rho * w / 0.6022137 / V  # cm-1
        density = mass / (0.6022137 * V)
        content = " ".join(f"{el} {n:.2f}" for el, n in counts.items())
        cell = " ".join(f"{p:.5f}" for p in uc.parameters())
        rows.append(f"{os.path.splitext(os.path.basename(path))[0]}|{cell}|{content}|{z}|{anode}|{f000:.1f}|{mu / 10:.4f}|"
                    f"{density:.4f}|{published}")
    for name, a, counts, z, anode, wavelength in FORMULA_CASES:
        V = a ** 3
        f000 = sum(xraylib.SymbolToAtomicNumber(el) * n for el, n in counts.items())
        mu = mass = 0.0
        for el, n in counts.items():
            w = tiny_pse.table(el).weight()
            mass += n * w
            mu += n * xraylib.CS_Total(xraylib.SymbolToAtomicNumber(el), HC_KEV_A / wavelength) * w / 0.6022137 / V
        density = mass / (0.6022137 * V)
        content = " ".join(f"{el} {n:.2f}" for el, n in counts.items())
        rows.append(f"{name}|{a:.5f} {a:.5f} {a:.5f} 90.00000 90.00000 90.00000|{content}|{z}|{anode}|{f000:.1f}|"
                    f"{mu / 10:.4f}|{density:.4f}|?")
    with open("programs/tavrex/tests/data/oracle/absorption.txt", "w") as f:
        f.write("\n".join(rows) + "\n")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
