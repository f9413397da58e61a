#!/usr/bin/python3
"""Generates library/scattering/shannon_radii_data.cpp: the effective ionic radii of
Shannon, Acta Cryst. A32 (1976) 751-767, in the row order of the published table.

Radii come from pymatgen's copy of the table; the rows pymatgen lacks (D+1 and the
hydroxyl ion) are those of the publication. The electron configuration of each ion is
the outer subshell left when its charge is taken from (or added to) the ground state
of the neutral atom, outermost electrons first.

Run with Debian's interpreter: /usr/bin/python3 gen_shannon_table.py <library/scattering>
"""
import os
import re
import sys

from pymatgen.core import Element

# Ions and their coordinations (with spin states) in the order of the published table.
ROWS = """
AC+3 VI; AG+1 II, IV, IVsq, V, VI, VIII; AG+2 IVsq, VI; AG+3 IVsq; AL+3 IV, V, VI; AM+2 VII, VIII, IX; AM+3 VI, VIII; AM+4 VI, VIII; AS+3 VI; AS+5 IV, VI; AT+7 VI; AU+1 VI; AU+3 IVsq, VI; AU+5 VI; B+3 III, IV, VI; BA+2 VI, VII, VIII, IX, X, XI, XII; BE+2 III, IV, VI; BI+3 V, VI, VIII; BI+5 VI; BK+3 VI; BK+4 VI, VIII; BR-1 VI; BR+3 IVsq; BR+5 IIIpy; BR+7 IV, VI; C+4 III, IV, VI; CA+2 VI, VII, VIII, IX, X, XII; CD+2 IV, V, VI, VII, VIII, XII; CE+3 VI, VII, VIII, IX, X, XII; CE+4 VI, VIII, X, XII; CF+3 VI; CF+4 VI, VIII; CL-1 VI; CL+5 IIIpy; CL+7 IV, VI; CM+3 VI; CM+4 VI, VIII; CO+2 IV HS, V, VI LS, VI HS, VIII; CO+3 VI LS, VI HS; CO+4 IV, VI HS; CR+2 VI LS, VI HS; CR+3 VI; CR+4 IV, VI; CR+5 IV, VI, VIII; CR+6 IV, VI; CS+1 VI, VIII, IX, X, XI, XII; CU+1 II, IV, VI; CU+2 IV, IVsq, V, VI; CU+3 VI LS; D+1 II; DY+2 VI, VII, VIII; DY+3 VI, VII, VIII, IX; ER+3 VI, VII, VIII, IX; EU+2 VI, VII, VIII, IX, X; EU+3 VI, VII, VIII, IX; F-1 II, III, IV, VI; F+7 VI; FE+2 IV HS, IVsq HS, VI LS, VI HS, VIII HS; FE+3 IV HS, V, VI LS, VI HS, VIII HS; FE+4 VI; FE+6 IV; FR+1 VI; GA+3 IV, V, VI; GD+3 VI, VII, VIII, IX; GE+2 VI; GE+4 IV, VI; H+1 I, II; HF+4 IV, VI, VII, VIII; HG+1 III, VI; HG+2 II, IV, VI, VIII; HO+3 VI, VIII, IX, X; I-1 VI; I+5 IIIpy, VI; I+7 IV, VI; IN+3 IV, VI, VIII; IR+3 VI; IR+4 VI; IR+5 VI; K+1 IV, VI, VII, VIII, IX, X, XII; LA+3 VI, VII, VIII, IX, X, XII; LI+1 IV, VI, VIII; LU+3 VI, VIII, IX; MG+2 IV, V, VI, VIII; MN+2 IV HS, V HS, VI LS, VI HS, VII HS, VIII; MN+3 V, VI LS, VI HS; MN+4 IV, VI; MN+5 IV; MN+6 IV; MN+7 IV, VI; MO+3 VI; MO+4 VI; MO+5 IV, VI; MO+6 IV, V, VI, VII; N-3 IV; N+3 VI; N+5 III, VI; NA+1 IV, V, VI, VII, VIII, IX, XII; NB+3 VI; NB+4 VI, VIII; NB+5 IV, VI, VII, VIII; ND+2 VIII, IX; ND+3 VI, VIII, IX, XII; NI+2 IV, IVsq, V, VI; NI+3 VI LS, VI HS; NI+4 VI LS; NO+2 VI; NP+2 VI; NP+3 VI; NP+4 VI, VIII; NP+5 VI; NP+6 VI; NP+7 VI; O-2 II, III, IV, VI, VIII; OH-1 II, III, IV, VI; OS+4 VI; OS+5 VI; OS+6 V, VI; OS+7 VI; OS+8 IV; P+3 VI; P+5 IV, V, VI; PA+3 VI; PA+4 VI, VIII; PA+5 VI, VIII, IX; PB+2 IVpy, VI, VII, VIII, IX, X, XI, XII; PB+4 IV, V, VI, VIII; PD+1 II; PD+2 IVsq, VI; PD+3 VI; PD+4 VI; PM+3 VI, VIII, IX; PO+4 VI, VIII; PO+6 VI; PR+3 VI, VIII, IX; PR+4 VI, VIII; PT+2 IVsq, VI; PT+4 VI; PT+5 VI; PU+3 VI; PU+4 VI, VIII; PU+5 VI; PU+6 VI; RA+2 VIII, XII; RB+1 VI, VII, VIII, IX, X, XI, XII, XIV; RE+4 VI; RE+5 VI; RE+6 VI; RE+7 IV, VI; RH+3 VI; RH+4 VI; RH+5 VI; RU+3 VI; RU+4 VI; RU+5 VI; RU+7 VI; RU+8 IV; S-2 VI; S+4 VI; S+6 IV, VI; SB+3 IVpy, V, VI; SB+5 VI; SC+3 VI, VIII; SE-2 VI; SE+4 VI; SE+6 IV, VI; SI+4 IV, VI; SM+2 VII, VIII, IX; SM+3 VI, VII, VIII, IX, XII; SN+4 IV, V, VI, VII, VIII; SR+2 VI, VII, VIII, IX, X, XII; TA+3 VI; TA+4 VI; TA+5 VI, VII, VIII; TB+3 VI, VII, VIII, IX; TB+4 VI, VIII; TC+4 VI; TC+5 VI; TC+7 IV, VI; TE-2 VI; TE+4 III, IV, VI; TE+6 IV, VI; TH+4 VI, VIII, IX, X, XI, XII; TI+2 VI; TI+3 VI; TI+4 IV, V, VI, VIII; TL+1 VI, VIII, XII; TL+3 IV, VI, VIII; TM+2 VI, VII; TM+3 VI, VIII, IX; U+3 VI; U+4 VI, VII, VIII, IX, XII; U+5 VI, VII; U+6 II, IV, VI, VII, VIII; V+2 VI; V+3 VI; V+4 V, VI, VIII; V+5 IV, V, VI; W+4 VI; W+5 VI; W+6 IV, V, VI; XE+8 IV, VI; Y+3 VI, VII, VIII, IX; YB+2 VI, VII, VIII; YB+3 VI, VII, VIII, IX; ZN+2 IV, V, VI, VIII; ZR+4 IV, V, VI, VII, VIII, IX
"""

