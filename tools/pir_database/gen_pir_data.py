#!/usr/bin/python3
"""Physically irreducible representations of the space groups at their k-vector types,
written as data/PIR_data.txt (the layout that Tensora's front end loads).

The k-vector types of a group G are the special Wyckoff positions of its reciprocal-space
group: the symmorphic group of G's reciprocal lattice with G's Laue class (for a centred
lattice the group of its reciprocal lattice: I gives F, F gives I, C, A and R stay; for a
hexagonal lattice the axes of the reciprocal lattice turn by 30 degrees, so that P-3m1 gives
P-31m).  Its standard setting is found among the symmorphic groups of the Laue classes with
the transformation to G's reciprocal axes a*, b*, c*.  A position's form is written with k's
own components as its free parameters (the loader's alpha, beta, gamma stand for kx, ky, kz).
Where a line or plane of the position meets the Brillouin zone in pieces that the point group
does not relate (the Lambda and F lines of F m -3), each piece is a form of its own, labelled
with the position's letter primed.  The zones are those of one cell of each crystal system
(ZONE_CELLS).

The little co-group of k, its factor system exp(2 pi i g(Q1).tau(Q2)) (g(Q) = kQ - k, a
reciprocal-lattice vector), its projective irreps (induced from one-dimensional projective
representations of subgroups, so that they are monomial; those induced from none, as at
(1/2,1/2,1/2) of P2_13, split off the twisted regular representation numerically and put in
the eigenbasis of one element with the phases fixed by another), the irreps of G induced from
them, and their real forms (a real irrep written in a real basis, a complex or quaternionic
one realified with its conjugate) follow.

Every matrix set is checked here: it multiplies like the operators (modulo the lattice phase,
at two sets of parameter values, and with the primitive translations), it is irreducible over
the reals (sum of squared characters 1, 2 or 4), the dimensions over the star add up to the
order of the little co-group, and every value is one of the 17 constants of the file.  A
group that fails a check is left out and named in the file's third line.

Run: /usr/bin/python3 tools/pir_database/gen_pir_data.py [output [groups]]   (numpy only;
groups a comma-separated list of numbers, all 230 by default; six processes)
Reads the library's tables: the operators of the standard settings and the Wyckoff positions.
"""
import cmath
import itertools
import math
import multiprocessing
import re
import sys
from fractions import Fraction as F
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]
HALL = ROOT / "library/spacegroups/tests/data/hall_operators.txt"
WYCK = ROOT / "library/spacegroups/wyckoff_table_data.cpp"
MULT = ROOT / "library/spacegroups/tests/data/wyckoff_multiplicities.txt"
sys.path.insert(0, str(ROOT / "tools/pir_database"))
from sg_symbols import SYMBOLS  # noqa: E402

CONSTANTS = [0.0, 1.0, -1.0, 0.5, -0.5, 0.25, -0.25, 0.8660253882408142, -0.8660253882408142,
             0.7071067690849304, -0.7071067690849304, 0.4330126941204071, -0.4330126941204071,
             0.6830127239227295, -0.6830127239227295, 0.1830127090215683, -0.1830127090215683]
TOKENS = ["0", "1", "-1", "0.5", "-0.5", "0.25", "-0.25", "0.86603", "-0.86603", "0.70711", "-0.70711",
          "0.43301", "-0.43301", "0.68301", "-0.68301", "0.18301", "-0.18301"]
ORIGIN_CHOICE = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134, 137, 138, 141, 142, 201, 203,
                 222, 224, 227, 228}
TWO_PI = 2 * math.pi
PARAMS_A = (0.1371, 0.2293, 0.3119)
PARAMS_B = (0.0917, 0.3533, 0.1877)


# ---- the library's tables ----------------------------------------------------------------
def standard_operators():
    rows = {}
    for line in HALL.read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        f = line.split("|")
        n = int(f[1])
        hall = f[2]
        if n in rows and not (n in ORIGIN_CHOICE and rows[n][0][0] != "-" and hall[0] == "-"):
            continue
        ops = []
        seen = set()
        for o in f[5].split(";"):
            v = [int(x) for x in o.split()]
            r = np.array(v[:9], dtype=int).reshape(3, 3)
            t = tuple(F(x, 24) for x in v[9:12])
            # coset representatives of the centred lattice: one operator a rotation
            if key_rot(r) not in seen:
                seen.add(key_rot(r))
                ops.append((r, t))
        # the identity first: it is the first operator of every entry
        ops.sort(key=lambda o: (key_rot(o[0]) != (1, 0, 0, 0, 1, 0, 0, 0, 1)))
        rows[n] = (hall, ops)
    return rows


def wyckoff_rows():
    rows = {}
    for m in re.finditer(r'\{"([^"]+)", (\d+), \{([^}]*)\}\}', WYCK.read_text()):
        rows.setdefault(m.group(1), re.findall(r'"([^"]+)"', m.group(3)))
    mult = {}
    for line in MULT.read_text().splitlines():
        sym, _, rest = line.partition("|")
        mult.setdefault(sym, [(w.split(":")[0], int(w.split(":")[1])) for w in rest.split()])
    return rows, mult


# ---- small helpers -----------------------------------------------------------------------
def key_rot(r):
    return tuple(int(x) for x in r.flatten())


def frac_mod1(t):
    return tuple(x - math.floor(x) for x in t)


def rot_t(r, t):
    return tuple(sum(int(r[i, j]) * t[j] for j in range(3)) for i in range(3))


def parse_position(text):
    """'x,1/2,0' -> constant vector c and parameter columns {0: e_x, 1: e_y, 2: e_z}."""
    const = [F(0)] * 3
    cols = {}
    for i, part in enumerate(text.split(",")):
        for term in re.findall(r"[+-]?[^+-]+", part):
            m = re.fullmatch(r"([+-]?)(\d*)([xyz])", term)
            if m:
                c = -1 if m.group(1) == "-" else 1
                c *= int(m.group(2)) if m.group(2) else 1
                p = "xyz".index(m.group(3))
                cols.setdefault(p, [0, 0, 0])[i] += c
            else:
                const[i] += F(term)
    return const, cols


def k_value(const, cols, params):
    k = np.array([float(c) for c in const])
    for p, e in cols.items():
        k = k + params[p] * np.array(e, dtype=float)
    return k


def near_int(v, tol=1e-8):
    return np.all(np.abs(v - np.round(v)) < tol)


