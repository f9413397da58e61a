#!/usr/bin/python3
"""Physically irreducible representations of the space groups at their k-vector types,
written as data/PIR_data.txt (the layout that Tensora's front end loads).

The k-vector types of a group G are the special Wyckoff positions of its reciprocal-space
group: the symmorphic group of G's reciprocal lattice with G's Laue class.  For each type a
representative k keeps its free parameters (x, y, z of the position, the loader's alpha,
beta, gamma).  The little co-group of k, its factor system exp(2 pi i g(Q1).tau(Q2)) (g(Q) =
kQ - k, a reciprocal-lattice vector), its projective irreps (induced from one-dimensional
projective representations of subgroups, so that they are monomial), the irreps of G induced
from them, and their real forms (a real irrep written in a real basis, a complex or
quaternionic one realified with its conjugate) follow.

Every matrix set is checked here: it multiplies like the operators (modulo the lattice phase,
at two sets of parameter values), it is irreducible over the reals (sum of squared characters
1, 2 or 4), the dimensions over the star add up to the order of the little co-group, and every
value is one of the 17 constants of the file.

Run: /usr/bin/python3 tools/pir_database/gen_pir_data.py [output]   (numpy only)
Reads the library's tables: the operators of the standard settings and the Wyckoff positions.
"""
import cmath
import itertools
import math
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
        for o in f[5].split(";"):
            v = [int(x) for x in o.split()]
            r = np.array(v[:9], dtype=int).reshape(3, 3)
            t = tuple(F(x, 24) for x in v[9:12])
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


def laue_symbol(rots):
    keys = {key_rot(r) for r in rots} | {key_rot(-r) for r in rots}
    orders = set()
    for k in keys:
        r = np.array(k).reshape(3, 3)
        p, o = r.copy(), 1
        while not (p == np.eye(3, dtype=int)).all():
            p, o = p @ r, o + 1
        orders.add((o, int(round(np.linalg.det(r)))))
    n = len(keys)
    if n == 2:
        return "P -1"
    if n == 4:
        return "P 2/M"
    if n == 8:
        return "P M M M" if (4, 1) not in orders else "P 4/M"
    if n == 16:
        return "P 4/M M M"
    if n == 24:
        return "P M -3"
    if n == 48:
        return "P M -3 M"
    return None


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
    return None


# ---- one k-vector type -------------------------------------------------------------------
class Group:
    def __init__(self, number, ops):
        self.number = number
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
        assert all(x.denominator == 1 for x in lat)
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
        if not any(near_int(kj - a) for a in arms):
            arms.append(kj)
            reps.append(i)
    little = [i for i, (r, _) in enumerate(g.ops) if near_int(k @ r - k)]
    n = len(little)
    pos = {op: i for i, op in enumerate(little)}
    mul = [[pos[g.product(a, b)[0]] for b in little] for a in little]
    inv = [row.index(0) for row in mul]
    gvec = {a: np.round(k @ g.rots[a] - k).astype(int) for a in little}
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
            if not near_int(k @ r + k):
                continue
            c, lat = g.product(a, a)
            tau = tuple(g.ops[c][1][x] + lat[x] for x in range(3))
            ph = cmath.exp(2j * math.pi * float(sum(k[x] * float(tau[x]) for x in range(3))))
            ind += ph * np.trace(pm[pos[c]])
        ind = (ind / n).real
        res = real_form(g, DA, DB, s, arms, fixed, lambda p, j: arm_of(p, j), ind)
        if res is None:
            return None, "no real form in the constants: " + WHY[0]
        # a complex irrep and its conjugate in the same star give one real irrep: the
        # conjugate's trace on arm i is the conjugate of the trace on the arm -k_i
        d = pm[0].shape[0]
        res["arm_traces"] = np.array([[np.trace(D[i * d:(i + 1) * d, i * d:(i + 1) * d]) for D in DA]
                                      for i in range(s)])
        minus = [next((j for j in range(s) if near_int(arms[i] + arms[j], 1e-6)), None) for i in range(s)]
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
            if not near_int(arms[i] + arms[j], 1e-6):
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
    # monomial: each column one nonzero value
    partner = []
    for j in range(dim):
        nz = np.nonzero(np.abs(M[:, j]) > 1e-6)[0]
        if len(nz) != 1:
            return None
        partner.append(int(nz[0]))
    pairs_arm = {}
    stored = []
    for j in range(s):
        pj = partner[j * d] // d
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
            for L in ((1, 0, 0), (0, 1, 0), (0, 0, 1)):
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
            if h == 0 or ent["fixed"] and abs(math.sin(translation_phase(arms_p[j], (1, 0, 0)))) < 1e-9 \
                    and abs(math.sin(translation_phase(arms_p[j], (0, 1, 0)))) < 1e-9 \
                    and abs(math.sin(translation_phase(arms_p[j], (0, 0, 1)))) < 1e-9:
                al, be = np.trace(blk), 0.0
            else:
                al = np.trace(blk)
                be = np.trace(blk[h:, :h]) - np.trace(blk[:h, h:])
            # chi(L) = sum_j cos(phi_j) al_j + sin(phi_j) be_j, phi_j = 2 pi k_j . L
            for sign, cf in ((1, (al - 1j * be) / 2), (-1, (al + 1j * be) / 2)):
                kv = sign * arms_p[j]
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


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data/PIR_data.txt"
    ops = standard_operators()
    wyck, mult = wyckoff_rows()
    lines = []
    irnumber = 0
    missing = []
    done_groups = 0
    for number in range(1, 231):
        hall, olist = ops[number]
        symbol = SYMBOLS[number - 1]
        lattice = hall.lstrip("-")[0]
        laue = laue_symbol([r for r, _ in olist])
        if lattice != "P" or laue is None or 143 <= number <= 194:
            missing.append("%d %s (lattice %s)" % (number, symbol, lattice))
            continue
        g = Group(number, olist)
        group_entries = []
        failed = None
        letters = mult[laue]
        for (letter, m), text in zip(letters, wyck[laue]):
            const, cols = parse_position(text)
            res, why = build_type(g, const, cols)
            if res is None:
                failed = "%s%s (%s): %s" % (m, letter, text, why)
                break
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
                    failed = "%s%s (%s) irrep %d: %s" % (m, letter, text, i + 1, why)
                    break
                dc = ent["size"] // {1: 1, 2: 2, 3: 2}[ent["kind"]]
                minus_in_star = any(near_int(a + arms_of(PARAMS_A)[0]) for a in arms_of(PARAMS_A))
                dims += dc * dc * (2 if ent["kind"] == 2 and minus_in_star else 1)
            if failed:
                break
            if dims != n * s * s:
                failed = "%s%s: dimensions over the star do not add up" % (m, letter)
                break
            for i, ent in enumerate(entries):
                group_entries.append((("%d%s%d" % (m, letter, i + 1)), ent, const, cols, rinvs, s))
        if failed:
            missing.append("%d %s: %s" % (number, symbol, failed))
            continue
        done_groups += 1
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
              "Labels: multiplicity and Wyckoff letter of the k type in the reciprocal-space group, "
              "then the irrep's number (the standard point labels are not available)",
              "Groups: %d of 230; missing: %s" % (done_groups, ", ".join(m.split(" ")[0] for m in missing))]
    out.write_text("\n".join(header + lines) + "\n")
    for m in missing:
        print("missing:", m)
    print("%d entries, %d groups written to %s" % (irnumber, done_groups, out))


if __name__ == "__main__":
    main()
