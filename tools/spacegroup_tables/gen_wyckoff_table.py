#!/usr/bin/python3
"""Writes library/spacegroups/wyckoff_table_data.cpp: the special Wyckoff
positions of 273 settings, and the oracle file of the table's tests.

Representatives of each standard setting (origin choice 2, hexagonal axes,
unique axis b with cell choice 1) come from cctbx's Wyckoff tables of that
setting. Rows of the other settings (origin choice 1, rhombohedral axes,
monoclinic cell choices 2 and 3) are derived by transforming the standard
row's representatives with the change of basis between the two settings.
Every text is written in the form of the library's operator-text writer,
with its constants in [0,1). Rows whose texts are fixed (facts.py) are kept
as they stand. Every representative is checked to lie in the orbit of its
letter (cctbx's site symmetry of a generic point of it) with the letter's
multiplicity. Run with Debian's /usr/bin/python3 after gen_settings_table.py.
"""
import os
import sys
from fractions import Fraction

from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(__file__))
import facts  # noqa: E402
import sgcommon as sc  # noqa: E402
from settings_rows import read_settings_rows  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "spacegroups", "wyckoff_table_data.cpp")
ORACLE = os.path.join(ROOT, "library", "spacegroups", "tests", "data", "tables_wyckoff_orbits.txt")

GENERIC = (Fraction(1234, 10000), Fraction(2718, 10000), Fraction(5772, 10000))


# ---------------------------------------------------------------- affine maps
# A representative is an affine map p -> A p + c of the free parameters.

def rt_of(op):
    r = op.r().num()
    rd = op.r().den()
    t = op.t().num()
    td = op.t().den()
    a = [[Fraction(r[3 * i + j], rd) for j in range(3)] for i in range(3)]
    c = [Fraction(t[i], td) for i in range(3)]
    return a, c


