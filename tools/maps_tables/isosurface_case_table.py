#!/usr/bin/env python3
"""Generates the iso-surface case table:
    python3 tools/maps_tables/isosurface_case_table.py > library/maps/isosurface_case_table_data.cpp

Rows 1..127 (corner 8 below the level) are built from the surface sheets of each
cube class: the crossing edges of every face are joined into segments, the corners
of the minority side (the clear corners on a tie) being kept apart on a face with
crossings on all four edges, and the segments are chained into polygons. Polygons
are split into groups by type; rows 128..254 hold the sheets of row 255-c as
triangles. A few rows are fixed by hand (OVERRIDE). The sheets are checked against
the class lists before anything is written.
"""
import sys

EDGES = {1: (1, 2), 2: (2, 3), 3: (3, 4), 4: (4, 1), 5: (5, 6), 6: (6, 7), 7: (7, 8), 8: (8, 5),
         9: (1, 5), 10: (2, 6), 11: (4, 8), 12: (3, 7)}
FACES = [(1, 2, 3, 4), (5, 6, 7, 8), (1, 2, 6, 5), (4, 3, 7, 8), (1, 4, 8, 5), (2, 3, 7, 6)]


def edge_of(a, b):
    for e, (p, q) in EDGES.items():
        if {p, q} == {a, b}:
            return e
    raise ValueError


CLASSES = {
    'tri1': [1, 2, 4, 8, 16, 32, 64, 127],
    'tri2': [5, 10, 18, 20, 24, 33, 36, 40, 65, 66, 72, 80, 95, 123, 125, 126],
    'tri3': [26, 37, 74, 82, 88, 91, 94, 122],
    'tri4': [90],
    'hexopen': [23, 29, 43, 46, 54, 57, 71, 77, 99, 108, 113, 116],
    'quad1': [3, 6, 9, 12, 15, 17, 34, 48, 51, 63, 68, 96, 102, 111, 119],
    'quad2': [60, 85, 105],
    'triquad': [21, 22, 28, 41, 42, 44, 52, 56, 61, 62, 67, 69, 73, 81, 84, 87, 93, 97, 104, 107, 109, 117, 121, 124],
    'pent3': [7, 11, 13, 14, 19, 25, 35, 38, 47, 49, 50, 70, 76, 79, 98, 100, 103, 110, 112, 115, 118],
    'pent6': [31, 55, 59],
    'tripent': [30, 45, 53, 58, 75, 83, 86, 89, 92, 101, 106, 120],
    'hexquad': [27, 39, 78, 114],
}

# Rows fixed by hand: (groups, type, edges).
OVERRIDE = {
    1: (1, 1, [1, 4, 9]),
    3: (1, 2, [2, 4, 9, 10]),
    5: (2, 1, [1, 4, 9, 2, 3, 12]),
    7: (1, 3, [9, 10, 12, 3, 4, 9, 12]),
    21: (1, 3, [2, 3, 12, 1, 4, 8, 5]),
    23: (3, 1, [3, 4, 12, 4, 5, 8, 5, 10, 12]),
    27: (2, 5, [2, 5, 10, 3, 8, 11, 3, 5]),
    30: (1, 4, [5, 8, 9, 10, 11, 12, 1, 10, 11, 4]),
    31: (1, 6, [5, 10, 8, 11, 12, 10, 8]),
    55: (1, 6, [4, 8, 6, 12, 4, 3, 6]),
    90: (4, 1, [1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11]),
    127: (1, 1, [7, 8, 11]),
    128: (1, 1, [7, 8, 11]),
    135: (4, 1, [3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12]),
    232: (3, 1, [3, 4, 12, 4, 5, 8, 5, 10, 12]),
}


def surface_loops(c):
    above = {k for k in range(1, 9) if c >> (k - 1) & 1}
    n_above = len(above)
    segs = []
    for f in FACES:
        s = [k in above for k in f]
        cross = [edge_of(f[m], f[(m + 1) % 4]) for m in range(4) if s[m] != s[(m + 1) % 4]]
        if len(cross) == 2:
            segs.append(tuple(cross))
        elif len(cross) == 4:
            # Keep the corners of the minority side apart (clear corners on a tie).
            sep_state = n_above < 4
            for m in range(4):
                if s[m] == sep_state:
                    segs.append((edge_of(f[m - 1], f[m]), edge_of(f[m], f[(m + 1) % 4])))
    loops = []
    segs = list(segs)
    while segs:
        a, b = segs.pop(0)
        loop = [a, b]
        while True:
            for idx, (p, q) in enumerate(segs):
                if p == loop[-1] or q == loop[-1]:
                    nxt = q if p == loop[-1] else p
                    segs.pop(idx)
                    break
            else:
                raise RuntimeError(f"open loop in case {c}")
            if nxt == loop[0]:
                break
            loop.append(nxt)
        loops.append(loop)
    return loops