EXTRA = {("D+1", "II", ""): (0.04, -0.10), ("OH-1", "II", ""): (1.18, 1.32), ("OH-1", "III", ""): (1.20, 1.34),
         ("OH-1", "IV", ""): (1.21, 1.35), ("OH-1", "VI", ""): (1.23, 1.37)}
# Ac3+ VI is 1.26 (crystal) and 1.12 (ionic) as published: crystal radii exceed ionic
# radii by 0.14 throughout the table, so a crystal radius of 1.23 would be a misprint.
# Ru7+ is tabulated in fourfold coordination only (CR 0.52, IR 0.38, just above Ru8+ IV
# and far below Ru5+ VI): a sixfold row would give the tetrahedral radius to an octahedral
# site, so the row keeps CN IV.
ALIAS = {("RU+7", "VI", ""): ("RU+7", "IV", "")}
CORES = {"He": ["1s2"], "Ne": ["1s2", "2s2", "2p6"], "Ar": ["1s2", "2s2", "2p6", "3s2", "3p6"]}
CORES["Kr"] = CORES["Ar"] + ["3d10", "4s2", "4p6"]
CORES["Xe"] = CORES["Kr"] + ["4d10", "5s2", "5p6"]
CORES["Rn"] = CORES["Xe"] + ["4f14", "5d10", "6s2", "6p6"]
L = "spdf"