# the primitive basis of the group being built (columns, conventional coordinates): a
# vector k is a reciprocal-lattice vector when k.b is an integer for every column b
LATTICE_BASIS = [np.eye(3)]
PRIMITIVE = {
    "P": [(1, 0, 0), (0, 1, 0), (0, 0, 1)],
    "A": [(1, 0, 0), (0, F(1, 2), F(-1, 2)), (0, F(1, 2), F(1, 2))],
    "B": [(F(1, 2), 0, F(-1, 2)), (0, 1, 0), (F(1, 2), 0, F(1, 2))],
    "C": [(F(1, 2), F(-1, 2), 0), (F(1, 2), F(1, 2), 0), (0, 0, 1)],
    "F": [(0, F(1, 2), F(1, 2)), (F(1, 2), 0, F(1, 2)), (F(1, 2), F(1, 2), 0)],
    "I": [(F(-1, 2), F(1, 2), F(1, 2)), (F(1, 2), F(-1, 2), F(1, 2)), (F(1, 2), F(1, 2), F(-1, 2))],
    "R": [(F(2, 3), F(1, 3), F(1, 3)), (F(-1, 3), F(1, 3), F(1, 3)), (F(-1, 3), F(-2, 3), F(1, 3))],
}


def basis_matrix(letter):
    return np.array([[float(v[i]) for v in PRIMITIVE[letter]] for i in range(3)])


def recip(v, tol=1e-8):
    return near_int(np.asarray(v, float) @ LATTICE_BASIS[0], tol)


def direct(t):
    return near_int(np.linalg.solve(LATTICE_BASIS[0], np.array([float(x) for x in t])))


# ---- projective irreps of the little co-group --------------------------------------------
def closure(gens, mul):
    elems = [0]
    seen = {0}
    frontier = [0]
    while frontier:
        nxt = []
        for a in frontier:
            for g in gens:
                b = mul[a][g]
                if b not in seen:
                    seen.add(b)
                    elems.append(b)
                    nxt.append(b)
        frontier = nxt
    return frozenset(elems)


def subgroups(n, mul):
    found = {}
    for g in range(n):
        s = closure([g], mul)
        found.setdefault(s, [g])
    changed = True
    while changed:
        changed = False
        items = list(found.items())
        for (a, ga), (b, gb) in itertools.combinations(items, 2):
            s = closure(ga + gb, mul)
            if s not in found:
                found[s] = ga + gb
                changed = True
    return sorted(found.items(), key=lambda kv: -len(kv[0]))


def projective_irreps(n, mul, inv, omega):
    """All projective irreps (up to equivalence) of the group of n elements (element 0 the
    identity) with the factor system omega[a][b], as monomial matrices."""
    found = []
    total = 0
    for h, gens in subgroups(n, mul):
        hl = sorted(h)
        idx = {x: i for i, x in enumerate(hl)}
        m = len(hl)
        # twisted regular representation of H; its common eigenvectors are the 1-dim ones
        L = {}
        for g in gens:
            M = np.zeros((m, m), complex)
            for x in hl:
                M[idx[mul[g][x]], idx[x]] = omega[g][x]
            L[g] = M
        lambdas = []
        spaces = [np.eye(m, dtype=complex)]
        for g in gens:
            new = []
            for S in spaces:
                A = np.linalg.pinv(S) @ L[g] @ S
                w, V = np.linalg.eig(A)
                groups = []
                for i, val in enumerate(w):
                    for grp in groups:
                        if abs(grp[0] - val) < 1e-6:
                            grp[1].append(i)
                            break
                    else:
                        groups.append([val, [i]])
                for val, cols in groups:
                    B = S @ V[:, cols]
                    q, _ = np.linalg.qr(B)
                    new.append(q)
            spaces = new
        for S in spaces:
            v = S[:, 0]
            lam = {}
            ok = True
            for x in hl:
                row = np.zeros(m, complex)
                # u_x acting on v
                for y in hl:
                    row[idx[mul[x][y]]] += omega[x][y] * v[idx[y]]
                j = int(np.argmax(np.abs(v)))
                val = row[j] / v[j]
                if np.linalg.norm(row - val * v) > 1e-6:
                    ok = False
                    break
                lam[x] = val
            if ok:
                lambdas.append(lam)
        # left cosets c_i H
        reps = []
        covered = set()
        for g in range(n):
            if g not in covered:
                reps.append(g)
                covered |= {mul[g][x] for x in hl}
        d = len(reps)
        for lam in lambdas:
            mats = []
            for q in range(n):
                M = np.zeros((d, d), complex)
                for j, cj in enumerate(reps):
                    qc = mul[q][cj]
                    for i, ci in enumerate(reps):
                        hh = mul[inv[ci]][qc]
                        if hh in h:
                            M[i, j] = omega[q][cj] / omega[ci][hh] * lam[hh]
                            break
                mats.append(M)
            chi = np.array([np.trace(M) for M in mats])
            if abs(np.sum(np.abs(chi) ** 2) / n - 1) > 1e-6:
                continue
            if any(abs(np.vdot(c2, chi)) / n > 1e-6 for c2, _ in found):
                continue
            found.append((chi, mats))
            total += d * d
            if total == n:
                return [m for _, m in found]
    # irreps induced from no one-dimensional projective representation of a subgroup: split
    # the twisted regular representation by the eigenspaces of a random element of its
    # commutant (their bases are made nice later, when the real form asks for it)
    L = []
    for a in range(n):
        M = np.zeros((n, n), complex)
        for x in range(n):
            M[mul[a][x], x] = omega[a][x]
        L.append(M)
    rng = np.random.default_rng(5)
    X = rng.normal(size=(n, n)) + 1j * rng.normal(size=(n, n))
    C = sum(La @ (X + X.conj().T) @ La.conj().T for La in L) / n
    vals, vecs = np.linalg.eigh(C)
    i = 0
    while i < n:
        j = i
        while j < n and abs(vals[j] - vals[i]) < 1e-7:
            j += 1
        V = vecs[:, i:j]
        mats = [V.conj().T @ La @ V for La in L]
        chi = np.array([np.trace(M) for M in mats])
        if abs(np.sum(np.abs(chi) ** 2) / n - 1) < 1e-6 and \
                not any(abs(np.vdot(c2, chi)) / n > 1e-6 for c2, _ in found):
            found.append((chi, mats))
            total += (j - i) ** 2
        i = j
    if total == n:
        return [m for _, m in found]
    return None