def kind(loops):
    sizes = sorted(len(l) for l in loops)
    return sizes


def polygon_row(c, cls):
    loops = surface_loops(c)
    sizes = kind(loops)
    expect = {'tri1': [3], 'tri2': [3, 3], 'tri3': [3, 3, 3], 'tri4': [3, 3, 3, 3], 'hexopen': [6], 'quad1': [4],
              'quad2': [4, 4], 'triquad': [3, 4], 'pent3': [5], 'pent6': [5], 'tripent': [3, 5], 'hexquad': [6]}[cls]
    if sizes != expect:
        raise RuntimeError(f"case {c}: sheets {sizes}, class {cls}")
    loops.sort(key=len)
    if cls.startswith('tri') and cls not in ('triquad', 'tripent'):
        return (len(loops), 1, [e for l in loops for e in l])
    if cls == 'hexopen':
        a, b, cc, d, e, f = loops[0]
        return (3, 1, [a, b, cc, cc, d, e, e, f, a])
    if cls in ('quad1', 'quad2'):
        return (len(loops), 2, [e for l in loops for e in l])
    if cls == 'triquad':
        return (1, 3, loops[0] + loops[1])
    if cls in ('pent3', 'pent6'):
        a, b, cc, d, e = loops[0]
        return (1, 3 if cls == 'pent3' else 6, [a, b, cc, cc, d, e, a])
    if cls == 'tripent':
        a, b, cc, d, e = loops[1]
        return (1, 4, loops[0] + [a, b, cc, cc, d, e, a])
    if cls == 'hexquad':
        a, b, cc, d, e, f = loops[0]
        return (2, 5, [a, b, cc, d, d, e, f, a])
    raise RuntimeError(cls)


def as_triangles(row):
    groups, typ, edges = row
    tris = []
    if typ == 1:
        tris = [edges[m:m + 3] for m in range(0, 3 * groups, 3)]
    elif typ in (2, 5):
        for g in range(groups):
            q = edges[4 * g:4 * g + 4]
            tris += [[q[0], q[1], q[2]], [q[2], q[3], q[0]]]
    elif typ in (3, 6):
        t, q = edges[:3], edges[3:7]
        tris = [t, [q[0], q[1], q[2]], [q[2], q[3], q[0]]]
    elif typ == 4:
        t1, t2, q = edges[:3], edges[3:6], edges[6:10]
        tris = [t1, t2, [q[0], q[1], q[2]], [q[2], q[3], q[0]]]
    return (len(tris), 1, [e for t in tris for e in t])


def crossing_edges(c):
    above = {k for k in range(1, 9) if c >> (k - 1) & 1}
    return {e for e, (p, q) in EDGES.items() if (p in above) != (q in above)}


def main():
    cls_of = {}
    for cls, rows in CLASSES.items():
        for r in rows:
            assert r not in cls_of, r
            cls_of[r] = cls
    assert sorted(cls_of) == list(range(1, 128)), "class lists incomplete"
    table = [(0, 0, [])] * 256
    for c in range(1, 128):
        table[c] = OVERRIDE.get(c) or polygon_row(c, cls_of[c])
    for c in range(128, 255):
        table[c] = OVERRIDE.get(c) or as_triangles(table[255 - c])
    points = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}
    for c in range(1, 255):
        groups, typ, edges = table[c]
        assert len(edges) == groups * points[typ] and len(edges) <= 12, c
        assert set(edges) == crossing_edges(c), (c, edges)
        if c >= 128:
            assert typ == 1
    out = sys.stdout
    out.write("// Generated by tools/maps_tables/isosurface_case_table.py; do not edit.\n")
    out.write('#include "maps/isosurface_mesh.h"\n\nnamespace odx::detail {\n\n')
    out.write("// {groups, type, edge slots}\n")
    out.write("const std::array<Isosurface_Case, 256> Isosurface_Case_Data{{\n")
    for c in range(256):
        groups, typ, edges = table[c]
        slots = edges + [0] * (12 - len(edges))
        out.write("    {%d, %d, {%s}},  // %d\n" % (groups, typ, ", ".join(str(e) for e in slots), c))
    out.write("}};\n\n}  // namespace odx::detail\n")


if __name__ == '__main__':
    main()