def radii():
    table = {}
    for el in Element:
        d = el.data.get("Shannon radii")
        if not d:
            continue
        for charge, cns in d.items():
            for cn, spins in cns.items():
                for spin, v in spins.items():
                    sp = {"High Spin": "HS", "Low Spin": "LS", "": ""}[spin]
                    q = int(charge)
                    ion = el.symbol.upper() + ("+" if q > 0 else "-") + str(abs(q))
                    table[(ion, cn.upper(), sp)] = (v["crystal_radius"], v["ionic_radius"])
    return table


def subshells(symbol):
    """Ground-state subshells of the neutral atom as [n, l, count], core included."""
    text = Element(symbol).electronic_structure
    parts = text.split(".")
    shells = []
    for p in parts:
        m = re.match(r"\[(\w+)\]", p)
        if m:
            for c in CORES[m.group(1)]:
                shells.append([int(c[0]), L.index(c[1]), int(c[2:])])
        else:
            shells.append([int(p[0]), L.index(p[1]), int(p[2:])])
    return [s for s in shells if s[2] > 0]


def core_of(shells):
    """Subshells (n, l) of the largest noble-gas core that is complete in `shells`."""
    have = {(s[0], s[1]): s[2] for s in shells}
    core = set()
    for name in ("He", "Ne", "Ar", "Kr", "Xe", "Rn"):
        shells_of_core = [(int(c[0]), L.index(c[1]), int(c[2:])) for c in CORES[name]]
        if all(have.get((n, l), 0) == count for n, l, count in shells_of_core):
            core = {(n, l) for n, l, _ in shells_of_core}
    return core


def configuration(ion):
    if ion == "OH-1":
        return ""
    m = re.match(r"([A-Z]+)([+-])(\d)", ion)
    symbol = m.group(1).capitalize()
    q = int(m.group(3)) * (1 if m.group(2) == "+" else -1)
    if symbol == "D":
        symbol = "H"
    shells = subshells(symbol)
    if q < 0:
        shells[-1][2] -= q  # anions fill the open p shell
    # Ionisation takes the electrons outside the noble-gas core first, outermost first.
    core = core_of(shells)
    for _ in range(q):
        pool = [s for s in shells if s[2] > 0 and (s[0], s[1]) not in core] or [s for s in shells if s[2] > 0]
        outer = max(pool, key=lambda s: (s[0], s[1]))
        outer[2] -= 1
    left = [s for s in shells if s[2] > 0]
    if not left:
        return "1s0"
    # Beyond the largest closed noble-gas core, the outermost subshell (highest n, then l);
    # a bare core gives its own outer shell.
    have = {(s[0], s[1]): s[2] for s in left}
    core = []
    for name in ("He", "Ne", "Ar", "Kr", "Xe", "Rn"):
        shells_of_core = [(int(c[0]), L.index(c[1]), int(c[2:])) for c in CORES[name]]
        if all(have.get((n, l), 0) == count for n, l, count in shells_of_core):
            core = shells_of_core
    outer = [s for s in left if (s[0], s[1], s[2]) not in core]
    if not outer:
        n, l, count = core[-1]
        return f"{n}{L[l]}{count}"
    s = max(outer, key=lambda s: (s[0], s[1]))
    return f"{s[0]}{L[s[1]]}{s[2]}"


def main(out):
    table = radii()
    rows = []
    for part in ROWS.strip().split(";"):
        ion, rest = part.strip().split(" ", 1)
        for entry in rest.split(","):
            w = entry.split()
            key = (ion, w[0].upper(), w[1] if len(w) > 1 else "")
            cr, ir = EXTRA.get(key) or table[ALIAS.get(key, key)]
            cn = ALIAS.get(key, key)[1]
            cn = cn.replace("SQ", "sq").replace("PY", "py")
            rows.append((ion, configuration(ion), cn, key[2], cr, ir))
    assert len(rows) == 495, len(rows)
    lines = ["// Generated by tools/tavrex_element_tables/gen_shannon_table.py; do not edit by hand.",
             "// Effective ionic radii (Shannon, Acta Cryst. A32 (1976) 751-767).",
             '#include "scattering/shannon_radii_table.h"', "", "namespace odx {", "",
             "const std::array<Shannon_Radius_Row, 495> Shannon_Radii_Rows{{"]
    for ion, ec, cn, sp, cr, ir in rows:
        lines.append(f'    {{"{ion}", "{ec}", "{cn}", "{sp}", {cr!r}f, {ir!r}f}},')
    lines += ["}};", "", "}  // namespace odx", ""]
    with open(os.path.join(out, "shannon_radii_data.cpp"), "w") as f:
        f.write("\n".join(lines))
    print(len(rows), "rows")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