def nice_bases(pm):
    """The irrep pm in other bases: the eigenvectors of one element's matrix (distinct
    eigenvalues), their phases fixed so that another element's first row is real and not
    negative."""
    d = pm[0].shape[0]
    if d == 1:
        return
    seen = set()
    for a in range(len(pm)):
        w, U = np.linalg.eig(pm[a])
        if min(abs(w[i] - w[j]) for i in range(d) for j in range(i)) < 1e-6:
            continue
        key = tuple(sorted(np.round(w, 6).tolist(), key=lambda z: (z.real, z.imag)))
        if key in seen:
            continue
        seen.add(key)
        U, _ = np.linalg.qr(U)
        for order in itertools.permutations(range(d)) if d <= 3 else [tuple(range(d))]:
            Ua = U[:, list(order)]
            base = [Ua.conj().T @ M @ Ua for M in pm]
            for b in range(len(pm)):
                row = base[b][0]
                if not np.all(np.abs(row[1:]) > 1e-6):
                    continue
                ph = np.array([1 if abs(x) < 1e-6 else abs(x) / x for x in row])
                ph[0] = 1
                D = np.diag(ph)
                yield [D.conj() @ M @ D for M in base]


# ---- one k-vector type -------------------------------------------------------------------
class Group:
    def __init__(self, number, ops, letter="P"):
        self.number = number
        self.letter = letter
        self.ops = ops  # (R, t) coset representatives
        self.rots = [r for r, _ in ops]
        self.index = {key_rot(r): i for i, r in enumerate(self.rots)}

    def product(self, a, b):
        """Operator index and lattice vector L with op_a op_b = {1|L} op_c."""
        ra, ta = self.ops[a]
        rb, tb = self.ops[b]
        c = self.index[key_rot(ra @ rb)]
        t = tuple(ta[i] + rot_t(ra, tb)[i] for i in range(3))
        lat = tuple(t[i] - self.ops[c][1][i] for i in range(3))
        assert direct(lat)
        return c, lat


def build_type(g, const, cols):
    """The PIRs of group g at the k type (const + parameters).  Returns a list of entries
    (kind, arms, kspecs(list of (const, cols)), dimension, matrices per operator) or None."""
    def at(params):
        return k_value(const, cols, params)

    k = at(PARAMS_A)
    nops = len(g.ops)
    # star and coset representatives (arm k_j = k S_j^-1)
    arms, reps = [], []
    for i, (r, _) in enumerate(g.ops):
        kj = k @ np.linalg.inv(r)
        if not any(recip(kj - a) for a in arms):
            arms.append(kj)
            reps.append(i)
    little = [i for i, (r, _) in enumerate(g.ops) if recip(k @ r - k)]
    n = len(little)
    pos = {op: i for i, op in enumerate(little)}
    mul = [[pos[g.product(a, b)[0]] for b in little] for a in little]
    inv = [row.index(0) for row in mul]
    gvec = {a: k @ g.rots[a] - k for a in little}
    omega = [[cmath.exp(2j * math.pi * float(sum(gvec[a][i] * g.ops[b][1][i] for i in range(3))))
              for b in little] for a in little]
    irr = projective_irreps(n, mul, inv, omega)
    if irr is None:
        return None, "projective irreps not all monomial"
    s = len(arms)

    def arm_of(params, j):
        return at(params) @ np.linalg.inv(g.rots[reps[j]])

    def full(params, pm):
        """Full-group matrices D(op) for the operators, at parameters."""
        kk = at(params)
        out = []
        d = pm[0].shape[0]
        for a in range(nops):
            D = np.zeros((s * d, s * d), complex)
            for j in range(s):
                # op_a op_rep_j = op_rep_i h, h in the little group
                ra, ta = g.ops[a]
                rj, tj = g.ops[reps[j]]
                for i in range(s):
                    ri, ti = g.ops[reps[i]]
                    rinv = np.round(np.linalg.inv(ri)).astype(int)
                    rh = rinv @ ra @ rj
                    hidx = g.index[key_rot(rh)]
                    if hidx not in pos:
                        continue
                    # translation of rep_i^-1 op_a rep_j
                    t = tuple(ta[x] + rot_t(ra, tj)[x] - ti[x] for x in range(3))
                    th = rot_t(rinv, t)
                    phase = cmath.exp(2j * math.pi * float(sum(kk[x] * float(th[x]) for x in range(3))))
                    D[i * d:(i + 1) * d, j * d:(j + 1) * d] = phase * pm[pos[hidx]]
                    # the phases exp(2 pi i k.w_j) of the coset representatives, taken out so
                    # that D = T(t) P with P free of the parameters
                    wi = cmath.exp(2j * math.pi * float(sum(arm_of(params, i)[x] * float(ti[x]) for x in range(3))))
                    wj = cmath.exp(2j * math.pi * float(sum(arm_of(params, j)[x] * float(tj[x]) for x in range(3))))
                    D[i * d:(i + 1) * d, j * d:(j + 1) * d] *= wi / wj
                    break
            out.append(D)
        return out

    entries = []
    fixed = not cols
    for pm_little in irr:
        # the little group's matrices P(Q) for the little co-group, the phases of tau_Q inside
        pm = [pm_little[q] for q in range(n)]
        DA = full(PARAMS_A, pm)
        DB = full(PARAMS_B, pm)
        # Herring's sum over the operators taking k to -k
        ind = 0
        for a, (r, t) in enumerate(g.ops):
            if not recip(k @ r + k):
                continue
            c, lat = g.product(a, a)
            tau = tuple(g.ops[c][1][x] + lat[x] for x in range(3))
            ph = cmath.exp(2j * math.pi * float(sum(k[x] * float(tau[x]) for x in range(3))))
            ind += ph * np.trace(pm[pos[c]])
        ind = (ind / n).real
        res = real_form(g, DA, DB, s, arms, fixed, lambda p, j: arm_of(p, j), ind)
        if res is None:
            first_why = WHY[0]
            for alt in nice_bases(pm):
                DA = full(PARAMS_A, alt)
                DB = full(PARAMS_B, alt)
                res = real_form(g, DA, DB, s, arms, fixed, lambda p, j: arm_of(p, j), ind)
                if res is not None:
                    pm = alt
                    break
        if res is None:
            return None, "no real form in the constants: " + first_why
        # a complex irrep and its conjugate in the same star give one real irrep: the
        # conjugate's trace on arm i is the conjugate of the trace on the arm -k_i
        d = pm[0].shape[0]
        res["arm_traces"] = np.array([[np.trace(D[i * d:(i + 1) * d, i * d:(i + 1) * d]) for D in DA]
                                      for i in range(s)])
        minus = [next((j for j in range(s) if recip(arms[i] + arms[j], 1e-6)), None) for i in range(s)]
        duplicate = False
        if res["kind"] == 2 and None not in minus:
            for e in entries:
                if e["kind"] == 2 and all(np.allclose(res["arm_traces"][i], e["arm_traces"][minus[i]].conj(), atol=1e-6)
                                          for i in range(s)):
                    duplicate = True
        if not duplicate:
            entries.append(res)
    return (entries, arms, reps, n), None


