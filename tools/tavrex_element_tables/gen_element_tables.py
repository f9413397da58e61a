#!/usr/bin/python3
"""Generates the neutron, rare-earth resonance and X-ray attenuation tables of
library/scattering from published data shipped with Debian packages.

- Neutron scattering lengths and cross sections of the elements: Sears, Neutron
  News 3(3) (1992) 26-37, as tabulated by cctbx (b, sigma_abs) and periodictable
  (sigma_inc, and b, sigma_abs of the elements cctbx lacks).
- Energy-dependent scattering lengths of rare-earth nuclides: Lynn and Seeger,
  At. Data Nucl. Data Tables 44 (1990) 191-207, as shipped by periodictable.
- X-ray mass attenuation coefficients for the K-alpha lines of seven anodes:
  International Tables Vol. C (1995) 4.2.4 for the rows quoted below; the other
  rows from the NIST XCOM-based tables of cctbx (elements up to U), interpolated
  at the K-alpha wavelength, and for Np to Cf the total cross sections of xraylib
  (the same photon data, edges included) at the K-alpha energy; all cut to three
  significant figures.

Run with Debian's interpreter: /usr/bin/python3 gen_element_tables.py <library/scattering>
"""
import math
import os
import sys

from cctbx.eltbx import neutron, attenuation_coefficient
import xraylib
import periodictable
from periodictable.nsf_tables import ENERGY_DEPENDENT_TABLES

SYMBOLS = ("H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr "
           "Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb "
           "Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf").split()

# Atomic weights of the calculator's element table (g/mol), for barns per atom.
WEIGHTS = [1.0079, 4.0026, 6.941, 9.01218, 10.81, 12.011, 14.0067, 15.9994, 18.998404, 20.179, 22.98977, 24.305,
           26.98154, 28.0855, 30.97376, 32.06, 35.453, 39.9484, 39.0983, 40.08, 44.9559, 47.905, 50.9415, 51.996,
           54.938, 55.847, 58.9332, 58.7, 63.546, 65.38, 69.72, 72.59, 74.9216, 78.96, 79.904, 83.8, 85.4678, 87.62,
           88.9059, 91.22, 92.9064, 95.94, 98, 101.07, 102.9055, 106.4, 107.868, 112.41, 114.82, 118.69, 121.75,
           127.6, 126.9045, 131.3, 132.9024, 137.33, 138.9055, 140.12, 140.9077, 144.24, 145, 150.4, 151.96,
           157.25, 158.9254, 162.5, 164.9304, 167.26, 168.9342, 173.04, 174.967, 178.49, 180.9479, 183.85, 186.207,
           190.2, 192.22, 195.09, 196.9665, 200.59, 204.37, 207.2, 208.9804, 209, 210, 222, 223, 226, 227.0278,
           232.0381, 231.0359, 238.029, 237.0482, 244, 243, 247, 247, 251]


def sig(x, n=4):
    if x == 0:
        return 0.0
    return float(f"{x:.{n}g}")


def fmt(x):
    s = repr(float(x))
    if "e" in s or "E" in s:
        s = f"{x:.6e}"
    return s + "f"


# ------------------------------------------------------------------ neutron
NEUTRON_ENTRIES = list(range(1, 84)) + [88] + list(range(90, 97))
NO_INCOHERENT = {"He", "O", "Sb", "Xe", "Ce", "Gd", "Ir", "Ra", "Th", "Pu", "Cm"}


def neutron_row(symbol):
    el = periodictable.D if symbol == "D" else getattr(periodictable, symbol)
    try:
        t = neutron.neutron_news_1992_table(symbol, True)
        b = sig(t.bound_coh_scatt_length().real, 5)
        a = sig(t.abs_cross_sect(), 5)
    except (RuntimeError, ValueError):
        b = sig(el.neutron.b_c, 5)
        a = sig(el.neutron.absorption, 5)
    inc = 0.0 if symbol in NO_INCOHERENT else sig(el.neutron.incoherent, 5)
    # Scattering lengths in 1e-12 cm (the tables give fm).
    return sig(b / 10.0, 5), inc, a


def gen_neutron():
    rows = {}
    for z in NEUTRON_ENTRIES:
        rows[z] = neutron_row(SYMBOLS[z - 1])
    b, inc, _ = neutron_row("D")
    rows[201] = (b, inc, 0.00052)  # 5.19e-4 barn, kept at two figures
    telling = {1: (-0.3739, 80.26, 0.3326), 2: (0.326, 0, 0.00747), 5: (0.53, 1.7, 767), 23: (-0.03824, 5.08, 5.08),
               26: (0.945, 0.4, 2.56), 48: (0.487, 3.46, 2520), 62: (0.08, 39, 5922), 64: (0.65, 0, 49700),
               88: (1.0, 0, 12.8), 92: (0.8417, 0.005, 7.57), 201: (0.6671, 2.05, 0.00052)}
    for z, want in telling.items():
        got = rows[z]
        assert all(abs(g - w) <= 1e-6 * max(1, abs(w)) for g, w in zip(got, want)), (z, got, want)
    return rows


