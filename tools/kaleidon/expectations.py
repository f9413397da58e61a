#!/usr/bin/python3
"""Expected values for Kaleidon's tests, from independent tools.

- atoms in the box: the asymmetric unit of each viewer file expanded with gemmi's operators
  of the file's space group, reduced into the cell, merged, and repeated over the lattice
  translations that keep an image inside the file's box (limits included);
- bonds: a numpy distance search between all images in the box, for each CONN or BOND line
  (unordered pairs of images whose distance lies within the line's limits);
- polyhedra: the numpy count of neighbours within a CONN line around each centre position;
- moments: the numpy Fourier sum m = Re(M Sk exp(-2 pi i (k.(d + R) + phi + psi))) of the
  magnetic atoms over the centring translations and crystal operators, at every image in
  the box;
- projection: the pixel centres of the spheres (every image in the box) of projection.kvs and
  edges.kvs in the exported 600 x 480 picture and in drawing fields of 1008 x 680,
  1224 x 528 and 1184 x 721 pixels (the square viewport as large as the longer side, centred on the
  shorter), for an orthographic view of half-width Box_Size about the box centre, turned by
  the file's ROTAX rotation (Rodrigues' formula; none without one).

Run with Debian's python3 from the source tree's root; writes
programs/kaleidon/tests/data/expectations.txt.
"""
import itertools
import math
import re

import gemmi
import numpy as np

DATA = "programs/kaleidon/tests/data/"
FILES = ["lamno3_nuclear.kvs", "lamno3_magnetic.kvs", "lamno3_dom1.kvs", "lamno3_dom2.kvs",
         "stackfold_two_layers.kvs", "tavrex_cuprite.kvs", "lamno3_octahedra.kvs", "magnetic_spiral.kvs",
         "projection.kvs", "edges.kvs", "cuprite.cfl"]


def numbers(text, n):
    out = []
    for w in text.replace(",", " ").split():
        try:
            out.append(float(w))
        except ValueError:
            break
        if len(out) == n:
            break
    return out


def after(line, key):
    return line[line.upper().find(key) + len(key):]


def read(name):
    f = {"cell": None, "box": [-0.15, 1.15] * 3, "group": "P 1", "atoms": [], "matoms": [], "rules": [],
         "k": [], "ops": [], "msym": [], "lattice": "P", "rotax": None}
    in_block = False
    for raw in open(DATA + name):
        line = raw.strip()
        u = line.upper()
        if not line or line[0] in "!#":
            continue
        if "SPACEG" in u:
            f["group"] = after(line, "SPACEG").strip()
        elif u.startswith("SPGR"):
            f["group"] = after(line, "SPGR").strip()
        elif u.startswith("CELL"):
            c = numbers(re.sub(r"\([^)]*\)", " ", after(line, "CELL")), 6)
            f["cell"] = gemmi.UnitCell(*c)
        elif u.startswith("BOX"):
            b = numbers(after(line, "BOX"), 6)
            f["box"] = [b[0], b[1], b[2], b[3], b[4], b[5]]
        elif u.startswith("ROTAX"):
            f["rotax"] = numbers(after(line, "ROTAX"), 4)
        elif line[0] == "{":
            in_block = True
        elif line[0] == "}":
            in_block = False
        elif in_block and u.startswith("LATTICE"):
            f["lattice"] = after(line, "LATTICE").strip()[:1]
        elif in_block and u.startswith("K "):
            f["k"].append(numbers(line[1:], 3))
        elif in_block and u.startswith("SYMM"):
            f["ops"].append(after(line, "SYMM").strip())
        elif in_block and u.startswith("MSYM"):
            f["msym"].append(after(line, "MSYM").strip())
        elif in_block and u.startswith("MATOM"):
            w = after(line, "MATOM").split()
            scale = numbers(after(line, "SCALE"), 1)[0] if "SCALE" in u else 1.0
            f["matoms"].append({"label": w[0], "symbol": w[1], "xyz": [float(v) for v in w[2:5]], "terms": [],
                                "scale": scale})
        elif in_block and u.startswith("SKP"):
            v = numbers(after(line, "SKP"), 9)
            f["matoms"][-1]["terms"].append(v)
        elif u.startswith("ATOM") and not in_block:
            w = after(line, "ATOM").split()
            f["atoms"].append({"label": w[0], "symbol": w[1][:2], "xyz": [float(v) for v in w[2:5]]})
        elif u.startswith("CONN") or u.startswith("BOND"):
            w = line[4:].split()
            f["rules"].append({"kind": u[:4], "a": w[0], "b": w[1], "dmin": float(w[2]), "dmax": float(w[3])})
    if not f["atoms"]:
        f["atoms"] = [{"label": m["label"], "symbol": m["symbol"], "xyz": m["xyz"]} for m in f["matoms"]]
    return f


