#!/usr/bin/python3
"""Electron density of LaMnO3 on an absolute scale, for densmap's tests.

cctbx computes the X-ray structure factors of the published LaMnO3 model (the CIF of
densmap's test data) to d = 0.9 A; the asymmetric unit of them, with F000, is written as a
densmap reflections file. numpy's FFT of the whole sphere of F (the unique set expanded by
cctbx to P 1 with its Friedel mates) gives rho(x) = (1/V) sum_H F(H) exp(-2 pi i H.x) in
e/A^3 on a 32 x 32 x 32 grid; a sample of grid points and the map's extremes are written
as the expected values.

    /usr/bin/python3 tools/densmap/absolute_scale_oracle.py programs/densmap/tests/data
"""
import os
import sys

import numpy as np
from cctbx import crystal, miller, xray
import iotbx.cif

N = 32


def main(out):
    here = os.path.dirname(os.path.abspath(__file__))
    cif = os.path.join(here, "../../programs/densmap/tests/data/LaMnO3.cif")
    xs = iotbx.cif.reader(file_path=cif).build_crystal_structures()
    s = list(xs.values())[0]
    fc = s.structure_factors(d_min=0.9, algorithm="direct").f_calc()
    f000 = s.f_000()
    volume = s.unit_cell().volume()
    with open(os.path.join(out, "lamno3_cctbx.fou"), "w") as f:
        f.write("! LaMnO3 X-ray structure factors from cctbx (asymmetric unit, d >= 0.9 A)\n")
        for (h, k, l), F in zip(fc.indices(), fc.data()):
            amp, phase = abs(F), np.degrees(np.angle(F))
            f.write("%4d%4d%4d%14.5f%14.5f%12.4f\n" % (h, k, l, amp, amp, phase))
    full = fc.expand_to_p1().generate_bijvoet_mates()
    grid = np.zeros((N, N, N), dtype=complex)
    for (h, k, l), F in zip(full.indices(), full.data()):
        grid[h % N, k % N, l % N] += F
    grid[0, 0, 0] += f000
    # sum_H F(H) exp(-2 pi i H.x) at x = (i/N, j/N, k/N): numpy's forward transform.
    rho = np.fft.fftn(grid).real / volume
    rng = np.random.default_rng(20261227)
    points = rng.integers(0, N, size=(24, 3))
    with open(os.path.join(out, "lamno3_cctbx_rho.txt"), "w") as f:
        f.write("# rho(x) in e/A^3 of the cctbx structure factors, x = (i-1, j-1, k-1)/32\n")
        f.write("# F000 %.5f  V %.5f\n" % (f000, volume))
        f.write("max %.6f\nmin %.6f\n" % (rho.max(), rho.min()))
        for i, j, k in points:
            f.write("%3d %3d %3d %14.6f\n" % (i + 1, j + 1, k + 1, rho[i, j, k]))
    print("F000", f000, "V", volume, "max", rho.max(), "reflections", fc.size(), "full", full.size())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
