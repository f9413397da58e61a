#!/usr/bin/python3
"""What gemmi reads from the magnetic CIF files korvcon writes.

Usage: /usr/bin/python3 read_with_gemmi.py FILE.mcif > expected.txt

Prints the number of data blocks, the magnetic group (when the file names one), the cell, the number of magnetic operations (with centrings) and every moment row,
one line each, as the export tests compare them with the library's own reader. gemmi
parses the whole file; a syntax error stops the script.
"""
import sys

import gemmi


def number(v):
    return gemmi.cif.as_number(v)


def main(path):
    doc = gemmi.cif.read_file(path)
    # The full file opens with a "data_global" block before the structure's own.
    block = doc[len(doc) - 1]
    print("# gemmi", gemmi.__version__, "reading", path.split("/")[-1])
    print("blocks", len(doc))
    bns = block.find_value("_space_group.magn_name_BNS")
    if bns is not None and gemmi.cif.as_string(bns) not in ("", "?"):
        print("group", gemmi.cif.as_string(block.find_value("_space_group.magn_number_BNS")), gemmi.cif.as_string(bns))
    cell = [number(block.find_value(t)) for t in (
        "_cell_length_a", "_cell_length_b", "_cell_length_c",
        "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma")]
    print("cell", " ".join("%.5f" % c for c in cell))
    ops = block.find_values("_space_group_symop_magn_operation.xyz")
    cen = block.find_values("_space_group_symop_magn_centering.xyz")
    print("operations", len(ops) * max(len(cen), 1))
    ops_tr = [o.split(",")[-1] for o in ops]
    print("time_reversal", " ".join(ops_tr))
    table = block.find("_atom_site_moment.", ["label", "crystalaxis_x", "crystalaxis_y", "crystalaxis_z"])
    for row in table:
        print("moment", row[0], " ".join("%.5f" % number(row[i]) for i in (1, 2, 3)))


if __name__ == "__main__":
    main(sys.argv[1])
