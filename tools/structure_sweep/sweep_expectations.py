#!/usr/bin/python3
"""Expected atoms in the cell, |F|^2 and group numbers of real CIF and SHELX files, by
cctbx and spglib.

Usage (Debian's interpreter; python3-cctbx, python3-spglib, pymatgen-test-files,
python3-pyobjcryst, cif2hkl and python3-openbabel installed):
    /usr/bin/python3 sweep_expectations.py --write-shelx   # writes the SHELX files first
    /usr/bin/python3 sweep_expectations.py > ../../examples/structure_files/tests/data/sweep_expected.txt

Files: every CIF of pymatgen-test-files, of the pyobjcryst test data and of the cif2hkl
examples, the CIF and SHELX files of the cctbx regression data (iotbx, smtbx), the
openbabel example CIF, and SHELX result files that --write-shelx makes from the
pyobjcryst structures in the layout SHELXL writes (anisotropic atoms over a line ending
in "=", fixed occupation factors 10 + sof, LATT and SYMM of the group). Each file is
read by cctbx (iotbx.cif, iotbx.shelx; sites within 0.5 angstrom of a special position
are put on it), its first data block holding atoms for a CIF.

Output, per file:
    file <key> <mode> <atoms in the unit cell> <number of reflections> <spglib number> [notes]
    <h> <k> <l> <|F|^2 X-ray> <|F|^2 neutron>     (50 lines: reflections spread over d >= 0.7 A;
                                                  "-" for neutrons when an element has no length)
or  skip <key> <reason>          when cctbx cannot build the structure.
|F|^2: direct summation over the whole cell, no anomalous terms. X-ray: International
Tables four-Gaussian factors (it1992) of the file's scattering types, ions under their
ionic form (an ion the table lacks: the neutral atom, noted after the number); neutron:
the bound coherent lengths of the elements (Neutron News 1992), in units of 10 fm
(1e-12 cm), so that |F|^2 is in 1e-24 cm^2. spglib number: the number that spglib gives the
group of the file's operators (centring translations included). Keys: pymatgen/<path>,
pyobjcryst/<name>, cif2hkl/<name>, cctbx/<name>, openbabel/<name>, shelx/<name>.
"""
import glob
import math
import os
import re
import sys

import iotbx.cif
import iotbx.shelx
import spglib
from cctbx import adptbx, miller
from cctbx.array_family import flex
from cctbx.eltbx import xray_scattering

PYMATGEN = "/usr/share/doc/pymatgen-test-files/examples/test_files"
PYOBJCRYST = "/usr/lib/python3/dist-packages/pyobjcryst/tests/testdata"
CIF2HKL = "/usr/share/doc/cif2hkl/examples"
CCTBX = ["/usr/lib/python3/dist-packages/iotbx/regression/data",
         "/usr/lib/python3/dist-packages/smtbx/regression/test_data"]
OPENBABEL = "/usr/share/doc/python3-openbabel/examples"
HERE = os.path.dirname(os.path.abspath(__file__))
SHELX_DIR = os.path.join(HERE, "../../examples/structure_files/tests/data/files/shelx")
N_REFLECTIONS = 50


def sources():
    out = []
    for p in sorted(glob.glob(PYMATGEN + "/**/*.cif", recursive=True)):
        out.append(("pymatgen/" + os.path.relpath(p, PYMATGEN), p, "cif"))
    for p in sorted(glob.glob(PYMATGEN + "/**/*.res", recursive=True)):
        out.append(("pymatgen/" + os.path.relpath(p, PYMATGEN), p, "shx"))
    for p in sorted(glob.glob(PYOBJCRYST + "/*.cif")):
        out.append(("pyobjcryst/" + os.path.basename(p), p, "cif"))
    for p in sorted(glob.glob(CIF2HKL + "/*.cif")):
        out.append(("cif2hkl/" + os.path.basename(p), p, "cif"))
    for d in CCTBX:
        for p in sorted(glob.glob(d + "/*.cif")):
            out.append(("cctbx/" + os.path.basename(p), p, "cif"))
        for p in sorted(glob.glob(d + "/*.res") + glob.glob(d + "/*.ins")):
            out.append(("cctbx/" + os.path.basename(p), p, "shx"))
    for p in sorted(glob.glob(OPENBABEL + "/*.cif")):
        out.append(("openbabel/" + os.path.basename(p), p, "cif"))
    for p in sorted(glob.glob(SHELX_DIR + "/*.res")):
        out.append(("shelx/" + os.path.basename(p), p, "shx"))
    return out


