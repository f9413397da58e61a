#!/usr/bin/python3
"""Expected cell, space-group number and atom-site count of real CIF files, by gemmi.

Usage: /usr/bin/python3 real_cif_table.py FILE.cif ... > real_cifs.txt
Each output line: name | a b c alpha beta gamma | group number | atom sites | block |
atoms in the unit cell (the sum of the site multiplicities)
The group comes from the file's symmetry operators when it lists them, else from
its Hermann-Mauguin or Hall symbol.
"""
import math
import os
import sys

import gemmi


def group_ops(block):
    ops = block.find_values('_symmetry_equiv_pos_as_xyz') or block.find_values('_space_group_symop_operation_xyz')
    if ops:
        try:
            return gemmi.GroupOps([gemmi.Op(gemmi.cif.as_string(v)) for v in ops])
        except RuntimeError:
            pass
    for tag in ('_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt'):
        v = block.find_value(tag)
        if v:
            g = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(v))
            if g:
                return g.operations()
    return None


def atoms_in_cell(block):
    """Sum over the sites of the number of distinct images in the unit cell.

    Images are equal within 0.01 per coordinate (modulo 1), the readers' site tolerance:
    a special position written with rounded coordinates (0.3333 for 1/3) keeps its
    multiplicity.
    """
    ops = group_ops(block)
    xs = [gemmi.cif.as_number(v) for v in block.find_values('_atom_site_fract_x')]
    ys = [gemmi.cif.as_number(v) for v in block.find_values('_atom_site_fract_y')]
    zs = [gemmi.cif.as_number(v) for v in block.find_values('_atom_site_fract_z')]
    total = 0
    for x, y, z in zip(xs, ys, zs):
        images = []
        for op in ops:
            p = op.apply_to_xyz([x, y, z])
            p = [c - math.floor(c) for c in p]
            if not any(all(min(abs(a - b), 1 - abs(a - b)) < 0.01 for a, b in zip(p, q)) for q in images):
                images.append(p)
        total += len(images)
    return total


def group_number(block):
    ops = block.find_values('_symmetry_equiv_pos_as_xyz') or block.find_values('_space_group_symop_operation_xyz')
    if ops:
        triplets = [gemmi.cif.as_string(v) for v in ops]
        try:
            g = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(t) for t in triplets]))
        except RuntimeError:
            g = None
        if g:
            return g.number
    for tag in ('_symmetry_space_group_name_H-M', '_space_group_name_H-M_alt',
                '_symmetry_space_group_name_Hall', '_space_group_name_Hall'):
        v = block.find_value(tag)
        if v and gemmi.cif.as_string(v) not in ('?', '.'):
            g = gemmi.find_spacegroup_by_name(gemmi.cif.as_string(v))
            if g:
                return g.number
    return 0


def main():
    for path in sys.argv[1:]:
        doc = gemmi.cif.read(path)
        for k, block in enumerate(doc):
            if block.name == 'global':
                continue
            cell = [gemmi.cif.as_number(block.find_value(t)) for t in (
                '_cell_length_a', '_cell_length_b', '_cell_length_c',
                '_cell_angle_alpha', '_cell_angle_beta', '_cell_angle_gamma')]
            sites = len(block.find_values('_atom_site_fract_x'))
            in_cell = atoms_in_cell(block)
            print('%s | %s | %d | %d | %d | %d' % (os.path.basename(path), ' '.join('%.5f' % x for x in cell),
                                                   group_number(block), sites, k + 1, in_cell))


if __name__ == '__main__':
    main()