# ------------------------------------------------------------------ X-rays
# K-alpha (weighted mean) wavelengths of the anodes Ag, Mo, Cu, Ni, Co, Fe, Cr.
KALPHA = [0.5608, 0.7107, 1.5418, 1.6591, 1.7902, 1.9373, 2.2909]
ITC_ROWS = {
    1: ([0.367, 0.373, 0.391, 0.394, 0.397, 0.400, 0.412], [0.614, 0.624, 0.655, 0.659, 0.664, 0.670, 0.689]),
    6: ([0.374, 0.576, 4.51, 5.62, 7.07, 8.99, 15.0], [7.45, 11.5, 89.9, 112, 141, 179, 299]),
    8: ([0.685, 1.22, 11.5, 14.3, 18.0, 22.8, 37.8], [18.2, 32.5, 304, 380, 478, 606, 1000]),
    29: ([25.6, 49.1, 51.8, 63.3, 78.0, 96.8, 153], [2710, 5180, 5470, 6680, 8230, 10200, 16100]),
    42: ([72.0, 18.8, 154, 188, 230, 284, 442], [11500, 3000, 24600, 29900, 36600, 45200, 70500]),
}
AVOGADRO_E24 = 0.6022137
HC_KEV_A = 12.398419843320026  # photon energy (keV) times wavelength (A)


def gen_xray():
    rows = {}
    for z in range(1, 99):
        if z in ITC_ROWS:
            rows[z] = ITC_ROWS[z]
            continue
        if z > 92:
            # Beyond uranium: xraylib, at the photon energy of each line.
            mu_rho = [xraylib.CS_Total(z, HC_KEV_A / l) for l in KALPHA]
        else:
            t = attenuation_coefficient.get_table(SYMBOLS[z - 1])
            mu_rho = [t.mu_rho_at_angstrom(l) for l in KALPHA]
        mu = [sig(m, 3) for m in mu_rho]
        sigma = [sig(m * WEIGHTS[z - 1] / AVOGADRO_E24, 3) for m in mu_rho]
        rows[z] = (mu, sigma)
    return rows


# ------------------------------------------------------------------ resonances
NUCLIDES = [("Sm", None), ("Sm", 149), ("Eu", None), ("Eu", 151), ("Gd", None), ("Gd", 155), ("Gd", 157),
            ("Dy", 164), ("Er", None), ("Er", 167), ("Yb", None), ("Yb", 168), ("Yb", 174), ("Lu", 176)]
COUNTS = [50, 50, 60, 60, 66, 90, 100, 11, 60, 60, 40, 40, 11, 50]
# Values the shipped transcription reads wrong, with the published ones: Eu_nat at 0.37 eV has
# b'' -3.58 (the row's modulus 4.78 and the neighbouring b'' follow from it; -3.38 does not, and
# b''(Eu_nat)/b''(Eu_151) is 0.486 at 0.35 to 0.38 eV only with -3.58).
CORRECTIONS = {(("Eu", None), 0.37): (3.17, -3.58, 4.78)}


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main(out):
    n = gen_neutron()
    lines = ["// Generated by tools/tavrex_element_tables/gen_element_tables.py; do not edit by hand.",
             "// Neutron data of the elements (Sears 1992), rare-earth resonance scattering lengths",
             "// (Lynn and Seeger 1990) and X-ray attenuation for seven anodes.",
             '#include "scattering/element_tables.h"', "", "namespace odx {", "",
             f"const std::array<Neutron_Element_Row, {len(n)}> Neutron_Element_Rows{{{{"]
    for z in sorted(n):
        b, inc, a = n[z]
        lines.append(f"    {{{z}, {fmt(b)}, {fmt(inc)}, {fmt(a)}}},")
    lines += ["}};", ""]

    x = gen_xray()
    lines.append(f"const std::array<Xray_Attenuation_Row, {len(x)}> Xray_Attenuation_Rows{{{{")
    for z in sorted(x):
        mu, sg = x[z]
        lines.append(f"    {{{z}, {{{', '.join(fmt(v) for v in mu)}}},")
        lines.append(f"     {{{', '.join(fmt(v) for v in sg)}}}}},")
    lines += ["}};", ""]

    lines.append("const std::array<Resonance_Table_Type, 14> Resonance_Tables{{")
    names = ["Sm_nat", "Sm_149", "Eu_nat", "Eu_151", "Gd_nat", "Gd_155", "Gd_157", "Dy_164", "Er_nat", "Er_167",
             "Yb_nat", "Yb_168", "Yb_174", "Lu_176"]
    total = 0
    for (key, count, name) in zip(NUCLIDES, COUNTS, names):
        rows = ENERGY_DEPENDENT_TABLES[key]
        assert len(rows) == count, (key, len(rows))
        total += 4 * count
        lines.append(f'    {{"{name}", {count}, {{{{')
        for e, br, bi, m in rows:
            br, bi, m = CORRECTIONS.get((key, e), (br, bi, m))
            lines.append(f"        {{{fmt(e)}, {fmt(br)}, {fmt(bi)}, {fmt(m)}}},")
        lines.append("    }}},")
    assert total == 2992
    lines += ["}};", "", "}  // namespace odx", ""]
    write(os.path.join(out, "element_tables_data.cpp"), "\n".join(lines))
    print(len(n), "neutron rows,", len(x), "X-ray rows,", total, "resonance values")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