def first_block_structure(path):
    model = iotbx.cif.reader(file_path=path).model()
    # The first block that holds atom sites (data_global included when it does).
    names = [n for n in model.keys() if "_atom_site_fract_x" in model[n]
             or "_atom_site_label" in model[n]] or list(model.keys())
    if not names:
        raise ValueError("no data block")
    structures = iotbx.cif.builders.crystal_structure_builder
    block = model[names[0]]
    return structures(block).structure


def set_table(xs):
    """it1992 factors of the file's types; an ion the table lacks becomes its element."""
    notes = []
    for sc in xs.scatterers():
        t = sc.scattering_type
        try:
            xray_scattering.it1992(t, True)
        except Exception:
            element = re.sub(r"[^A-Za-z]", "", t)[:2]
            element = element[:1].upper() + element[1:].lower()
            try:
                xray_scattering.it1992(element, True)
            except Exception:
                element = element[:1]
            notes.append("%s->%s" % (t, element))
            sc.scattering_type = element
    xs.scattering_type_registry(table="it1992")
    return sorted(set(notes))


def element_of(t):
    e = re.sub(r"[^A-Za-z]", "", t)[:2]
    e = e[:1].upper() + e[1:].lower()
    try:
        xray_scattering.it1992(e, True)
    except Exception:
        e = e[:1]
    return e


def spglib_number(xs):
    """The number that spglib gives the file's own operators (the whole group, centring
    translations included): the identification of the group the file declares."""
    sg = xs.space_group()
    rotations, translations = [], []
    for op in sg.all_ops():
        r = op.r().as_double()
        rotations.append([[int(round(r[3 * i + j])) for j in range(3)] for i in range(3)])
        translations.append(list(op.t().as_double()))
    hall = spglib.get_hall_number_from_symmetry(rotations, translations, symprec=1e-5)
    if not hall:
        return 0
    return spglib.get_spacegroup_type(hall)["number"]


def neutron_f2(xs, ms):
    xn = xs.deep_copy_scatterers()
    for sc in xn.scatterers():
        sc.scattering_type = element_of(sc.scattering_type)
    try:
        xn.scattering_type_registry(table="neutron")
    except Exception:  # an element without a tabulated length: no neutron values
        return None
    fc = ms.structure_factors_from_scatterers(xray_structure=xn, algorithm="direct").f_calc().data()
    return [abs(f) ** 2 / 100.0 for f in fc]


def reflections(xs):
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=0.7)
    idx = sorted(ms.indices(), key=lambda h: (-xs.unit_cell().d(h), h))
    if len(idx) > N_REFLECTIONS:
        step = len(idx) / float(N_REFLECTIONS)
        idx = [idx[int(k * step)] for k in range(N_REFLECTIONS)]
    return idx


def expectations(key, path, mode):
    try:
        if mode == "shx":
            xs = iotbx.shelx._cctbx_xray_structure_from(file=open(path))
        else:
            xs = first_block_structure(path)
        if xs.scatterers().size() == 0:
            raise ValueError("no atoms")
        notes = set_table(xs)
        n_cell = xs.expand_to_p1().scatterers().size()
        idx = reflections(xs)
        ms = miller.set(crystal_symmetry=xs, indices=flex.miller_index(idx), anomalous_flag=False)
        fc = ms.structure_factors_from_scatterers(xray_structure=xs, algorithm="direct").f_calc().data()
        fn = neutron_f2(xs, ms)
        number = spglib_number(xs)
    except Exception as e:  # the reason goes to the table
        text = (str(e).splitlines() or [type(e).__name__])[0][:100]
        return ["skip %s %s: %s" % (key, type(e).__name__, text)]
    head = "file %s %s %d %d %d" % (key, mode, n_cell, len(idx), number)
    if notes:
        head += " " + ",".join(notes)
    lines = [head]
    for k, (h, f) in enumerate(zip(idx, fc)):
        n = "%.8g" % fn[k] if fn is not None else "-"
        lines.append("%d %d %d %.8g %s" % (h[0], h[1], h[2], abs(f) ** 2, n))
    return lines


# ---------------------------------------------------------------- SHELX files

