#!/usr/bin/python3
"""Cell and atoms of S2dipyridyl.cif as gemmi reads them, in the control-file form Ardvell
writes: label, x, y, z, and Biso (isotropic atoms) or the six betas
beta_ij = 2 pi^2 a*_i a*_j U_ij (anisotropic atoms).

    /usr/bin/python3 gen_dipyridyl_atoms.py <S2dipyridyl.cif> > dipyridyl_gemmi.txt
Needs Debian's python3-gemmi (it loads only in /usr/bin/python3).
"""
import math
import sys

import gemmi

doc = gemmi.cif.read(sys.argv[1])
st = gemmi.make_small_structure_from_block(doc.sole_block())
c = st.cell
print("# cell %.4f %.4f %.4f %.3f %.3f %.3f" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
r = c.reciprocal()
ast = (r.a, r.b, r.c)
print("# label x y z Biso | beta11 beta22 beta33 beta12 beta13 beta23")
for s in st.sites:
    a = s.aniso
    if a.nonzero():
        u = {(0, 0): a.u11, (1, 1): a.u22, (2, 2): a.u33, (0, 1): a.u12, (0, 2): a.u13, (1, 2): a.u23}
        b = [2 * math.pi ** 2 * ast[i] * ast[j] * u[(i, j)] for (i, j) in ((0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2))]
        print("%s %.5f %.5f %.5f aniso %s" % (s.label, s.fract.x, s.fract.y, s.fract.z, " ".join("%.6f" % v for v in b)))
    else:
        print("%s %.5f %.5f %.5f iso %.5f" % (s.label, s.fract.x, s.fract.y, s.fract.z, 8 * math.pi ** 2 * s.u_iso))
