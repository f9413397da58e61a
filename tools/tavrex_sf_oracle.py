#!/usr/bin/python3
"""Independent structure factors for Tavrex's GEN_HKL tests, from cctbx.

Run with Debian's interpreter (python3-cctbx):
  /usr/bin/python3 tools/tavrex_sf_oracle.py programs/tavrex/tests/data/checks > \
      programs/tavrex/tests/data/checks/sf_oracle_expected.txt

For each CIF it writes one line per reflection of sin(theta)/lambda <= 0.3 (0.25 for thpp):
  <file> <kind> h k l |F|
where <kind> is
  xray     X-rays of Cu K-alpha1 (1.5406 A), neutral-atom form factors (International Tables,
           four Gaussians and c) with f' and f'' of Sasaki's table at that wavelength;
  neutron  neutron scattering lengths (Neutron News 1992), |F| in 10^-12 cm as Tavrex
           prints it (cctbx's fm divided by 10).
Every reflection is written with all its equivalents and Friedel mates (the four groups are
centrosymmetric, so |F| is the same on all of them).
The displacements are those of the file: isotropic U, or the anisotropic U_ij where the file
gives them (thpp). Each occupancy is the one the file gives, on the site's own multiplicity.
"""
import sys, os
from iotbx import cif
from cctbx import eltbx
from cctbx.eltbx import sasaki
from cctbx import miller

WAVELENGTH = 1.5406
FILES = [("rutile.cif", 0.3), ("zircon.cif", 0.3), ("catio3.cif", 0.3), ("thpp.cif", 0.25)]


def element(scatterer):
    t = scatterer.scattering_type
    return "".join(c for c in t if c.isalpha())


def structure(path):
    xs = list(cif.reader(file_path=path).build_crystal_structures().values())[0]
    for sc in xs.scatterers():
        sc.scattering_type = element(sc).capitalize()
    return xs


def indices(xs, stl_max):
    d_min = 0.5 / stl_max
    ms = miller.build_set(xs.crystal_symmetry(), anomalous_flag=False, d_min=d_min)
    return ms


def main(folder):
    out = []
    for name, stl_max in FILES:
        path = os.path.join(folder, name)
        for kind in ("xray", "neutron"):
            xs = structure(path)
            if kind == "xray":
                xs.scattering_type_registry(table="it1992")
                for sc in xs.scatterers():
                    f = sasaki.table(sc.scattering_type).at_angstrom(WAVELENGTH)
                    sc.fp, sc.fdp = f.fp(), f.fdp()
            else:
                xs.scattering_type_registry(table="neutron")
            ms = indices(xs, stl_max)
            fc = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
            unit = 1.0 if kind == "xray" else 0.1
            full = fc.expand_to_p1().generate_bijvoet_mates()
            for h, f in sorted(zip(full.indices(), full.data())):
                out.append("%s %s %d %d %d %.5f" % (name, kind, h[0], h[1], h[2], unit * abs(f)))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