def frac_to_cart(cell, p):
    if cell is None:
        return np.array(p, dtype=float)
    return np.array(cell.orthogonalize(gemmi.Fractional(*p)).tolist())


# Symbols with two origin choices: the suite's tables take the one with the inversion centre
# at the origin (its generators of P n -3 m end in -x,-y,-z).
SETTINGS = {"P N -3 M": "P n -3 m:2"}


def orbit(group, xyz):
    sg = gemmi.SpaceGroup(SETTINGS.get(group.upper(), group))
    kept = []
    for op in sg.operations():
        q = np.array(op.apply_to_xyz(xyz)) % 1.0
        q[q > 1 - 1e-6] = 0.0
        if not any(np.abs(((q - k) + 0.5) % 1.0 - 0.5).sum() < 2e-4 for k in kept):
            kept.append(q)
    return kept


def in_box(box, p, eps=0.0):
    return all(box[2 * i] - eps <= p[i] <= box[2 * i + 1] + eps for i in range(3))


def images(box, positions):
    out = []
    ranges = [range(math.trunc(box[2 * i]) - 1, math.trunc(box[2 * i + 1]) + 2) for i in range(3)]
    for p in positions:
        for t in itertools.product(*ranges):
            q = p + np.array(t)
            if in_box(box, q):
                out.append((q, t))
    return out