def translation_phase(arm, t):
    return TWO_PI * float(sum(arm[x] * float(t[x]) for x in range(3)))


def indicator(g, D, s, params_arms):
    """Frobenius-Schur indicator of the full irrep (average of chi(g^2) over the cosets)."""
    tot = 0
    for a in range(len(g.ops)):
        c, lat = g.product(a, a)
        # D(op_a^2) = D({1|L}) D(op_c)
        ph = np.array([cmath.exp(1j * translation_phase(params_arms[j], lat)) for j in range(s)])
        d = D[0].shape[0] // s
        T = np.diag(np.repeat(ph, d))
        tot += np.trace(T @ D[c])
    return tot / len(g.ops)


def snap(M):
    out = np.zeros(M.shape)
    for idx, x in np.ndenumerate(M):
        best = min(range(17), key=lambda c: abs(x - CONSTANTS[c]))
        if abs(x - CONSTANTS[best]) > 1e-6:
            return None
        out[idx] = CONSTANTS[best]
    return out


WHY = [""]


def real_form(g, DA, DB, s, arms, fixed, arm_of, ind):
    """Real matrices in the file's basis: per stored arm a block [Re part | Im part]."""
    armsA = [arm_of(PARAMS_A, j) for j in range(s)]
    dim = DA[0].shape[0]
    d = dim // s
    kind = 1 if ind > 0.5 else (2 if abs(ind) < 0.5 else 3)
    if kind == 1:
        V = real_basis(DA, s, armsA)
        if V is None:
            WHY[0] = "real basis"
            return None
        stored, Vinv = V
        RA = [(Vinv @ D @ np.linalg.inv(Vinv)) for D in DA]
        RB = [(Vinv @ D @ np.linalg.inv(Vinv)) for D in DB]
        nk = len(stored)
    else:
        stored = list(range(s))

        def realify(D):
            R = np.zeros((2 * dim, 2 * dim))
            for i in range(s):
                for j in range(s):
                    blk = D[i * d:(i + 1) * d, j * d:(j + 1) * d]
                    R[2 * i * d:2 * i * d + d, 2 * j * d:2 * j * d + d] = blk.real
                    R[2 * i * d:2 * i * d + d, 2 * j * d + d:2 * j * d + 2 * d] = blk.imag
                    R[2 * i * d + d:2 * i * d + 2 * d, 2 * j * d:2 * j * d + d] = -blk.imag
                    R[2 * i * d + d:2 * i * d + 2 * d, 2 * j * d + d:2 * j * d + 2 * d] = blk.real
            return R.astype(complex)
        RA = [realify(D) for D in DA]
        RB = [realify(D) for D in DB]
        nk = s
    if any(np.abs(M.imag).max() > 1e-8 for M in RA + RB):
        WHY[0] = "complex values left"
        return None
    RA = [M.real for M in RA]
    RB = [M.real for M in RB]
    # stored matrices P = T(-t) D (parameters) or D itself (fixed k)
    size = RA[0].shape[0]
    b = size // nk

    def tmat(arms_p, t):
        T = np.zeros((size, size))
        h = b // 2
        for jj, j in enumerate(stored):
            ph = translation_phase(arms_p[j], t)
            c, sn = math.cos(ph), math.sin(ph)
            for r in range(b):
                T[jj * b + r, jj * b + r] = c
            if abs(sn) > 1e-6:
                for r in range(h):
                    T[jj * b + r, jj * b + h + r] = sn
                    T[jj * b + h + r, jj * b + r] = -sn
        return T
    armsB = [arm_of(PARAMS_B, j) for j in range(s)]
    mats = []
    for a, (_, t) in enumerate(g.ops):
        if fixed:
            P = RA[a]
        else:
            P = tmat(armsA, tuple(-x for x in t)) @ RA[a]
            PB = tmat(armsB, tuple(-x for x in t)) @ RB[a]
            if np.abs(P - PB).max() > 1e-6:
                WHY[0] = "stored matrix depends on the parameters"
                return None
        P0 = P
        P = snap(P)
        if P is None:
            WHY[0] = "value outside the constants " + str(P0.round(4).tolist())[:200]
            return None
        mats.append(P)
    # the translations of the lattice act as the loader's translation matrices
    for L in [(1, 0, 0), (0, 1, 0), (0, 0, 1)]:
        TL = tmat(armsA, tuple(F(x) for x in L))
        c, _ = g.product(0, 0)
        if fixed:
            pass
    chars = np.round([np.trace(M) for M in RA], 6)
    return dict(kind=kind, size=size, stored=stored, mats=mats, nk=nk, b=b, chars=chars)


