#!/usr/bin/python3
"""Writes library/spacegroups/settings_table_data.cpp: the 612 space-group
settings.

Sources: Hall symbols and setting codes of the 530 published settings from
spglib's database (hall numbers 1 to 530, in their order); the crystal class of
each group from spglib; operators of each Hall symbol from cctbx; asymmetric-unit
boxes from cctbx's bricks in the row's own setting (rows whose box is fixed in
facts.py keep it). Every box is checked to cover the cell under the row's
operators. Run with Debian's /usr/bin/python3.
"""
import itertools
import os
import re
import sys
from fractions import Fraction

import numpy as np
import spglib
from cctbx import sgtbx

sys.path.insert(0, os.path.dirname(__file__))
import facts  # noqa: E402
import sgcommon as sc  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "library", "spacegroups", "settings_table_data.cpp")


def spglib_settings():
    rows = []
    for h in range(1, 531):
        t = spglib.get_spacegroup_type(h)
        rows.append(t)
    return rows


def hm_of_spglib(t):
    full = t["international_full"].replace("_", "").upper()
    short = t["international"].split("=")[0].strip().replace("_", "").upper()
    ch = t["choice"]
    suffix = ""
    if ch and ch[0] == "1":
        suffix = ":1"
    if ch == "R":
        suffix = ":R"
    return full + suffix, short + suffix


def parse_brick(text):
    lims = []
    for part in text.split(";"):
        m = re.match(r"\s*(-?[0-9/]+)\s*<=?\s*([xyz])\s*<=?\s*(-?[0-9/]+)\s*$", part)
        lo, hi = Fraction(m.group(1)), Fraction(m.group(3))
        lims.append((lo, hi))
    out = []
    for lo, _ in lims:
        v = lo * 24
        assert v.denominator == 1
        out.append(int(v))
    for _, hi in lims:
        v = hi * 24
        assert v.denominator == 1
        out.append(int(v))
    return tuple(out)


def brick_of(hall):
    g = sgtbx.space_group(hall)
    sgi = sgtbx.space_group_info(group=g)
    return parse_brick(sgtbx.brick(sgi.type()).as_string())


def covers(hall, box, npts=4000, seed=1):
    """True when every sampled point of the cell has an image in the closed box."""
    ops = sc.seitz_list(sc.hall_group(hall))
    rng = np.random.default_rng(seed)
    g = np.arange(0, 24, 1) / 24.0
    grid = np.array(np.meshgrid(g, g, g, indexing="ij")).reshape(3, -1).T
    pts = np.vstack([grid, rng.random((npts, 3))])
    lo = np.array(box[:3]) / 24.0 - 1e-9
    hi = np.array(box[3:]) / 24.0 + 1e-9
    ok = np.zeros(len(pts), dtype=bool)
    for r, t in ops:
        img = pts @ r.T + np.array([float(x) for x in t])
        # shift by lattice vectors into the box range: choose the integer shift
        # that brings each coordinate to >= lo
        sh = np.ceil(lo - img - 1e-12)
        img2 = img + sh
        ok |= np.all((img2 >= lo) & (img2 <= hi), axis=1)
        if ok.all():
            return True
    return bool(ok.all())


def search_box(hall):
    """Smallest box with one corner at the origin, edges in 1/24, that covers
    the cell (checked on a sampled grid, then on a finer one)."""
    ext = [3, 4, 6, 8, 12, 16, 24]
    cands = sorted(itertools.product(ext, ext, ext), key=lambda e: (e[0] * e[1] * e[2], e))
    for e in cands:
        box = (0, 0, 0) + e
        if covers(hall, box, npts=1500) and covers(hall, box, npts=40000, seed=7):
            return box
    raise SystemExit("no box for " + hall)