def main():
    out = []
    for name in FILES:
        f = read(name)
        all_images = []
        for a in f["atoms"]:
            for q, _ in images(f["box"], orbit(f["group"], a["xyz"])):
                all_images.append((a, q))
        out.append(f"file {name} atoms {len(all_images)}")
        for a, q in sorted(all_images, key=lambda x: (x[0]["label"], *np.round(x[1], 4))):
            out.append(f"  image {a['label']} {q[0]:.5f} {q[1]:.5f} {q[2]:.5f}")
        for r in f["rules"]:
            key = "symbol" if r["kind"] == "CONN" else "label"
            A = [q for a, q in all_images if a[key] == r["a"]]
            B = [q for a, q in all_images if a[key] == r["b"]]
            if not A or not B:
                continue
            pairs = set()
            for p in A:
                for q in B:
                    d = np.linalg.norm(frac_to_cart(f["cell"], p - q))
                    if r["dmin"] <= d <= r["dmax"] and d > 0.01:
                        k1, k2 = tuple(np.round(p, 4)), tuple(np.round(q, 4))
                        pairs.add((min(k1, k2), max(k1, k2)))
            out.append(f"  bonds {r['kind']} {r['a']} {r['b']} {len(pairs)}")
            if r["kind"] == "CONN":
                # neighbours of each centre position in the cell, translations -1..1
                for a in f["atoms"]:
                    if a["symbol"] != r["a"]:
                        continue
                    for p in orbit(f["group"], a["xyz"]):
                        n = 0
                        for b in f["atoms"]:
                            if b["symbol"] != r["b"]:
                                continue
                            for q in orbit(f["group"], b["xyz"]):
                                for t in itertools.product((-1, 0, 1), repeat=3):
                                    d = np.linalg.norm(frac_to_cart(f["cell"], p - q - np.array(t)))
                                    n += r["dmin"] <= d <= r["dmax"] and d > 0.01
                        out.append(f"  neighbours {a['label']} {p[0]:.5f} {p[1]:.5f} {p[2]:.5f} {n}")
        if f["matoms"]:
            centrings = {"P": [(0, 0, 0)], "I": [(0, 0, 0), (0.5, 0.5, 0.5)], "C": [(0, 0, 0), (0.5, 0.5, 0)]}[
                f["lattice"]]
            lengths = np.array([f["cell"].a, f["cell"].b, f["cell"].c])
            for m in f["matoms"]:
                x0 = np.array(m["xyz"])
                x = x0 % 1.0
                for c in centrings:
                    for s, op in enumerate(f["ops"]):
                        o = gemmi.Op(op)
                        q = np.array(o.apply_to_xyz(list(x)))
                        p = (q + np.array(c)) % 1.0
                        d = p - q
                        mw = f["msym"][s].split(",")
                        M = np.array(gemmi.Op(",".join(mw[:3]).replace("u", "x").replace("v", "y")
                                              .replace("w", "z")).rot) / gemmi.Op.DEN
                        psi = float(mw[3])
                        for q2, R in images(f["box"], [p]):
                            total = np.zeros(3)
                            for t in m["terms"]:
                                k = np.array(f["k"][int(t[0]) - 1])
                                sk = np.array(t[2:5]) + 1j * np.array(t[5:8])
                                phi = t[8] + k.dot(x - x0)
                                total += np.real(M.dot(sk) * np.exp(-2j * np.pi * (k.dot(d) + psi))
                                                 * np.exp(-2j * np.pi * (k.dot(R) + phi)))
                            cart = np.array(f["cell"].orthogonalize(gemmi.Fractional(*(total / lengths))).tolist())
                            out.append(f"  moment {m['label']} {q2[0]:.5f} {q2[1]:.5f} {q2[2]:.5f} "
                                       f"{total[0]:.5f} {total[1]:.5f} {total[2]:.5f} {np.linalg.norm(cart):.5f}")
        if name in ("projection.kvs", "edges.kvs"):
            R = np.eye(3)
            if f["rotax"]:
                angle, *axis = f["rotax"]
                n = np.array(axis) / np.linalg.norm(axis)
                K = np.array([[0, -n[2], n[1]], [n[2], 0, -n[0]], [-n[1], n[0], 0]])
                t = math.radians(angle)
                R = R + math.sin(t) * K + (1 - math.cos(t)) * K @ K
            box = f["box"]
            centre = frac_to_cart(f["cell"], [(box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2])
            h = max((box[1] - box[0]) * f["cell"].a, (box[3] - box[2]) * f["cell"].b, (box[5] - box[4]) * f["cell"].c)
            # The exported picture, then the drawing field of the main window as the kit lays it
            # out (widened to the toolbars) and after a resize of the window to 1200 x 860.
            for kind, width, height in (("pixel", 600, 480), ("field", 1008, 680), ("field", 1224, 528), ("field", 1184, 721)):
                size = max(width, height)
                o = int((min(width, height) - size) / 2)  # truncated toward zero
                ox, oy = (0, o) if width >= height else (o, 0)
                for a, q in sorted(all_images, key=lambda x: (x[0]["label"], *np.round(x[1], 4))):
                    v = R @ (frac_to_cart(f["cell"], q) - centre)
                    px = ox + (v[0] / h + 1) / 2 * size
                    py_up = oy + (v[1] / h + 1) / 2 * size
                    size_words = "" if kind == "pixel" else f"{width} {height} "
                    out.append(f"  {kind} {size_words}{a['label']} {px:.3f} {height - py_up:.3f}")
    open(DATA + "expectations.txt", "w").write("\n".join(out) + "\n")


main()