LATT = {"P": 1, "I": 2, "R": 3, "F": 4, "A": 5, "B": 6, "C": 7}


def shelx_lines(xs, title):
    sg = xs.space_group()
    uc = xs.unit_cell()
    z = sg.conventional_centring_type_symbol()
    n = LATT[z]
    if sg.is_centric() and sg.is_origin_centric():
        latt = n
        ops = [sg(0, 0, i) for i in range(1, sg.n_smx())]
    else:
        latt = -n
        ops = [sg(0, i_inv, i) for i_inv in range(sg.f_inv()) for i in range(sg.n_smx())][1:]
    p = uc.parameters()
    elements = []
    for sc in xs.scatterers():
        e = re.sub(r"[^A-Za-z]", "", sc.scattering_type)[:2]
        e = e[:1].upper() + e[1:].lower()
        if e not in elements:
            elements.append(e)
    counts = [0] * len(elements)
    l = ["TITL %s" % title,
         "CELL  0.71073 %9.4f %9.4f %9.4f %9.3f %9.3f %9.3f" % p,
         "ZERR %7.2f   0.0010   0.0010   0.0010    0.000    0.000    0.000" % sg.order_z(),
         "LATT %d" % latt]
    for op in ops:
        l.append("SYMM %s" % op.as_xyz().upper().replace(",", ", "))
    sym = xs.site_symmetry_table()
    atoms = []
    previous_ueq = False
    for i, sc in enumerate(xs.scatterers()):
        e = re.sub(r"[^A-Za-z]", "", sc.scattering_type)[:2]
        e = e[:1].upper() + e[1:].lower()
        k = elements.index(e)
        mult = sym.get(i).multiplicity()
        counts[k] += mult * sc.occupancy
        sof = 10.0 + sc.occupancy * mult / sg.order_z()
        label = (e + str(i + 1))[:4]
        x, y, zz = sc.site
        head = "%-4s %3d %11.6f %11.6f %11.6f %11.5f" % (label, k + 1, x, y, zz, sof)
        if sc.flags.use_u_aniso():
            u = adptbx.u_star_as_u_cif(uc, sc.u_star)
            terms = ["%10.5f" % v for v in (u[0], u[1], u[2], u[5], u[4], u[3])]
            # SHELXL's split (U11 U22 =), then two others that "=" allows.
            split = (2, 3, 6)[i % 3]
            if split == 6:
                atoms.append(head + " " + " ".join(terms))
            else:
                atoms.append(head + " " + " ".join(terms[:split]) + " =")
                atoms.append("        " + " ".join(terms[split:]))
        elif e == "H" and atoms and previous_ueq:
            # A riding hydrogen: 1.2 times the U of the atom before it.
            atoms.insert(len(atoms), "AFIX 43")
            atoms.append(head + "   -1.20000")
            atoms.append("AFIX 0")
        else:
            atoms.append(head + " %10.5f" % max(sc.u_iso, 0.0))
        if e != "H":
            previous_ueq = True
    l.append("SFAC " + " ".join(elements))
    l.append("UNIT " + " ".join("%g" % round(c, 3) for c in counts))
    l += ["L.S. 10", "ACTA", "FMAP 2", "PLAN 20", "WGHT    0.100000", "FVAR       1.00000"]
    l += atoms
    l += ["HKLF 4", "", "REM  %s" % title, "END", "", "WGHT      0.1000",
          "Q1    1   0.1234  0.2345  0.3456  11.00000  0.05    0.21"]
    return l


def write_shelx():
    os.makedirs(SHELX_DIR, exist_ok=True)
    for p in sorted(glob.glob(PYOBJCRYST + "/*.cif")):
        name = os.path.splitext(os.path.basename(p))[0]
        try:
            xs = first_block_structure(p)
        except Exception:
            continue
        if xs.scatterers().size() == 0:
            continue
        with open(os.path.join(SHELX_DIR, name + ".res"), "w") as out:
            out.write("\n".join(shelx_lines(xs, name)) + "\n")


def main():
    if "--write-shelx" in sys.argv:
        write_shelx()
        return
    print("# atoms in the cell, |F|^2 (X-ray, neutron) and group numbers of real structure files, by cctbx and spglib (tools/structure_sweep)")
    for key, path, mode in sources():
        print("\n".join(expectations(key, path, mode)))


if __name__ == "__main__":
    main()