def real_basis(D, s, arms):
    """For a real-type irrep: the stored arms and the change of basis to a real form whose
    blocks are [a | b] per stored arm (a, b the real and imaginary parts of the complex basis
    vectors of that arm).  The antiunitary J = M conj commutes with D; it is asked to be
    monomial on the basis (the induced bases make it so)."""
    dim = D[0].shape[0]
    d = dim // s
    # M with D M = M conj(D), averaged over the operators and kept on the blocks (i, j)
    # where arm i = -arm j
    rng = np.random.default_rng(7)
    X = rng.normal(size=(dim, dim)) + 1j * rng.normal(size=(dim, dim))
    M = sum(Dg @ X @ np.linalg.inv(Dg.conj()) for Dg in D) / len(D)
    for i in range(s):
        for j in range(s):
            if not recip(arms[i] + arms[j], 1e-6):
                M[i * d:(i + 1) * d, j * d:(j + 1) * d] = 0
    if np.abs(M).max() < 1e-8:
        return None
    # J v = M conj(v) maps e_j to M[:, j]; scale so that J^2 = 1
    M = M / math.sqrt(abs(np.linalg.det(M)) ** (2 / dim))
    JJ = M @ M.conj()
    if np.abs(JJ - JJ[0, 0] * np.eye(dim)).max() > 1e-6 or JJ[0, 0].real < 0:
        return None
    M = M / math.sqrt(JJ[0, 0].real)
    # J is fixed up to a phase: take the one that makes its first value real and positive,
    # the others then follow from the monomial matrices
    first = M[np.argmax(np.abs(M[:, 0]) > 1e-6), 0]
    M = M / (first / abs(first))
    # the arms -k_j; where -k_j is another arm, J need not be monomial
    minus = [next(i for i in range(s) if recip(arms[i] + arms[j], 1e-6)) for j in range(s)]
    partner = []
    for j in range(dim):
        nz = np.nonzero(np.abs(M[:, j]) > 1e-6)[0]
        if len(nz) != 1 and minus[j // d] == j // d:
            return None
        partner.append(int(nz[0]))
    pairs_arm = {}
    stored = []
    for j in range(s):
        pj = minus[j]
        if j in pairs_arm:
            continue
        pairs_arm[j] = pj
        pairs_arm[pj] = j
        stored.append(j)
    cols = []
    if all(pairs_arm[j] == j for j in stored):
        # k = -k: a real basis inside each arm, vectors e + J e and i(e - J e)
        for j in stored:
            done = set()
            block = []
            for r in range(j * d, (j + 1) * d):
                if r in done:
                    continue
                p = partner[r]
                e = np.zeros(dim, complex)
                e[r] = 1
                je = M @ e.conj()
                if p == r:
                    # J e = mu e: the vector sqrt(mu) e is fixed by J
                    mu = je[r]
                    v = cmath.sqrt(mu) * e
                    block.append(v)
                else:
                    block.append((e + je) / math.sqrt(2))
                    block.append(1j * (e - je) / math.sqrt(2))
                    done.add(p)
                done.add(r)
            cols.extend(block)
        V = np.array(cols).T
        return stored, np.linalg.inv(V)
    if any(pairs_arm[j] == j for j in stored):
        return None
    for j in stored:
        a_part, b_part = [], []
        for r in range(j * d, (j + 1) * d):
            e = np.zeros(dim, complex)
            e[r] = 1
            je = M @ e.conj()
            a_part.append((e + je) / math.sqrt(2))
            b_part.append(-1j * (e - je) / math.sqrt(2))
        cols.extend(a_part + b_part)
    V = np.array(cols).T
    return stored, np.linalg.inv(V)


# ---- checks on the stored form -----------------------------------------------------------
def stored_matrix(g, ent, arms_p, a, lat=(0, 0, 0)):
    """D(op_a translated by lat) as the loader rebuilds it: T(t) P (k with parameters) or
    T(lat) P (fixed k)."""
    size, b = ent["size"], ent["b"]
    h = b // 2
    t = g.ops[a][1]
    shift = np.array([float(F(lat[x]) + (0 if ent["fixed"] else t[x])) for x in range(3)])
    ph = TWO_PI * np.array([arms_p[j] @ shift for j in ent["stored"]])
    c, sn = np.cos(ph), np.sin(ph)
    sn = np.where(np.abs(sn) > 1e-6, sn, 0.0)
    T = np.diag(np.repeat(c, b))
    if h:
        base = (np.arange(len(ent["stored"])) * b)[:, None] + np.arange(h)[None, :]
        rows = base.flatten()
        vals = np.repeat(sn, h)
        T[rows, rows + h] = vals
        T[rows + h, rows] = -vals
    return T @ ent["mats"][a]


def check_entry(g, ent, arms_of):
    """The stored matrices multiply like the operators (modulo the lattice phase) at two
    parameter sets, and the real character norm is 1, 2 or 4 as the kind says."""
    n = len(g.ops)
    if "table" not in g.__dict__:
        g.table = [[g.product(a, b) for b in range(n)] for a in range(n)]
    for params in (PARAMS_A, PARAMS_B):
        arms_p = arms_of(params)
        D = [stored_matrix(g, ent, arms_p, a) for a in range(n)]
        lattice_part = {}
        unit = {"mats": [np.eye(ent["size"])], "size": ent["size"], "b": ent["b"], "stored": ent["stored"],
                "fixed": True}
        ident = Group.__new__(Group)
        ident.ops = [(np.eye(3, dtype=int), (F(0), F(0), F(0)))]
        for a in range(n):
            for b in range(n):
                c, lat = g.table[a][b]
                if lat not in lattice_part:
                    lattice_part[lat] = stored_matrix(ident, unit, arms_p, 0, lat)
                if np.abs(D[a] @ D[b] - lattice_part[lat] @ D[c]).max() > 1e-6:
                    return "matrices do not multiply like the operators"
            for L in PRIMITIVE[g.letter]:
                lhs = stored_matrix(g, ent, arms_p, 0, L) @ stored_matrix(g, ent, arms_p, a)
                rhs = stored_matrix(g, ent, arms_p, a, L)
                if np.abs(lhs - rhs).max() > 1e-6:
                    return "translations do not commute into the operators"
    arms_p = arms_of(PARAMS_A)
    b = ent["b"]
    h = b // 2
    norm = 0.0
    for a in range(len(g.ops)):
        P = stored_matrix(g, ent, arms_p, a, (0, 0, 0))
        if ent["fixed"]:
            pass
        else:
            # back to the matrix of op_a with no translation of its own: D = T(t) P
            pass
        coef = {}
        for jj, j in enumerate(ent["stored"]):
            blk = P[jj * b:(jj + 1) * b, jj * b:(jj + 1) * b]
            # the phase factors already in P (T(t_a)) are absorbed: take P itself as the
            # matrix at lattice translation 0 and vary L
            if h == 0 or ent["fixed"] and all(abs(math.sin(translation_phase(arms_p[j], L))) < 1e-9
                                              for L in PRIMITIVE[g.letter]):
                al, be = np.trace(blk), 0.0
            else:
                al = np.trace(blk)
                be = np.trace(blk[h:, :h]) - np.trace(blk[:h, h:])
            # chi(L) = sum_j cos(phi_j) al_j + sin(phi_j) be_j, phi_j = 2 pi k_j . L
            for sign, cf in ((1, (al - 1j * be) / 2), (-1, (al + 1j * be) / 2)):
                kv = sign * arms_p[j] @ LATTICE_BASIS[0]
                key = tuple(np.round((kv - np.floor(kv + 1e-9)) * 1e6).astype(int) % 1000000)
                coef[key] = coef.get(key, 0) + cf
        norm += sum(abs(v) ** 2 for v in coef.values())
    norm /= len(g.ops)
    want = {1: 1, 2: 2, 3: 4}[ent["kind"]]
    if abs(norm - want) > 1e-6:
        return "sum of squared characters %.4f, not %d" % (norm, want)
    return None


# ---- the file ----------------------------------------------------------------------------
def reduce_column(vals):
    den = 1
    for v in vals:
        den = den * v.denominator // math.gcd(den, v.denominator)
    return [int(v * den) for v in vals] + [den]


def kspec_bytes(const, cols, rinv):
    c = [sum(const[x] * int(round(rinv[x, i])) for x in range(3)) for i in range(3)]
    c = [v - math.floor(v) if False else v for v in c]
    out = reduce_column(c)
    for p in range(3):
        if p in cols:
            e = [F(sum(cols[p][x] * int(round(rinv[x, i])) for x in range(3))) for i in range(3)]
            out += reduce_column(e)
        else:
            out += [0, 0, 0, 1]
    return out


def operator_bytes(r, t):
    den = 1
    for v in t:
        den = den * v.denominator // math.gcd(den, v.denominator)
    rows = []
    for i in range(3):
        rows += [int(r[i, j]) * den for j in range(3)] + [int(t[i] * den)]
    return rows + [0, 0, 0, den]


def shift_ints(t):
    den = 1
    for v in t:
        den = den * v.denominator // math.gcd(den, v.denominator)
    return [int(v * den) for v in t] + [den]


def wrap(values, width=80):
    lines, cur = [], ""
    for v in values:
        tok = " " + str(v)
        if len(cur) + len(tok) > width:
            lines.append(cur)
            cur = ""
        cur += tok
    if cur:
        lines.append(cur)
    return lines


def token(x):
    return TOKENS[min(range(17), key=lambda c: abs(x - CONSTANTS[c]))]


# ---- the reciprocal-space group ----------------------------------------------------------
# the symmorphic groups of the Laue classes on their lattices: number, Wyckoff-table symbol
RECIPROCAL_CANDIDATES = [(2, "P -1"), (10, "P 2/M"), (12, "C 2/M"), (47, "P M M M"), (65, "C M M M"),
                         (69, "F M M M"), (71, "I M M M"), (83, "P 4/M"), (87, "I 4/M"), (123, "P 4/M M M"),
                         (139, "I 4/M M M"), (147, "P -3"), (148, "R -3"), (162, "P -3 1 M"), (164, "P -3 M 1"),
                         (166, "R -3 M"), (175, "P 6/M"), (191, "P 6/M M M"), (200, "P M -3"), (202, "F M -3"),
                         (204, "I M -3"), (221, "P M -3 M"), (225, "F M -3 M"), (229, "I M -3 M")]


def candidate_transforms():
    """Matrices Q (columns: the reciprocal group's conventional basis in the coordinates of
    a*, b*, c*) tried in order: axis permutations and the 45-degree cell with scalings, then
    the cells of a hexagonal plane."""
    base = [np.eye(3, dtype=int), np.array([[0, 0, 1], [1, 0, 0], [0, 1, 0]]),
            np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]]), np.array([[1, 1, 0], [-1, 1, 0], [0, 0, 1]])]
    out = [P @ np.diag(d) for P in base for d in itertools.product((1, 2), repeat=3)]
    for a, b, c, d in itertools.product(range(-3, 4), repeat=4):
        for z in (1, 2, 3):
            out.append(np.array([[a, b, 0], [c, d, 0], [0, 0, z]]))
    return [q for q in out if abs(round(np.linalg.det(q))) > 0]


