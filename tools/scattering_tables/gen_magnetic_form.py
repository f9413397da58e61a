"""Magnetic form-factor tables <j0>, <j2>, <j4>, <j6> (coefficients A a B b C c D).

Published values of the International Tables Vol. C, section 4.4.5, as carried by
periodictable.magnetic_ff; the rows in FIXED (Mn5+, Pr3+, the <j2> sets of Ni3+ and
Ni4+, oxygen, the two null rows and the second rare-earth <j0> set) and in TELLING
are our own values and always win.
"""
import os
import periodictable as pt
from common import f32, dec, cstr, write, HEADER, SCATTERING

ION_KEYS = """SC0 SC1 SC2 TI0 TI1 TI2 TI3 V0 V1 V2 V3 V4 CR0 CR1 CR2 CR3 CR4 MN0 MN1 MN2 MN3 MN4
MN5 FE0 FE1 FE2 FE3 FE4 CO0 CO1 CO2 CO3 CO4 NI0 NI1 NI2 NI3 NI4 CU0 CU1 CU2 CU3 CU4 Y0 ZR0
ZR1 NB0 NB1 MO0 MO1 TC0 TC1 RU0 RU1 RH0 RH1 PD0 PD1 CE2 ND2 ND3 SM2 SM3 EU2 EU3 GD2 GD3 TB2
TB3 DY2 DY3 HO2 HO3 ER2 ER3 TM2 TM3 YB2 YB3 U3 U4 U5 NP3 NP4 NP5 NP6 PU3 PU4 PU5 PU6 AM2 AM3
AM4 AM5 AM6 AM7 PR3""".split()
assert len(ION_KEYS) == 97

J_KEYS = "JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3 JO1".split()
J0_KEYS = ["M" + k for k in ION_KEYS] + ["MO1", "MXX1", "MXX2"] + J_KEYS
assert len(J0_KEYS) == 119
J6_KEYS = ION_KEYS[58:97]
assert len(J6_KEYS) == 39 and J6_KEYS[0] == "CE2" and J6_KEYS[-1] == "PR3"

