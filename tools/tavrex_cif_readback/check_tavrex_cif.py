#!/usr/bin/python3
"""Runs tavrex on the dipyridyl fixture with CIF output on, and builds the archive CIF of
the same fixture with CREATE_ARCHIVE; reads the tavrex.cif and tavrex_archive.cif it
writes with two independent CIF readers (gemmi and PyCifRW), checks that both read them
and agree, and writes what they read (cell, group, operators, atoms, anisotropic terms)
as the expectations of the read-back test.

usage: /usr/bin/python3 check_tavrex_cif.py <tavrex binary> <expectations of tavrex.cif>
                                            [<expectations of tavrex_archive.cif>]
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


def write(out, what, lines):
    with open(out, "w") as f:
        f.write("# %s of the dipyridyl fixture as gemmi %s and PyCifRW read it\n" % (what, gemmi.__version__))
        f.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) not in (3, 4):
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
    finally:
        shutil.rmtree(work)
    write(out, "tavrex.cif", results)
    if archive is not None:
        write(sys.argv[3], "tavrex_archive.cif", archive)


if __name__ == "__main__":
    main()