def reciprocal_group(olist, letter, ops):
    """(Wyckoff-table symbol, Q) of the reciprocal-space group of a group with these
    operators on a lattice of this centring: k (column, on a*, b*, c*) = Q x, x the
    coordinates of the symmorphic group of the Laue class on the reciprocal lattice."""
    rots = [r for r, _ in olist]
    ours = {key_rot(r.T) for r in rots} | {key_rot(-r.T) for r in rots}
    B = basis_matrix(letter)
    for number, key in RECIPROCAL_CANDIDATES:
        hall, hops = ops[number]
        theirs = [r for r, _ in hops]
        if len(theirs) != len(ours):
            continue
        BH = basis_matrix(hall.lstrip("-")[0])
        for Q in candidate_transforms():
            U = B.T @ Q @ BH
            if not near_int(U, 1e-9) or abs(abs(np.linalg.det(U)) - 1) > 1e-9:
                continue
            Qi = np.linalg.inv(Q)
            conj = set()
            for W in theirs:
                C = Q @ W @ Qi
                if not near_int(C, 1e-9):
                    break
                conj.add(key_rot(np.round(C).astype(int)))
            if conj == ours:
                return key, Q
    return None, None


def fraction_inverse(M):
    n = len(M)
    A = [list(map(F, row)) + [F(int(i == j)) for j in range(n)] for i, row in enumerate(M)]
    for c in range(n):
        p = next(r for r in range(c, n) if A[r][c] != 0)
        A[c], A[p] = A[p], A[c]
        A[c] = [v / A[c][c] for v in A[c]]
        for r in range(n):
            if r != c and A[r][c] != 0:
                A[r] = [x - A[r][c] * y for x, y in zip(A[r], A[c])]
    return [row[n:] for row in A]


def reparametrise(const, cols):
    """k = const + sum of t_p col_p written with k's own components as parameters (alpha,
    beta, gamma stand for kx, ky, kz: the loader evaluates a form at the user's k)."""
    ps = sorted(cols)
    if not ps:
        return const, {}
    f = len(ps)
    M = [[F(cols[p][i]) for p in ps] for i in range(3)]
    rows = next(rs for rs in itertools.combinations(range(3), f)
                if abs(np.linalg.det(np.array([[float(M[r][j]) for j in range(f)] for r in rs]))) > 1e-9)
    inv = fraction_inverse([[M[r][j] for j in range(f)] for r in rows])
    A = [[sum(M[i][q] * inv[q][j] for q in range(f)) for j in range(f)] for i in range(3)]
    new_const = [const[i] - sum(A[i][j] * const[rows[j]] for j in range(f)) for i in range(3)]
    return new_const, {rows[j]: [A[i][j] for i in range(3)] for j in range(f)}


