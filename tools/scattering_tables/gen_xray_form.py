"""X-ray form-factor table: four-Gaussian coefficients of 214 atoms and ions.

Rows 1 to 211 come from the International Tables (Vol. C, Table 6.1.1.4) as
carried by cctbx.eltbx.xray_scattering.it1992 (stored there as float32; the
shortest float32 text is written). Rows 212 to 214 (o-2, ze, d) are our own.
The rows listed in TELLING are checked against the source and always win.
"""
import re
from cctbx.eltbx import xray_scattering
from common import f32, dec, cstr, write, HEADER, SCATTERING
import os

KEYS = """h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4
p s cl cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2
mn+3 mn+4 fe fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se
br br-1 kr rb rb+1 sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh
rh+3 rh+4 pd pd+2 pd+4 ag ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe
cs cs+1 ba ba+2 la la+3 ce ce+3 ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd
gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re
os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3 hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi
bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3 u+4 u+6 np np+3 np+4 np+6 pu pu+3
pu+4 pu+6 am cm bk cf o-2 ze d""".split()
assert len(KEYS) == 214

# row: (key, Z, a1..a4, b1..b4, c) as decimal texts
TELLING = {
    1: ("h", 1, "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038"),
    5: ("li+1", 3, "0.6968 0.7888 0.3414 0.1563 4.6237 1.9557 0.6316 10.0953 0.0167"),
    9: ("c", 6, "2.31 1.02 1.5886 0.865 20.8439 10.2075 0.5687 51.6512 0.2156"),
    10: ("cv", 6, "2.26069 1.56165 1.05075 0.839259 22.6907 0.656665 9.75618 55.5949 0.286977"),
    12: ("o", 8, "3.0485 2.2868 1.5463 0.867 13.2771 5.7011 0.3239 32.9089 0.2508"),
    13: ("o-1", 8, "4.1916 1.63969 1.52673 -20.307 12.8573 4.17236 47.0179 -0.01404 21.9412"),
    52: ("fe", 26, "11.7695 7.3573 3.5222 2.3045 4.7611 0.3072 15.3535 76.8805 1.0369"),
    89: ("mo+6", 42, "17.8871 11.175 6.57891 0 1.03649 8.48061 0.058881 0 0.344941"),
    211: ("cf", 98, "36.9185 25.1995 18.3317 4.24391 0.437533 3.00775 12.4044 83.7881 13.2674"),
    212: ("o-2", 8, "4.758 3.637 0 0 7.831 30.05 0 0 1.594"),
    213: ("ze", 1, "0 0 0 0 0 0 0 0 0"),
    214: ("d", 1, "0.493002 0.322912 0.140191 0.04081 10.5109 26.1257 3.14236 57.7997 0.003038"),
}

SPECIAL = {"Cval": "cv", "Sival": "siv"}


def our_key(label):
    """Source label (Li1+, Cval) to our key (li+1, cv)."""
    if label in SPECIAL:
        return SPECIAL[label]
    m = re.fullmatch(r"([A-Z][a-z]?)(?:(\d)([+-]))?", label)
    el, n, sign = m.groups()
    return el.lower() + (sign + n if n else "")


def source_rows():
    rows = {}
    for e in xray_scattering.it1992_iterator():
        lab = e.label()
        if lab in ("Hiso", "O2-"):   # not rows of this table (o-2 is our own row)
            continue
        g = e.fetch()
        rows[our_key(lab)] = (list(g.array_of_a()), list(g.array_of_b()), g.c())
    return rows


def atomic_number(key):
    from cctbx.eltbx import tiny_pse
    el = re.match(r"[a-z]+?(?=v$|[+-]|$)", key).group(0)
    return tiny_pse.table(el.capitalize()).atomic_number()


def main():
    src = source_rows()
    assert len(src) == 211, len(src)
    out = []
    mismatches = []
    for i, key in enumerate(KEYS, start=1):
        if i in TELLING:
            k, z, vals = TELLING[i]
            assert k == key
            v = [dec(x) for x in vals.split()]
            if key in src:
                a, b, c = src[key]
                s = a + b + [c]
                if any(abs(float(__import__("numpy").float32(x)) - y) > 0 for x, y in zip(s, v)):
                    mismatches.append(key)
        else:
            a, b, c = src[key]
            v = a + b + [c]
            z = atomic_number(key)
        out.append((key, z, v))
    if mismatches:
        print("telling rows differing from the source (kept as fixed):", mismatches)
    zs = [z for _, z, _ in out[:211]]
    assert zs == sorted(zs) and zs[0] == 1 and zs[-1] == 98 and set(range(1, 99)) <= set(zs)

    lines = [HEADER.format(script="gen_xray_form.py"),
             "// Four-Gaussian X-ray form factors: International Tables Vol. C, Table 6.1.1.4",
             "// (rows 1-211), then o-2 (two Gaussians), the null scatterer and deuterium.",
             '#include "scattering/table_rows.h"', "", "namespace odx::scattering_rows {", "",
             "const Xray_Row xray_rows[214] = {"]
    for key, z, v in out:
        a = ", ".join(f32(x) for x in v[0:4])
        b = ", ".join(f32(x) for x in v[4:8])
        lines.append(f"    {{{cstr(key.ljust(4))}, {z}, {{{a}}}, {{{b}}}, {f32(v[8])}}},")
    lines += ["};", "", "}  // namespace odx::scattering_rows", ""]
    write(os.path.join(SCATTERING, "xray_form_data.cpp"), "\n".join(lines))


if __name__ == "__main__":
    main()
