"""Anomalous-dispersion table: f' and f'' of H to Bk and the null scatterer for the
K-alpha radiation of Cr, Fe, Cu, Mo and Ag.

The values of record are those of the International Tables for X-ray
Crystallography Vol. IV, Table 2.3.1, to three decimals. That table is not at hand
here: the rows in TELLING carry it verbatim; every other row is computed from the
Sasaki (1989) tables of cctbx.eltbx.sasaki at the K-alpha1 wavelengths of the anode
table and rounded to three decimals (Po to Pa, which those tables lack, from gemmi's
Cromer-Liberman calculation with the relativistic f' term interpolated between Pb
and U; Np to Cm interpolated in Z between U and Bk). The generated file states by how much those
rows may differ from the table of record (measured on the TELLING rows).
"""
import os
import gemmi
from cctbx.eltbx import sasaki
from common import f32, dec, cstr, write, HEADER, SCATTERING

KEYS = """h he li be b c n o f ne na mg al si p s cl ar k ca sc ti v cr mn fe co ni cu zn ga ge
as se br kr rb sr y zr nb mo tc ru rh pd ag cd in sn sb te i xe cs ba la ce pr nd pm sm eu gd
tb dy ho er tm yb lu hf ta w re os ir pt au hg tl pb bi po at rn fr ra ac th pa u np pu am cm
bk ze""".split()
assert len(KEYS) == 98

KALPHA1 = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]   # Cr Fe Cu Mo Ag

Z10 = "0 0 0 0 0 0 0 0 0 0"
TELLING = {
    1: ("h", Z10), 2: ("he", Z10),
    3: ("li", "0.002 0.002 0.001 0 0 0.001 0.001 0 0 0"),
    6: ("c", "0.035 0.026 0.017 0.002 0 0.021 0.015 0.009 0.002 0.001"),
    8: ("o", "0.090 0.069 0.047 0.008 0.003 0.073 0.052 0.032 0.006 0.004"),
    14: ("si", "0.355 0.311 0.244 0.072 0.042 0.693 0.509 0.330 0.071 0.043"),
    26: ("fe", "-1.339 -2.095 -1.179 0.301 0.244 0.764 0.566 3.204 0.845 0.545"),
    29: ("cu", "-0.795 -1.129 -2.019 0.263 0.265 1.196 0.888 0.589 1.266 0.826"),
    42: ("mo", "-0.063 -0.012 -0.191 -1.825 -1.416 5.353 4.043 2.735 0.688 3.103"),
    47: ("ag", "-0.924 -0.259 -0.060 -1.085 -1.834 8.235 6.271 4.282 1.101 0.717"),
    64: ("gd", "-5.779 -7.565 -9.242 -0.564 -0.774 5.773 4.427 11.946 3.904 2.595"),
    92: ("u", "-10.930 -7.126 -5.359 -10.673 -6.735 23.121 18.879 13.409 9.654 10.637"),
    97: ("bk", "-14.827 -10.539 -6.498 -7.990 -7.485 26.801 21.942 16.317 4.908 7.931"),
    98: ("ze", Z10),
}


HC = 12398.4198   # eV A


def sasaki_values(key):
    t = sasaki.table(key.capitalize())
    fs = [t.at_angstrom(lam) for lam in KALPHA1]
    return [f.fp() for f in fs] + [f.fdp() for f in fs]


def cromer_liberman(z):
    fs = [gemmi.cromer_liberman(z=z, energy=HC / lam) for lam in KALPHA1]
    return [f[0] for f in fs] + [f[1] for f in fs]


def exact(z):
    return [float(x) for x in TELLING[z][1].split()]


def computed(key):
    """Unrounded f', f'' of a row without a value of record."""
    z = KEYS.index(key) + 1
    if z <= 83:
        return sasaki_values(key)
    if z <= 91:
        # Po to Pa: no Sasaki rows. Cromer-Liberman f'' as it stands; its f' lacks the
        # relativistic term, whose size is taken per column from Pb (Sasaki) and U
        # (value of record) and interpolated linearly in Z.
        lo = [a - b for a, b in zip(sasaki_values("pb"), cromer_liberman(82))]
        hi = [a - b for a, b in zip(exact(92), cromer_liberman(92))]
        cl = cromer_liberman(z)
        t = (z - 82) / (92 - 82)
        return [cl[k] + lo[k] + t * (hi[k] - lo[k]) for k in range(5)] + cl[5:]
    # Np to Cm: no tabulation at hand; linear in Z between U and Bk (values of record).
    t = (z - 92) / (97 - 92)
    return [a + t * (b - a) for a, b in zip(exact(92), exact(97))]


def rounded(v):
    return [round(x, 3) + 0.0 for x in v]


def main():
    rows, worst = [], {}
    for z, key in enumerate(KEYS, start=1):
        if z in TELLING:
            k, text = TELLING[z]
            assert k == key
            v = [float(x) for x in text.split()]
            if 3 <= z <= 83 or z == 92:
                c = rounded(sasaki_values(key))
                worst[z] = max(abs(a - b) for a, b in zip(v, c))
        else:
            v = rounded(computed(key))
        rows.append((key, v, z in TELLING))
    lo = max(d for z, d in worst.items() if z <= 47)
    hi = max(worst.values())
    print(f"largest difference on the fixed rows: {lo:.3f} e up to Z=47, {hi:.3f} e up to Z=97")
    lines = [HEADER.format(script="gen_anomalous.py"),
             "// f' and f'' for K-alpha radiation of Cr, Fe, Cu, Mo, Ag (in this order).",
             "// Rows marked 'exact' are the International Tables Vol. IV, Table 2.3.1 values.",
             "// The other rows are approximations: Sasaki (1989) values at the K-alpha1",
             "// wavelengths, rounded to 0.001 e. Compared on the exact rows they differ from",
             f"// the table of record by at most {lo:.3f} e up to Z = 47 and {hi:.3f} e up to Z = 97;",
             "// expect differences of that order (largest near absorption edges) elsewhere.",
             "// Po to Pa: Cromer-Liberman values with the relativistic f' term interpolated",
             "// between Pb and U (within about 0.1 e of f'' and 0.3 e of f').",
             "// Np to Cm: linear in Z between the U and Bk rows; rough, up to a few electrons",
             "// in the Mo and Ag columns, near the L edges of these elements.",
             '#include "scattering/table_rows.h"', "", "namespace odx::scattering_rows {", "",
             "const Anomalous_Row anomalous_rows[98] = {"]
    for key, v, exact in rows:
        fp = ", ".join(f32(x) for x in v[:5])
        fpp = ", ".join(f32(x) for x in v[5:])
        lines.append(f"    {{{cstr(key.ljust(2))}, {{{fp}}}, {{{fpp}}}}},{'  // exact' if exact else ''}")
    lines += ["};", "", "}  // namespace odx::scattering_rows", ""]
    write(os.path.join(SCATTERING, "anomalous_data.cpp"), "\n".join(lines))


if __name__ == "__main__":
    main()