def transform_position(text, Q):
    """A Wyckoff position of the reciprocal-space group as a k form on a*, b*, c*."""
    const, cols = parse_position(text)
    c = [sum(F(int(Q[i, j])) * const[j] for j in range(3)) for i in range(3)]
    cl = {p: [sum(int(Q[i, j]) * e[j] for j in range(3)) for i in range(3)] for p, e in cols.items()}
    return reparametrise(c, cl)


def fmt_k(const, cols):
    out = []
    for i in range(3):
        terms = [str(const[i])] if const[i] != 0 or not any(cols[p][i] for p in cols) else []
        for p in sorted(cols):
            v = F(cols[p][i])
            if v:
                terms.append(("%s%s" % ("" if v == 1 else "-" if v == -1 else str(v), "abc"[p])))
        out.append("+".join(terms).replace("+-", "-") or "0")
    return ",".join(out)


# ---- one group -----------------------------------------------------------------------------
TABLES = {}


def process_group(number):
    """(number, entries, failure): the entries as (label, ent, const, cols, rinvs, arms)."""
    ops, wyck, mult = TABLES["ops"], TABLES["wyck"], TABLES["mult"]
    hall, olist = ops[number]
    letter_c = hall.lstrip("-")[0]
    LATTICE_BASIS[0] = basis_matrix(letter_c)
    key, Q = reciprocal_group(olist, letter_c, ops)
    if key is None:
        return number, None, "no reciprocal-space group", []
    g = Group(number, olist, letter_c)
    group_entries = []
    same_star = []
    # the special positions of the reciprocal-space group, then its general position (the
    # general k): multiplicity the order of its point group times the centring's
    positions = list(zip(mult[key], wyck[key]))
    rec_number = next(n for n, k in RECIPROCAL_CANDIDATES if k == key)
    rec_hall = ops[rec_number][0]
    general_m = len(ops[rec_number][1]) * CENTRINGS[rec_hall.lstrip("-")[0]]
    last = positions[-1][0][0] if positions else ""
    general_letter = "a" if not last else ("A" if last == "z" else chr(ord(last) + 1))
    positions.append(((general_letter, general_m), "x,y,z"))
    for (letter, m), text in positions:
        forms = [transform_position(text, Q)] if text == "x,y,z" else k_forms(g, text, Q, key)
        for form, (const, cols) in enumerate(forms):
            if form > 0:
                # a further form whose k, at the same parameters, is an arm of the first
                # form's star (with -k: the real forms join k and -k): the same star written
                # inside the zone, where the line comes back across the boundary
                k0 = k_value(*forms[0], PARAMS_A)
                k1 = k_value(const, cols, PARAMS_A)
                if any(recip(k1 - k0 @ r) or recip(k1 + k0 @ r) for r in g.rots):
                    same_star.append("%s %d%s%s" % (SYMBOLS[number - 1], m, letter, "'" * form))
            res, why = build_type(g, const, cols)
            if res is None:
                return number, None, "%s%s (%s): %s" % (m, letter, fmt_k(const, cols), why), []
            entries, arms, reps, n = res
            s = len(arms)
            rinvs = [np.linalg.inv(g.rots[reps[j]]) for j in range(s)]

            def arms_of(params, const=const, cols=cols, rinvs=rinvs):
                return [k_value(const, cols, params) @ ri for ri in rinvs]
            dims = 0
            for i, ent in enumerate(entries):
                ent["fixed"] = not cols
                why = check_entry(g, ent, arms_of)
                if why:
                    return number, None, "%s%s (%s) irrep %d: %s" % (m, letter, fmt_k(const, cols), i + 1, why), []
                dc = ent["size"] // {1: 1, 2: 2, 3: 2}[ent["kind"]]
                minus_in_star = any(recip(a + arms_of(PARAMS_A)[0]) for a in arms_of(PARAMS_A))
                dims += dc * dc * (2 if ent["kind"] == 2 and minus_in_star else 1)
            if dims != n * s * s:
                return number, None, "%s%s (%s): dimensions over the star do not add up" % (m, letter, fmt_k(const, cols)), []
            for i, ent in enumerate(entries):
                # a second and third form of the position: its letter primed
                group_entries.append(("%d%s%s%d" % (m, letter, "'" * form, i + 1), ent, const, cols, rinvs, s))
    return number, group_entries, None, same_star


# cells whose Brillouin zones decide where a line or plane of k crosses the zone's boundary:
# a, b, c, alpha, beta, gamma by crystal system of the reciprocal-space group.  The triclinic
# and monoclinic zones take their shapes from the cell's angles: there the positions keep
# their own forms.
ZONE_CELLS = {"mmm": (1, 1.2, 1.45, 90, 90, 90), "4/m": (1, 1, 1.4, 90, 90, 90), "hex": (1, 1, 1.6, 90, 90, 120),
              "R": (1, 1, 2.5, 90, 90, 120), "m-3": (1, 1, 1, 90, 90, 90)}


CENTRINGS = {"P": 1, "A": 2, "B": 2, "C": 2, "I": 2, "F": 4, "R": 3}


def zone_cell(key):
    number = next(n for n, k in RECIPROCAL_CANDIDATES if k == key)
    if number in (148, 166):
        return ZONE_CELLS["R"]
    for top, system in ((12, None), (71, "mmm"), (139, "4/m"), (191, "hex"), (229, "m-3")):
        if number <= top:
            return ZONE_CELLS.get(system)


def reciprocal_metric(cell):
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(x)) for x in (al, be, ga))
    Gd = np.array([[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca], [a * c * cb, b * c * ca, c * c]])
    return np.linalg.inv(Gd)


