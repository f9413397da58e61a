#!/usr/bin/python3
"""Reference neighbour distances for the geometry tests, from cctbx.

For each structure, writes every distance (within dmax, excluding zero) from each
atom of the asymmetric unit to all images of all atoms, sorted, with the number of
distinct images. Run with Debian's /usr/bin/python3; output goes to
library/geometry/tests/data/neighbour_distances.txt.
"""
import os
from cctbx import crystal, xray
from cctbx.array_family import flex

STRUCTURES = [
    ("rutile", (4.594, 4.594, 2.959, 90, 90, 90), "P 42/m n m",
     [("Ti1", (0.0, 0.0, 0.0)), ("O1", (0.3053, 0.3053, 0.0))], 3.5),
    ("mono", (5.1, 6.3, 7.2, 90, 104.5, 90), "P 1 21/c 1",
     [("Fe1", (0.11, 0.23, 0.31)), ("O1", (0.42, 0.07, 0.18)), ("O2", (0.75, 0.40, 0.45))], 3.2),
    ("tric", (4.9, 5.6, 6.1, 82.0, 97.0, 103.0), "P -1",
     [("Si1", (0.2, 0.3, 0.1)), ("O1", (0.5, 0.1, 0.35))], 3.0),
]

out_path = os.path.join(os.path.dirname(__file__), "..", "..", "library", "geometry", "tests", "data",
                        "neighbour_distances.txt")
lines = []
for name, cell, sg, sites, dmax in STRUCTURES:
    cs = crystal.symmetry(unit_cell=cell, space_group_symbol=sg)
    scs = flex.xray_scatterer([xray.scatterer(label=l, site=x) for l, x in sites])
    xs = xray.structure(crystal_symmetry=cs, scatterers=scs)
    uc = xs.unit_cell()
    frac = xs.sites_frac()
    # Full list of images of every atom j around each i: walk the sym table both ways.
    lines.append("structure %s %s" % (name, sg))
    lines.append("cell %.4f %.4f %.4f %.3f %.3f %.3f dmax %.3f" % (cell + (dmax,)))
    for l, x in sites:
        lines.append("atom %s %.5f %.5f %.5f" % ((l,) + tuple(x)))
    full = xs.pair_asu_table(distance_cutoff=dmax).extract_pair_sym_table(
        skip_j_seq_less_than_i_seq=False, all_interactions_from_inside_asu=True).full_connectivity(site_symmetry_table=xs.site_symmetry_table())
    for i in range(len(sites)):
        ds = []
        seen = set()
        for j, ops in full[i].items():
            for op in ops:
                img = op * frac[j]
                key = (j,) + tuple(round(c, 4) for c in img)
                if key in seen:
                    continue  # one neighbour per distinct position
                seen.add(key)
                d = uc.distance(frac[i], img)
                if d > 1e-3:
                    ds.append(d)
        ds.sort()
        lines.append("neighbours %d %d %s" % (i + 1, len(ds), " ".join("%.5f" % d for d in ds)))
    lines.append("end")
with open(out_path, "w") as f:
    f.write("\n".join(lines) + "\n")
print(out_path)
