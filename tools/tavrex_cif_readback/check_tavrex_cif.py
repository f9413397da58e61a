#!/usr/bin/python3
"""Runs tavrex on the dipyridyl fixture with CIF output on, and builds the archive CIF of
the same fixture with CREATE_ARCHIVE; reads the tavrex.cif and tavrex_archive.cif it
writes with two independent CIF readers (gemmi and PyCifRW), checks that both read them
and agree, and writes what they read (cell, group, operators, atoms, anisotropic terms)
as the expectations of the read-back test. With a third name it also runs the structure
keywords on rutile (cell, group, atoms, atom listing, CONN with angles) and writes what
the two readers find in that tavrex.cif (cell, group, atoms, bond and angle rows).

usage: /usr/bin/python3 check_tavrex_cif.py <tavrex binary> <expectations of tavrex.cif>
                                            [<expectations of tavrex_archive.cif>
                                             [<expectations of the rutile tavrex.cif>]]
Run it from the repository root; it works in a temporary folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import CifFile
import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "programs", "tavrex", "tests", "data")
FIXTURE = "cif_dipyridyl.cif"
KEYWORDS = "ACTA\nREAD_CIF cif_dipyridyl.cif\n"

CELL = ["_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"]
SITE = ["_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
        "_atom_site_fract_z", "_atom_site_U_iso_or_equiv", "_atom_site_adp_type", "_atom_site_occupancy"]
ANISO = ["_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
         "_atom_site_aniso_U_23", "_atom_site_aniso_U_13", "_atom_site_aniso_U_12"]


def number(text):
    """A CIF number without its standard uncertainty."""
    return float(text.split("(")[0])


def unquote(text):
    text = text.strip()
    if len(text) >= 2 and text[0] == text[-1] and text[0] in "'\"":
        return text[1:-1]
    return text


def summary(cell, hm, hall, it, ops, sites, aniso):
    lines = ["cell " + " ".join("%.4f" % number(v) for v in cell),
             "hm " + unquote(hm), "hall " + unquote(hall), "number " + it.strip(),
             "operators %d" % len(ops)]
    lines += ["op " + unquote(o).replace(" ", "") for o in ops]
    for row in sites:
        label, typ, x, y, z, u, kind, occ = row
        lines.append("atom %s %s %.5f %.5f %.5f %.5f %s %.5f" % (label, typ, number(x), number(y), number(z),
                                                               number(u), kind, number(occ)))
    for row in aniso:
        lines.append("aniso %s " % row[0] + " ".join("%.5f" % number(v) for v in row[1:]))
    return lines


def gemmi_view(path):
    block = gemmi.cif.read_file(path).sole_block()
    cell = [block.find_value(t) for t in CELL]
    sites = [list(r) for r in block.find(SITE)]
    aniso = [list(r) for r in block.find(ANISO)]
    ops = list(block.find_loop("_space_group_symop_operation_xyz"))
    return summary(cell, block.find_value("_space_group_name_H-M_alt"), block.find_value("_space_group_name_Hall"),
                   block.find_value("_space_group_IT_number"), ops, sites, aniso)


def pycifrw_view(path):
    cf = CifFile.ReadCif(path)
    block = cf[cf.keys()[0]]
    cell = [block[t] for t in CELL]
    sites = list(zip(*[block[t] for t in SITE]))
    aniso = list(zip(*[block[t] for t in ANISO]))
    ops = block["_space_group_symop_operation_xyz"]
    # PyCifRW removes the quotes of quoted values itself.
    return summary(cell, block["_space_group_name_H-M_alt"], block["_space_group_name_Hall"],
                   block["_space_group_IT_number"], ops, sites, aniso)


def both_views(path):
    g = gemmi_view(path)
    p = pycifrw_view(path)
    if g != p:
        for a, b in zip(g, p):
            if a != b:
                print("gemmi  : " + a + "\nPyCifRW: " + b)
        sys.exit("the two readers disagree on " + os.path.basename(path))
    return g


RUTILE = ("ACTA\nCELL 4.594 4.594 2.959 90 90 90\nSPGR P 42/m n m\nATOM Ti1 Ti4+ 0 0 0 0.4\n"
          "ATOM O1 O2- 0.3053 0.3053 0 0.5\nATOM_LIST\nCONN Ti1 ANG 2.2\n")
BOND = ["_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
        "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"]
ANGLE = ["_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
         "_geom_angle", "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_3", "_geom_angle_publ_flag"]


def geometry_summary(cell, hm, sites, bonds, angles):
    lines = ["cell " + " ".join("%.4f" % number(v) for v in cell), "hm " + unquote(hm)]
    for row in sites:
        lines.append("atom %s %s %.5f %.5f %.5f %.5f %s %.5f" % (row[0], row[1], number(row[2]), number(row[3]),
                                                               number(row[4]), number(row[5]), row[6], number(row[7])))
    lines += ["bond %s %s %.5f %s %s" % (r[0], r[1], number(r[2]), r[3], r[4]) for r in bonds]
    lines += ["angle %s %s %s %.4f %s %s %s" % (r[0], r[1], r[2], number(r[3]), r[4], r[5], r[6]) for r in angles]
    return lines


def geometry_views(path):
    block = gemmi.cif.read_file(path).sole_block()
    g = geometry_summary([block.find_value(t) for t in CELL], block.find_value("_space_group_name_H-M_alt"),
                         [list(r) for r in block.find(SITE)], [list(r) for r in block.find(BOND)],
                         [list(r) for r in block.find(ANGLE)])
    cf = CifFile.ReadCif(path)
    b = cf[cf.keys()[0]]
    p = geometry_summary([b[t] for t in CELL], b["_space_group_name_H-M_alt"], list(zip(*[b[t] for t in SITE])),
                         list(zip(*[b[t] for t in BOND])), list(zip(*[b[t] for t in ANGLE])))
    # gemmi keeps the CIF marks "." and "?" as written; PyCifRW gives them the same way.
    if g != p:
        for a, c in zip(g, p):
            if a != c:
                print("gemmi  : " + a + "\nPyCifRW: " + c)
        sys.exit("the two readers disagree on the rutile tavrex.cif")
    return g


def write(out, what, lines, fixture="the dipyridyl fixture"):
    with open(out, "w") as f:
        f.write("# %s of %s as gemmi %s and PyCifRW read it\n" % (what, fixture, gemmi.__version__))
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    tavrex, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(DATA, FIXTURE), work)
        with open(os.path.join(work, "run.cfl"), "w") as f:
            f.write(KEYWORDS)
        subprocess.run([tavrex, "run.cfl"], cwd=work, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = both_views(os.path.join(work, "tavrex.cif"))
        archive = None
        if len(sys.argv) == 4:
            shutil.copy(os.path.join(DATA, FIXTURE), os.path.join(work, "job.cif"))
            shutil.copy(os.path.join(DATA, "cif_archive_import.cif"), os.path.join(work, "import.cif"))
            subprocess.run([tavrex, "CREATE_ARCHIVE", "job", "import"], cwd=work, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            archive = both_views(os.path.join(work, "tavrex_archive.cif"))
        rutile = None
        if len(sys.argv) == 5:
            geometry = os.path.join(work, "rutile")
            os.mkdir(geometry)
            with open(os.path.join(geometry, "run.cfl"), "w") as f:
                f.write(RUTILE)
            subprocess.run([tavrex, "run.cfl"], cwd=geometry, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            rutile = geometry_views(os.path.join(geometry, "tavrex.cif"))
    finally:
        shutil.rmtree(work)
    write(out, "tavrex.cif", results)
    if archive is not None:
        write(sys.argv[3], "tavrex_archive.cif", archive)
    if rutile is not None:
        write(sys.argv[4], "tavrex.cif", rutile, "the rutile structure keywords")


if __name__ == "__main__":
    main()