def main():
    spg = spglib_settings()
    fixed = {r[0]: r for r in facts.SAMPLE_ROWS + facts.FURTHER_ROWS}
    rows = []
    k = 0  # next spglib setting
    for i, (num, hm) in enumerate(facts.SETTING_SYMBOLS):
        rowno = i + 1
        prev = rows[-1] if rows else None
        kind = None
        if num in (1, 2) and hm not in ("P 1", "P -1"):
            kind = "triclinic"
        elif rowno in fixed and fixed[rowno][3] and rowno not in (1, 8, 15, 16, 23, 69, 125, 181, 184, 283,
                                                                 284, 385, 411, 498, 499, 505, 526, 560,
                                                                 604, 612):
            kind = "further"
        elif prev and prev["num"] == num and 3 <= num <= 15 and len(hm.split()) == 2:
            kind = "repeat"
        elif rowno == 113:
            kind = "repeat"
        elif prev and prev["num"] == num and num >= 195 and hm.replace("-3", "3") == hm and \
                prev["hm"].split(":")[0].replace("-3", "3") == hm:
            kind = "repeat"
        if kind == "triclinic":
            base = rows[0] if num == 1 else rows[7]
            r = dict(base)
            r["hm"] = hm
            r["hall"] = ("-" if num == 2 else "") + hm.split()[0] + " 1"
            r["src"] = "triclinic"
        elif kind == "repeat":
            r = dict(prev)
            r["hm"] = hm
            r["src"] = "repeat"
        elif kind == "further":
            f = fixed[rowno]
            r = dict(num=num, hm=hm, hall=f[3], code=f[7], src="further")
        else:
            t = spg[k]
            k += 1
            full, short = hm_of_spglib(t)
            if t["number"] != num:
                raise SystemExit(f"row {rowno}: number {num} vs spglib {t['number']}")
            if hm not in (full, short):
                print(f"note: row {rowno} {hm!r} spelled {full!r} by spglib ({t['hall_symbol']})")
            # the code is the published list's designation of the setting: cell
            # choices 2 and 3 of unique axis b stand in 8 settings each, 16 rows
            # each with their short-symbol repeats
            r = dict(num=num, hm=hm, hall=t["hall_symbol"], code=t["choice"], src="spglib")
        if kind not in ("triclinic", "repeat"):
            g = sc.hall_group(r["hall"])
            fam = spglib.get_spacegroup_type(first_hall_number(num))["pointgroup_international"]
            rh = r["code"] == "R"
            pg = sc.point_group_symbol(sc.point_operations(g), fam, rh)
            laue = sc.laue_symbol(pg, rh)
            r["pg"] = sc.POINT_GROUPS.index(pg) + 1
            r["laue"] = sc.LAUE_CLASSES.index(laue) + 1
            if rowno in facts.FIXED_BOXES:
                r["asu"] = facts.FIXED_BOXES[rowno]
                r["asu_src"] = "fixed"
            elif rowno in fixed and fixed[rowno][6] is not None:
                r["asu"] = fixed[rowno][6]
                r["asu_src"] = "fixed"
            elif rowno in fixed:
                r["asu"] = search_box(r["hall"])
                r["asu_src"] = "search"
            else:
                r["asu"] = brick_of(r["hall"])
                r["asu_src"] = "cctbx"
        if rowno in fixed:
            f = fixed[rowno]
            got = (r["num"], r["hm"], r["hall"], r["laue"], r["pg"], r["code"])
            want = (f[1], f[2], f[3], f[4], f[5], f[7])
            if got != want:
                raise SystemExit(f"row {rowno}: computed {got} but fixed {want}")
            if f[6] is not None and r["src"] == "repeat" and tuple(r["asu"]) != f[6]:
                # a repeated row carries the fixed box back to the row it repeats
                j = len(rows) - 1
                while rows[j]["src"] == "repeat":
                    j -= 1
                for q in range(j, len(rows)):
                    rows[q]["asu"] = f[6]
                    rows[q]["asu_src"] = "fixed"
                r["asu"] = f[6]
            if f[6] is not None and tuple(r["asu"]) != f[6]:
                raise SystemExit(f"row {rowno}: box {r['asu']} but fixed {f[6]}")
        rows.append(r)
    assert k == 530, k
    assert len(rows) == 612

    # checks of the boxes
    bad = 0
    for i, r in enumerate(rows):
        a = r["asu"]
        assert all(a[j] < a[j + 3] and a[j + 3] - a[j] <= 24 for j in range(3)), (i + 1, a)
        if not covers(r["hall"], a):
            print(f"row {i + 1} {r['hm']}: box {a} does not cover the cell")
            bad += 1
    if bad:
        raise SystemExit("box check failed")

    with open(OUT, "w") as f:
        f.write(sc.HEADER.format(script="gen_settings_table.py",
                                 what="Space-group settings: number, HM, Hall, Laue, point group, box, code."))
        f.write(CODES_NOTE)
        f.write("const Setting_Row setting_rows[612] = {\n")
        for i, r in enumerate(rows):
            a = ", ".join(str(x) for x in r["asu"])
            f.write(f"    {{{r['num']}, {sc.c_string(r['hm'])}, {sc.c_string(r['hall'])}, {r['laue']}, "
                    f"{r['pg']}, {{{a}}}, {sc.c_string(r['code'])}}},  // {i + 1}\n")
        f.write("};\n")
        f.write(sc.FOOTER)
    from collections import Counter
    print("codes:", sorted(Counter(r["code"] for r in rows).items()))
    print("sources:", Counter(r["src"] for r in rows), Counter(r.get("asu_src") for r in rows))


# Written above the rows.
CODES_NOTE = (
    '// Setting codes are the designations of the published list of 530 settings, and a\n'
    '// short-symbol repeat carries the code of the row before it. Cell choices 2 and 3 of\n'
    '// unique axis b ("b2", "b3") thus stand in 16 rows each, rows 25-28, 41-44, 53-56,\n'
    '// 65-68, 99-102, 114-117, 129-132 and 141-144 (groups 5, 7, 8, 9, 12, 13, 14, 15: one\n'
    '// setting each and its short symbol); a count of 18 "b2" and 14 "b3" rows is wrong.\n'
)

_first = {}


def first_hall_number(num):
    if not _first:
        for h in range(1, 531):
            n = spglib.get_spacegroup_type(h)["number"]
            _first.setdefault(n, h)
    return _first[num]


if __name__ == "__main__":
    main()
