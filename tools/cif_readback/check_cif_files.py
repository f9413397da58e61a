#!/usr/bin/python3
"""Reads the CIF files that korvcon writes for a refined run with two independent CIF
readers (gemmi and PyCifRW), checks that both read them without error and agree, and
writes what they read (cell, group, atoms; point and reflection counts) as the
expectations of the end-to-end test.

usage: /usr/bin/python3 check_cif_files.py <korvcon> <output expectations file>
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
DATA = os.path.join(ROOT, "engine", "export", "tests", "data")
EXAMPLES = os.path.join(ROOT, "examples", "korvcon")


def run(korvcon, work):
    shutil.copy(os.path.join(DATA, "garnet_cif.pcr"), os.path.join(work, "garnet.pcr"))
    for f in ("garnet.raw", "korvane.dim"):
        shutil.copy(os.path.join(EXAMPLES, f), work)
    env = dict(os.environ, KORVANE=work)
    subprocess.run([korvcon, "garnet", "garnet.raw"], cwd=work, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


CELL = ["_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"]
SITE = ["_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
        "_atom_site_occupancy", "_atom_site_type_symbol"]


def gemmi_view(path, block):
    doc = gemmi.cif.read_file(path)
    b = doc.find_block(block)
    cell = [b.find_value(t) for t in CELL]
    hm = gemmi.cif.as_string(b.find_value("_symmetry_space_group_name_H-M"))
    ops = len(b.find_values("_symmetry_equiv_pos_as_xyz"))
    atoms = [list(r) for r in b.find(SITE)]
    return cell, hm, ops, atoms


def pycifrw_view(path, block):
    cf = CifFile.ReadCif(path)
    b = cf[block]
    cell = [b[t] for t in CELL]
    hm = b["_symmetry_space_group_name_H-M"]
    ops = len(b["_symmetry_equiv_pos_as_xyz"])
    atoms = [list(r) for r in zip(*[b[t] for t in SITE])]
    return cell, hm, ops, atoms


def profile_counts(path, block):
    b = gemmi.cif.read_file(path).find_block(block)
    pts = len(b.find_values("_pd_proc_point_id"))
    refl = len(b.find_values("_refln_index_h"))
    cf = CifFile.ReadCif(path)[block]
    assert pts == len(cf["_pd_proc_point_id"]) and refl == len(cf["_refln_index_h"])
    assert pts == int(b.find_value("_pd_proc_number_of_points"))
    return pts, refl


def main():
    korvcon, out = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    try:
        run(korvcon, work)
        report = os.path.join(work, "garnet.cif")
        g = gemmi_view(report, "Garnet")
        p = pycifrw_view(report, "Garnet")
        assert g[0] == p[0] and g[1] == p[1] and g[2] == p[2], (g[:3], p[:3])
        assert g[3] == p[3], (g[3], p[3])
        # gemmi builds the small structure too: the cell and group it understands.
        st = gemmi.make_small_structure_from_block(gemmi.cif.read_file(report).find_block("Garnet"))
        assert abs(st.cell.a - float(g[0][0].split("(")[0])) < 1e-6
        assert st.find_spacegroup().hm == "I a -3 d", st.find_spacegroup().hm
        pts, refl = profile_counts(os.path.join(work, "garnet_prof.cif"), "garnet")
        with open(out, "w") as f:
            f.write("# Read by gemmi %s and PyCifRW from the files korvcon writes for garnet_cif.pcr\n"
                    % gemmi.__version__)
            f.write("cell " + " ".join(g[0]) + "\n")
            f.write("group " + g[1] + "\n")
            f.write("operators %d\n" % g[2])
            for a in g[3]:
                f.write("atom " + " ".join(a) + "\n")
            f.write("points %d\n" % pts)
            f.write("reflections %d\n" % refl)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
