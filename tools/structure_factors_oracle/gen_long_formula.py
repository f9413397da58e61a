#!/usr/bin/python3
"""A P1 structure file whose formula runs past column 132, and its X-ray |F|^2 from gemmi.

Run with Debian's interpreter: /usr/bin/python3 gen_long_formula.py
It writes into ../../library/structure_factors/tests/data/:
  long_formula_p1.cif      two sites labelled Sc1 and S1, no type symbols; the formula
                           lists trace elements first, so that S1 stands before column
                           132 and Sc1 after it
  gemmi_long_formula.txt   each data line: h k l s F2 (s = sin(theta)/lambda, full cell)
X-rays: International Tables four-Gaussian form factors (it1992), no anomalous terms.
The sites are built here as scandium and sulfur, not read back from the file.
"""
import math
import os

import gemmi

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "library", "structure_factors", "tests", "data")

CELL = (5.213, 6.087, 7.342, 90.0, 90.0, 90.0)
SITES = [("Sc1", "Sc", (0.1180, 0.2270, 0.3410), 0.0085),
         ("S1", "S", (0.6120, 0.2930, 0.7450), 0.0120)]
TRACES = ["Al0.0012", "B0.0008", "Ba0.0021", "Be0.0003", "Bi0.0011", "Ca0.0015", "Cd0.0004",
          "Ce0.0009", "Co0.0013", "Cr0.0007", "Cu0.0018", "Fe0.0024"]
HKL = [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (1, 1, 1), (2, 0, 1), (-1, 2, 3), (3, 1, 2)]


def formula_line():
    words = " ".join(TRACES + ["S1", "Sc1"])
    line = "_chemical_formula_sum '" + words + "'"
    # S1 ends within column 132, Sc1 begins after it
    assert line.index(" S1 ") + 3 <= 132 and line.index("Sc1") >= 132

    return line


def write_cif(path):
    a, b, c, al, be, ga = CELL
    lines = ["data_long_formula",
             formula_line(),
             "_cell_length_a %.3f" % a, "_cell_length_b %.3f" % b, "_cell_length_c %.3f" % c,
             "_cell_angle_alpha %.1f" % al, "_cell_angle_beta %.1f" % be, "_cell_angle_gamma %.1f" % ga,
             "_symmetry_space_group_name_H-M 'P 1'",
             "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
             "_atom_site_U_iso_or_equiv"]
    for label, _, xyz, u in SITES:
        lines.append("%s %.4f %.4f %.4f %.4f" % (label, xyz[0], xyz[1], xyz[2], u))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def intensities():
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*CELL)
    st.spacegroup_hm = "P 1"
    for label, element, xyz, u in SITES:
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.element = gemmi.Element(element)
        site.fract = gemmi.Fractional(*xyz)
        site.occ = 1.0
        site.u_iso = u
        st.add_site(site)
    calc = gemmi.StructureFactorCalculatorX(st.cell)
    out = []
    for h in HKL:
        f = calc.calculate_sf_from_small_structure(st, h)
        s = 0.5 / st.cell.calculate_d(h)
        out.append((h, s, abs(f) ** 2))
    return out


def main():
    write_cif(os.path.join(OUT, "long_formula_p1.cif"))
    with open(os.path.join(OUT, "gemmi_long_formula.txt"), "w") as f:
        f.write("# gemmi %s, X-rays, it1992 form factors; h k l s F2\n" % gemmi.__version__)
        for h, s, f2 in intensities():
            f.write("%d %d %d %.6f %.6f\n" % (h[0], h[1], h[2], s, f2))


if __name__ == "__main__":
    main()