def apply(op_a, op_c, a, c):
    """op o (A,c)"""
    na = [[sum(op_a[i][k] * a[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    nc = [sum(op_a[i][k] * c[k] for k in range(3)) + op_c[i] for i in range(3)]
    return na, nc


def canonical(a, c):
    """Names the free parameters after their pivot components (x, y, z) and
    writes the triplet as the operator-text writer does."""
    pivots = []  # (component, row vector)
    for i in range(3):
        row = a[i]
        if all(v == 0 for v in row):
            continue
        if independent(row, [a[p] for p in pivots]):
            pivots.append(i)
    comps = []
    for j in range(3):
        coef = solve(a[j], [a[p] for p in pivots])
        const = c[j] - sum(k * c[p] for k, p in zip(coef, pivots))
        terms = []
        for k, p in zip(coef, pivots):
            if k == 0:
                continue
            if k.denominator != 1:
                raise ValueError("non-integer coefficient")
            terms.append((int(k), "xyz"[p]))
        comps.append(write_component(terms, const % 1))
    return ",".join(comps)


def independent(row, rows):
    import numpy as np
    m = np.array([[float(v) for v in r] for r in rows + [row]])
    return np.linalg.matrix_rank(m, tol=1e-9) == len(rows) + 1


def solve(row, rows):
    """Coefficients k with row = sum k_i rows_i (exact, rows independent)."""
    if not rows:
        return []
    import itertools
    n = len(rows)
    # pick n independent columns
    for cols in itertools.combinations(range(3), n):
        m = [[rows[i][c] for i in range(n)] for c in cols]
        det = det_n(m)
        if det != 0:
            b = [row[c] for c in cols]
            k = gauss(m, b)
            assert all(sum(k[i] * rows[i][c] for i in range(n)) == row[c] for c in range(3))
            return k
    raise ValueError


def det_n(m):
    n = len(m)
    if n == 1:
        return m[0][0]
    if n == 2:
        return m[0][0] * m[1][1] - m[0][1] * m[1][0]
    return sum((-1) ** j * m[0][j] * det_n([r[:j] + r[j + 1:] for r in m[1:]]) for j in range(3))


def gauss(m, b):
    n = len(m)
    a = [list(m[i]) + [b[i]] for i in range(n)]
    for i in range(n):
        p = next(r for r in range(i, n) if a[r][i] != 0)
        a[i], a[p] = a[p], a[i]
        for r in range(n):
            if r != i and a[r][i] != 0:
                f = a[r][i] / a[i][i]
                a[r] = [x - f * y for x, y in zip(a[r], a[i])]
    return [a[i][n] / a[i][i] for i in range(n)]


def write_component(terms, const):
    s = ""
    for k, v in terms:
        if k == 1:
            s += ("+" if s else "") + v
        elif k == -1:
            s += "-" + v
        else:
            s += ("+" if s and k > 0 else "") + f"{k}{v}"
    if const != 0:
        f = f"{const.numerator}/{const.denominator}" if const.denominator != 1 else f"{const.numerator}"
        s += ("+" if s else "") + f
    return s or "0"


def parse_triplet(text):
    """Affine map of a representative text (free parameters x, y, z)."""
    a = [[Fraction(0)] * 3 for _ in range(3)]
    c = [Fraction(0)] * 3
    for i, comp in enumerate(text.split(",")):
        j = 0
        sign = 1
        while j < len(comp):
            ch = comp[j]
            if ch in "+-":
                sign = 1 if ch == "+" else -1
                j += 1
                continue
            k = j
            while k < len(comp) and (comp[k].isdigit() or comp[k] == "/"):
                k += 1
            num = comp[j:k]
            if k < len(comp) and comp[k] in "xyz":
                a[i]["xyz".index(comp[k])] += sign * (int(num) if num else 1)
                k += 1
            else:
                c[i] += sign * Fraction(num)
            sign = 1
            j = k
    return a, c


def point(a, c, p=GENERIC):
    return tuple(sum(a[i][j] * p[j] for j in range(3)) + c[i] for i in range(3))


def orbit(ops, pt):
    out = set()
    for oa, oc in ops:
        q = tuple((sum(oa[i][j] * pt[j] for j in range(3)) + oc[i]) % 1 for i in range(3))
        out.add(q)
    return sorted(out)


# ------------------------------------------------------------------ the rows

def sg_info(hall):
    return sgtbx.space_group_info(group=sgtbx.space_group(hall))


def reference_row(hall):
    """(letter, multiplicity, affine map) of the special positions, a first."""
    t = sg_info(hall).wyckoff_table()
    out = []
    for i in range(t.size()):
        p = t.position(i)
        if i == 0:  # the general position
            continue
        a, c = rt_of(p.special_op())
        out.append((p.letter(), p.multiplicity(), a, c))
    out.reverse()
    return out


# Coordinates of monoclinic cell choices 2 and 3 (unique axis b) from those of
# cell choice 1; choice 3 is choice 2 applied twice.
CELL_CHOICE = {"b2": "-z,y,x-z", "b3": "-x+z,y,-x"}


def transform_row(std_hall, hall, code):
    """Standard row carried into the setting of `hall`."""
    std = sg_info(std_hall)
    given = sg_info(hall)
    if code in CELL_CHOICE:
        std_to_given = sgtbx.change_of_basis_op(sgtbx.rt_mx(CELL_CHOICE[code], r_den=12, t_den=144))
    else:
        to_ref_std = std.change_of_basis_op_to_reference_setting()
        to_ref_given = given.change_of_basis_op_to_reference_setting()
        std_to_given = to_ref_given.inverse() * to_ref_std
    assert std.group().change_basis(std_to_given) == given.group()
    ca, cc = rt_of(std_to_given.c())
    out = []
    for letter, mult, a, c in reference_row(std_hall):
        na, nc = apply(ca, cc, a, c)
        out.append((letter, mult, na, nc))
    return out


def letters_of(hall, texts):
    """Letter and multiplicity of a generic point of each text (cctbx)."""
    info = sg_info(hall)
    uc = info.any_compatible_unit_cell(volume=1000)
    t = info.wyckoff_table()
    out = []
    for text in texts:
        a, c = parse_triplet(text)
        pt = [float(v) for v in point(a, c)]
        ss = sgtbx.site_symmetry(uc, info.group(), pt, 0.01, True)
        m = t.mapping(ss)
        out.append((m.position().letter(), m.position().multiplicity()))
    return out


def main():
    settings = read_settings_rows()
    by_hm = {}
    for i, r in enumerate(settings):
        by_hm.setdefault(r["hm"], (i, r))
    rows = []
    derived = fixed_kept = 0
    last_std = None
    oracle = []
    for hm, count in facts.WYCKOFF_COUNTS:
        idx, srow = by_hm[hm]
        hall = srow["hall"]
        code = srow["code"]
        standard = not (hm.endswith(":1") or hm.endswith(":R") or code in ("b2", "b3"))
        if standard:
            ref = reference_row(hall)
            last_std = hall
            src = "cctbx"
        else:
            ref = transform_row(std_hall_of(settings, srow["num"]), hall, code)
            src = "transformed"
            derived += 1
        texts = [canonical(a, c) for _, _, a, c in ref]
        if len(texts) != count:
            raise SystemExit(f"{hm}: {len(texts)} special positions, the table says {count}")
        # letters follow the slots: a, b, c, ...
        for k, r in enumerate(ref):
            if standard:
                assert r[0] == chr(ord("a") + k), (hm, k, r[0])
        # the Wyckoff position (cctbx's naming in this setting) of each derived text
        derived_pos = letters_of(hall, texts)
        if not standard:
            # a transformed text lies in the position its standard letter maps to
            ratio = Fraction(sgtbx.space_group(hall).order_z(),
                             sgtbx.space_group(std_hall_of(settings, srow["num"])).order_z())
            for k, r in enumerate(ref):
                assert derived_pos[k][1] == r[1] * ratio, (hm, texts[k], derived_pos[k], r[1])
        else:
            for k, r in enumerate(ref):
                assert derived_pos[k] == (r[0], r[1]), (hm, texts[k], derived_pos[k], r[:2])
        if hm in facts.WYCKOFF_FIXED:
            want = facts.WYCKOFF_FIXED[hm]
            if want != texts:
                print(f"{hm}: fixed texts kept; derived {texts}")
            got = letters_of(hall, want)
            for k in range(len(want)):
                if got[k] != derived_pos[k]:
                    raise SystemExit(f"{hm}: fixed text {want[k]} lies in {got[k]}, derived {texts[k]} in "
                                     f"{derived_pos[k]}")
            texts = list(want)
            fixed_kept += 1
        for tx in texts:
            assert len(tx) <= 12 and " " not in tx, (hm, tx)
        rows.append((hm, texts, src))
        ops = [rt_of(op) for op in sgtbx.space_group(hall).all_ops()]
        for k, tx in enumerate(texts):
            a, c = parse_triplet(tx)
            orb = orbit(ops, point(a, c))
            assert len(orb) == derived_pos[k][1], (hm, tx, len(orb), derived_pos[k])
            oracle.append((hm, k + 1, chr(ord("a") + k), derived_pos[k][1], orb))

    # table order follows the settings table
    pos = [by_hm[h][0] for h, _ in facts.WYCKOFF_COUNTS]
    assert pos == sorted(pos)

    with open(OUT, "w") as f:
        f.write(sc.HEADER.format(script="gen_wyckoff_table.py",
                                 what="Special Wyckoff positions (one representative each) of 273 settings."))
        f.write("const Wyckoff_Row wyckoff_rows[273] = {\n")
        for n, (hm, texts, _) in enumerate(rows, start=1):
            body = ", ".join(sc.c_string(t) for t in texts)
            f.write(f"    {{{sc.c_string(hm)}, {len(texts)}, {{{body}}}}},  // {n}\n")
        f.write("};\n")
        f.write(sc.FOOTER)
    with open(ORACLE, "w") as f:
        f.write("# Orbits of the Wyckoff representatives at x=0.1234 y=0.2718 z=0.5772 (cctbx):\n")
        f.write("# symbol|orbit number|letter|multiplicity|points (x y z; ...) reduced into [0,1)\n")
        for hm, k, letter, mult, orb in oracle:
            pts = "; ".join(" ".join(f"{float(v):.6f}" for v in p) for p in orb)
            f.write(f"{hm}|{k}|{letter}|{mult}|{pts}\n")
    print(f"wyckoff rows: {len(rows)}, derived by transformation: {derived}, fixed kept: {fixed_kept}")


def std_hall_of(settings, num):
    hms = [h for h, _ in facts.WYCKOFF_COUNTS]
    for r in settings:
        if r["num"] == num and r["hm"] in hms and not r["hm"].endswith((":1", ":R")) and \
                r["code"] not in ("b2", "b3"):
            return r["hall"]
    raise KeyError(num)


if __name__ == "__main__":
    main()