def k_forms(g, text, Q, key):
    """The k forms of one Wyckoff position: one per star its line or plane meets inside the
    closed Brillouin zone (the pieces of the position's orbit in the zone, taken modulo the
    point group).  A piece is written in the position's own form when one of its images has
    it and no more negative components than the others; otherwise in the image whose
    point has the fewest negative components, then the largest components first.  A point
    is moved into the zone the same way."""
    const, cols = transform_position(text, Q)
    if zone_cell(key) is None:
        return [(const, cols)]
    Gm = reciprocal_metric(zone_cell(key))
    Bt = [[F(v) for v in vec] for vec in PRIMITIVE[g.letter]]  # rows: primitive vectors
    Brt = fraction_inverse(Bt)  # columns: the reciprocal basis
    lat = [[sum(Brt[i][j] * n[j] for j in range(3)) for i in range(3)] for n in itertools.product(range(-4, 5), repeat=3)]
    latf = np.array([[float(x) for x in v] for v in lat])
    piv = sorted(cols)
    steps = np.arange(-1.5, 1.5, 0.0173) + 0.00411
    if not piv:
        ts = np.zeros((1, 0))
    elif len(piv) == 1:
        ts = steps[:, None]
    else:
        ts = np.array(list(itertools.product(steps[::4], steps[::4] + 0.0029)))
    cf = np.array([float(x) for x in const])
    A = np.array([[float(cols[p][i]) for p in piv] for i in range(3)]).reshape(3, len(piv))
    K = cf[None, :] + ts @ A.T
    d2 = (np.einsum("ni,ij,nj->n", K, Gm, K)[:, None] - 2 * K @ Gm @ latf.T
          + np.einsum("mi,ij,mj->m", latf, Gm, latf)[None, :])
    best = d2.min(axis=1)
    hits = {}
    for n_i, m_i in zip(*np.nonzero(d2 <= best[:, None] + 1e-9)):
        hits.setdefault(m_i, []).append(K[n_i] - latf[m_i])
    rots = [r.T for r in g.rots] + [-r.T for r in g.rots]

    def form_key(c, cl):
        return tuple(sorted(cl)), tuple(tuple(cl[p]) for p in sorted(cl)), tuple(c)

    def image(c, cl, R):
        c2 = [sum(int(R[i, j]) * c[j] for j in range(3)) for i in range(3)]
        cl2 = {p: [sum(int(R[i, j]) * F(e[j]) for j in range(3)) for i in range(3)] for p, e in cl.items()}
        return reparametrise(c2, cl2)
    own = form_key(const, cols)
    classes = []
    for m_i in sorted(hits, key=lambda m: (-len(hits[m]), m)):
        if piv and len(hits[m_i]) < 3:
            continue
        c0, cl0 = reparametrise([const[i] - lat[m_i][i] for i in range(3)], {p: cols[p] for p in piv})
        k0 = form_key(c0, cl0)
        if any(k0 in cl["keys"] for cl in classes):
            continue
        pts = np.array(hits[m_i])
        centre = pts.mean(axis=0)
        far = pts[np.argmax(np.einsum("ni,ij,nj->n", pts - centre, Gm, pts - centre))]
        point = centre + 0.6 * (far - centre)
        images = {}
        for R in rots:
            ci, cli = image(c0, cl0, R)
            kk = form_key(ci, cli)
            pt = R.astype(float) @ point
            score = (int(np.sum(pt < -1e-9)), tuple(-np.round(pt, 6)))
            if kk not in images or score < images[kk][0]:
                images[kk] = (score, ci, cli)
        best_score = min(v[0] for v in images.values())
        if own in images and images[own][0][0] == best_score[0]:
            rep = (const, cols)
        else:
            _, ci, cli = min(images.values(), key=lambda v: v[0])
            rep = (ci, cli)
        classes.append({"keys": set(images), "rep": rep})
        if not piv:
            break
    if not classes:
        return [(const, cols)]
    classes.sort(key=lambda cl: own not in cl["keys"])
    return [cl["rep"] for cl in classes]


def init_worker(tables):
    TABLES.update(tables)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data/PIR_data.txt"
    groups = range(1, 231)
    if len(sys.argv) > 2:
        groups = [int(x) for x in sys.argv[2].split(",")]
    wyck, mult = wyckoff_rows()
    tables = dict(ops=standard_operators(), wyck=wyck, mult=mult)
    with multiprocessing.Pool(min(6, len(groups)), initializer=init_worker, initargs=(tables,)) as pool:
        results = sorted(pool.imap_unordered(process_group, groups, chunksize=1))
    lines = []
    irnumber = 0
    missing = []
    done_groups = 0
    same_star = []
    for number, group_entries, failed, same in results:
        same_star += same
        symbol = SYMBOLS[number - 1]
        if failed:
            missing.append("%d %s: %s" % (number, symbol, failed))
            continue
        done_groups += 1
        olist = tables["ops"][number][1]
        for label, ent, const, cols, rinvs, s in group_entries:
            irnumber += 1
            stored = ent["stored"]
            lines.append("%5d%4d \"%s\" \"%s\"%3d%3d%3d%3d%3d" % (irnumber, number, symbol, label, ent["size"],
                                                                 ent["kind"], s, len(stored), len(olist)))
            kb = []
            for j in stored:
                kb += kspec_bytes(const, cols, rinvs[j])
            assert all(-128 <= v <= 127 for v in kb)
            lines += wrap(["%3d" % v for v in kb], 72)
            for a, (r, t) in enumerate(olist):
                lines.append("".join("%4d" % v for v in operator_bytes(r, t)))
                if cols:
                    lines.append("".join("%3d" % v for v in shift_ints(t)))
                lines += wrap([token(x) for x in ent["mats"][a].flatten()])
    header = ["Physically irreducible representations of the space groups at the types of k-vectors "
              "(tools/pir_database/gen_pir_data.py)",
              "Labels: multiplicity and Wyckoff letter of the k type in the reciprocal-space group (the general "
              "position last: the general k), primed for its further forms where its line or plane meets the zone's "
              "boundary, then the irrep's number (the standard point labels are not available). A primed form is a "
              "piece in another star, or, for these %d, the same star (with -k) written inside the zone, kept so that "
              "a k typed on either form finds its entry (I m -3 32f': (a,1-a,1-a) is (a,a,a) under the two-fold along "
              "x): %s" % (len(same_star), ", ".join(same_star)),
              "Groups: %d of %d; missing: %s" % (done_groups, len(groups),
                                                 ", ".join(m.split(" ")[0] for m in missing) or "none")]
    out.write_text("\n".join(header + lines) + "\n")
    for m in missing:
        print("missing:", m)
    print("%d entries, %d groups written to %s" % (irnumber, done_groups, out))


if __name__ == "__main__":
    main()