ZERO = "0 0 0 0 0 0 0"
# (table, row) -> (key, coefficients)
FIXED = {
    ("j0", 23): ("MMN5", "0.7405 5.07409 0.29237 11.66547 -1.78834 0.00593 1.75568"),
    ("j2", 23): ("MN5", "-0.11904 6.59893 -0.23941 10.73086 0.35048 1.49116 0.00776"),
    ("j4", 23): ("MN5", "0.19236 0.32487 1.67062 6.65663 -1.82036 6.19424 -0.04334"),
    ("j2", 37): ("NI3", "1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025"),
    ("j2", 38): ("NI4", "1.1612 7.7 1.0027 3.263 0.2719 1.378 0.0025"),
    ("j0", 97): ("MPR3", "0.0504 24.9989 0.2572 12.0377 0.7142 5.0039 -0.0219"),
    ("j2", 97): ("PR3", "0.8734 18.9876 1.5594 6.0872 0.8142 2.415 0.0111"),
    ("j4", 97): ("PR3", "-0.397 10.9919 0.0818 5.9897 0.3656 1.5021 0.011"),
    ("j6", 39): ("PR3", "-0.0224 7.9931 -0.1202 3.9406 0.1299 0.8938 0.0051"),
    ("j0", 98): ("MO1", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676"),
    ("j0", 99): ("MXX1", ZERO),
    ("j0", 100): ("MXX2", ZERO),
    ("j0", 101): ("JCE2", "0.031972 8.926222 0.265792 7.67851 0.682151 2.329783 0.020578"),
    ("j0", 102): ("JCE3", "0.051183 6.115375 0.277738 7.952485 0.654079 2.287 0.016355"),
    ("j0", 103): ("JPR3", "0.023288 0.582954 0.349391 5.601756 0.615363 1.932779 0.011454"),
    ("j0", 104): ("JND2", "0.089354 2.282004 0.206157 1.708607 0.669916 2.297662 0.04839"),
    ("j0", 105): ("JND3", "0.073287 4.412361 0.371485 4.019648 0.539459 1.557985 0.017335"),
    ("j0", 106): ("JGD3", "0.060537 10.775218 0.271475 13.097898 0.665241 3.162837 0.001566"),
    ("j0", 107): ("JTB2", "0.049801 18.734161 0.277437 10.084129 0.661194 2.745624 0.010774"),
    ("j0", 108): ("JTB3", "0.049792 15.112189 0.270644 9.158312 0.679388 2.88026 -0.000131"),
    ("j0", 109): ("JDY2", "0.175586 5.938148 0.228867 11.464046 0.583298 2.167554 0.011186"),
    ("j0", 110): ("JDY3", "0.146536 12.639305 0.375822 5.511785 0.515731 2.090789 0.093576"),
    ("j0", 111): ("JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101"),
    ("j0", 112): ("JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101"),
    ("j0", 113): ("JHO3", "0.043204 0.910121 0.279392 8.683387 0.668537 2.417518 0.008207"),
    ("j0", 114): ("JER2", "0.037734 6.081446 0.256447 9.598846 0.679204 2.139296 0.025543"),
    ("j0", 115): ("JER3", "0.038871 5.311772 0.259781 8.173226 0.678414 2.082836 0.022169"),
    ("j0", 116): ("JTM2", "0.03767 4.455198 0.254184 9.151058 0.677308 2.021746 0.029718"),
    ("j0", 117): ("JTM3", "0.028279 2.291633 0.265583 7.7767 0.67572 2.018924 0.029883"),
    ("j0", 118): ("JYB3", "0.09238 2.046342 0.258408 7.471918 0.609716 1.913869 0.038824"),
    ("j0", 119): ("JO1", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676"),
}
TELLING = {
    ("j0", 1): ("MSC0", "0.2512 90.0296 0.3290 39.4021 0.4235 14.3222 -0.0043"),
    ("j0", 27): ("MFE3", "0.3972 13.2442 0.6295 4.9034 -0.0314 0.3496 0.0044"),
    ("j0", 59): ("MCE2", "0.2953 17.6846 0.2923 6.7329 0.4313 5.3827 -0.0194"),
    ("j0", 80): ("MU3", "0.5058 23.2882 1.3464 7.0028 -0.8724 4.8683 0.0192"),
    ("j2", 1): ("SC0", "10.8172 54.327 4.7353 14.847 0.6071 4.218 0.0011"),
    ("j2", 27): ("FE3", "1.3602 11.998 1.5188 5.003 0.4705 1.991 0.0038"),
    ("j4", 1): ("SC0", "1.342 10.2 0.3837 3.079 0.0468 0.118 -0.0328"),
    ("j4", 27): ("FE3", "-0.5507 11.493 0.2153 4.906 0.3468 1.523 0.0095"),
    ("j6", 1): ("CE2", "-0.1212 7.994 -0.0639 4.024 0.1519 1.096 0.0078"),
    ("j6", 19): ("TM3", "-0.0727 4.073 0.0243 0.689 3.9459 0.002 -3.9076"),
}


def element_charge(ion):
    """'SC0' -> ('Sc', 0), 'V0' -> ('V', 0), 'MO1' -> ('Mo', 1)."""
    n = 1 if ion[1].isdigit() else 2
    return ion[:n].capitalize(), int(ion[n:])


def source(jn, ion):
    el, q = element_charge(ion)
    if not hasattr(pt.elements, el):
        return None
    ff = getattr(getattr(pt.elements, el), "magnetic_ff", {}).get(q)
    if ff is None or not hasattr(ff, jn):
        return None
    return list(getattr(ff, jn))


def build(jn, keys):
    rows, notes = [], []
    for r, key in enumerate(keys, start=1):
        fixed = FIXED.get((jn, r)) or TELLING.get((jn, r))
        if jn == "j0":
            ion = key[1:] if key[0] == "M" else None
            src = source("j0", ion) if ion else None
            if key[0] == "J":
                src = source("J", key[1:])
        else:
            src = source(jn, key)
        if fixed:
            assert fixed[0] == key, (jn, r, key)
            v = [dec(x) for x in fixed[1].split()]
            if src is not None and any(dec(a) != b for a, b in zip(src, v)):
                notes.append(f"{jn} row {r} {key}: source {src} replaced")
        else:
            assert src is not None, (jn, r, key)
            v = [dec(x) for x in src]
        rows.append((key, v))
    return rows, notes


def emit(name, rows):
    out = [f"const Magnetic_Row {name}[{len(rows)}] = {{"]
    for key, v in rows:
        out.append(f"    {{{cstr(key.ljust(4))}, {{{', '.join(f32(x) for x in v)}}}}},")
    out.append("};")
    return out


def main():
    tables = {}
    for jn, keys in (("j0", J0_KEYS), ("j2", ION_KEYS), ("j4", ION_KEYS), ("j6", J6_KEYS)):
        tables[jn], notes = build(jn, keys)
        for n in notes:
            print(n)
    lines = [HEADER.format(script="gen_magnetic_form.py"),
             "// Magnetic form factors <jl>(s): International Tables Vol. C, section 4.4.5",
             "// (3d, 4d, rare-earth and actinide ions), the oxygen set, two null rows and a",
             "// second <j0> set of rare-earth ions (J rows).",
             '#include "scattering/table_rows.h"', "", "namespace odx::scattering_rows {", ""]
    for jn in ("j0", "j2", "j4", "j6"):
        lines += emit(f"magnetic_{jn}_rows", tables[jn]) + [""]
    lines += ["}  // namespace odx::scattering_rows", ""]
    write(os.path.join(SCATTERING, "magnetic_form_data.cpp"), "\n".join(lines))


if __name__ == "__main__":
    main()
