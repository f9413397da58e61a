// Orbits and site symmetry of points under a space group.
#include "spacegroups/orbits.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "math/math_state.h"

namespace odx {

namespace {

// Applies the operators of a space group to a point and sorts the images into classes that differ
// by lattice vectors. The orbit functions share one scheme: fold an image into the cell, compare
// it with the positions kept so far, and keep it only when none matches, so the first operator to
// reach a position represents it. The stabilizer instead looks for operators that bring the point
// back to itself. The subgroup search leaves points aside and works on rotation parts through a
// multiplication table. Results go into the caller's arguments, which are cleared first, and no
// state is kept between calls.
Vec3 diff(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Folds each component into [0,1): -0.25 becomes 0.75. A tiny negative value can round to exactly
// 1 after the floor is subtracted, hence the second step, and values within 1e-7 of either end
// become 0 so that both ends of the cell compare equal.
Vec3 reduce_point(const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) {
        r[i] = v[i] - std::floor(v[i]);
        if (r[i] >= 1.0f) r[i] -= 1.0f;
        if (std::fabs(r[i]) < 1.0e-7f || std::fabs(r[i] - 1.0f) < 1.0e-7f) r[i] = 0.0f;
    }
    return r;
}

bool integral(const Vec3& v) {
    for (float x : v)
        if (std::fabs(x - std::nearbyint(x)) > Math_Epsilon) return false;
    return true;
}

// An empty centring list counts as the single zero vector. The result may refer to the record's
// own list, so the record must outlive it unchanged.
const std::vector<Vec3>& lattice_of(const Space_Group_Type& spg) {
    static const std::vector<Vec3> primitive{Vec3{0.0f, 0.0f, 0.0f}};
    return spg.Latt_trans.empty() ? primitive : spg.Latt_trans;
}

}  // namespace

int Site_Multiplicity(const Vec3& x, const Space_Group_Type& spg) {
    std::vector<Vec3> kept{reduce_point(x)};
    const auto& lat = lattice_of(spg);
    // Starts at the second operator because x itself already stands for the first, which must be
    // the identity.
    for (int k = 1; k < spg.Multip && k < static_cast<int>(spg.SymOp.size()); ++k) {
        Vec3 img = reduce_point(Apply_Symmetry_Operator(spg.SymOp[k], x));
        bool seen = false;
        for (const auto& p : kept)
            if (Is_Lattice_Vector(diff(img, p), lat)) {
                seen = true;
                break;
            }
        if (!seen) kept.push_back(img);
    }
    // Centring copies were merged above, so they are multiplied back in: 2 kept positions with 4
    // centring vectors give 8.
    return static_cast<int>(kept.size()) * std::max(1, spg.NumLat);
}

float Site_Occupancy_Ratio(const Vec3& x, const Space_Group_Type& spg) {
    // An unbuilt record would otherwise cause a division by zero.
    if (spg.Multip <= 0) return 0.0f;
    return static_cast<float>(Site_Multiplicity(x, spg)) / static_cast<float>(spg.Multip);
}

void Orbit_Of_Point(const Vec3& x, const Space_Group_Type& spg, int& mult, std::vector<Vec3>& orb,
                    std::vector<int>* ptr, bool centring_equal, bool no_reduction, bool shift_centre) {
    orb.clear();
    if (ptr) ptr->clear();
    // With shift_centre, 0.75 becomes -0.25 while 0.5 stays. If reduction is off as well, 1 is
    // still subtracted only once, so 2.25 becomes 1.25.
    auto place = [&](Vec3 v) {
        if (!no_reduction) v = reduce_point(v);
        if (shift_centre)
            for (auto& c : v)
                if (c > 0.5f) c -= 1.0f;
        return v;
    };
    Vec3 first = x;
    if (shift_centre) first = place(x);
    orb.push_back(first);
    if (ptr) ptr->push_back(1);
    const auto& lat = lattice_of(spg);
    for (int k = 1; k < spg.Multip && k < static_cast<int>(spg.SymOp.size()); ++k) {
        Vec3 img = place(Apply_Symmetry_Operator(spg.SymOp[k], x));
        bool seen = false;
        for (const auto& p : orb) {
            Vec3 d = diff(img, p);
            // Without centring_equal, a copy displaced by (1/2,1/2,1/2) is a position of its own
            // and adds to mult; with it, a body-centred group drops that copy.
            if (centring_equal ? Is_Lattice_Vector(d, lat) : integral(d)) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            orb.push_back(img);
            if (ptr) ptr->push_back(k + 1);
        }
    }
    mult = static_cast<int>(orb.size());
}

void Site_Stabilizer(const Vec3& x, const Space_Group_Type& spg, int& order, std::vector<int>& ptr,
                     std::vector<Vec3>& atr) {
    ptr.assign(1, 1);
    atr.assign(1, Vec3{0.0f, 0.0f, 0.0f});
    for (int k = 1; k < spg.Multip && k < static_cast<int>(spg.SymOp.size()) && ptr.size() < 48; ++k) {
        Vec3 d = diff(Apply_Symmetry_Operator(spg.SymOp[k], x), x);
        Vec3 L{};
        float sum = 0.0f;
        bool fits = true;
        for (int i = 0; i < 3; ++i) {
            // L undoes the whole-cell part of the displacement: inversion takes 0.5 to -0.5, so d
            // is -1, L is 1 and nothing remains. An image that needs a shift of two cells or more
            // is refused.
            L[i] = -std::nearbyint(d[i]);
            if (std::fabs(L[i]) > 1.0f) fits = false;
            // Turns the negative zero left by the minus sign into plain zero.
            if (L[i] == 0.0f) L[i] = 0.0f;
            sum += std::fabs(d[i] + L[i]);
        }
        if (fits && sum <= 0.0004f) {
            ptr.push_back(k + 1);
            atr.push_back(L);
        }
    }
    order = static_cast<int>(ptr.size());
}

void Orbit_Split_By_Subgroup(const Vec3& x, const Space_Group_Type& spg, const std::vector<int>& sub_ptr,
                             bool primitive, int& mult, std::vector<Vec3>& orb, std::vector<int>& orb_sub) {
    static const std::vector<Vec3> p_lattice{Vec3{0.0f, 0.0f, 0.0f}};
    const auto& lat = primitive ? p_lattice : lattice_of(spg);
    orb.clear();
    orb_sub.clear();
    for (int k = 0; k < spg.Multip && k < static_cast<int>(spg.SymOp.size()); ++k) {
        Vec3 img = reduce_point(Apply_Symmetry_Operator(spg.SymOp[k], x));
        bool seen = false;
        for (const auto& p : orb)
            if (Is_Lattice_Vector(diff(img, p), lat)) {
                seen = true;
                break;
            }
        if (!seen) orb.push_back(img);
    }
    mult = static_cast<int>(orb.size());
    std::vector<int> subs;
    for (int s : sub_ptr) {
        // Numbers outside the operator list are skipped, while a 0 ends the reading.
        if (s == 0) break;
        if (s >= 1 && s <= static_cast<int>(spg.SymOp.size())) subs.push_back(s - 1);
        if (subs.size() >= 192) break;
    }
    // With no usable number the first operator stands in, so under an identity each position
    // becomes its own suborbit.
    if (subs.empty()) subs.push_back(0);
    orb_sub.assign(orb.size(), 0);
    int nsub = 0;
    for (std::size_t i = 0; i < orb.size(); ++i) {
        if (orb_sub[i]) continue;
        // 0 marks a position not yet assigned, so suborbits are numbered in the order of their
        // first member.
        orb_sub[i] = ++nsub;
        for (int s : subs) {
            // Images of images are not followed, so sub_ptr must list all operators of the
            // subgroup, not just generators.
            Vec3 img = Apply_Symmetry_Operator(spg.SymOp[s], orb[i]);
            for (std::size_t j = 0; j < orb.size(); ++j)
                if (!orb_sub[j] && Is_Lattice_Vector(diff(img, orb[j]), lat)) orb_sub[j] = nsub;
        }
    }
}

void Subgroups_From_Generators(const Space_Group_Type& spg, std::vector<Space_Group_Type>& sub, int& nsg) {
    sub.clear();
    nsg = 0;
    if (spg.Multip <= 0) return;
    // coset representatives (one per rotation) and the centring translations
    std::vector<Symmetry_Operator_Type> reps;
    for (int k = 0; k < spg.Multip; ++k) {
        bool seen = false;
        for (const auto& r : reps)
            if (r.Rot == spg.SymOp[k].Rot) seen = true;
        if (!seen) reps.push_back(spg.SymOp[k]);
    }
    const int n = static_cast<int>(reps.size());
    auto index_of = [&](const Mat3i& r) {
        for (int i = 0; i < n; ++i)
            if (reps[i].Rot == r) return i;
        return -1;
    };
    // multiplication table of the point group
    std::vector<std::vector<int>> mul(n, std::vector<int>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) mul[i][j] = index_of(Rotation_Product(reps[i].Rot, reps[j].Rot));
    // Multiplies each member by the generators until nothing new appears. In a finite group this
    // also yields the inverses. Index 0 must be the identity, and the returned flags mark the
    // members.
    auto close = [&](std::vector<int> gens) {
        std::vector<char> in(n, 0);
        std::vector<int> list{0};
        in[0] = 1;
        for (std::size_t i = 0; i < list.size(); ++i)
            for (int g : gens) {
                int p = mul[list[i]][g];
                if (p >= 0 && !in[p]) {
                    in[p] = 1;
                    list.push_back(p);
                }
            }
        return in;
    };
    std::set<std::vector<char>> found;
    std::vector<std::vector<int>> gen_sets;
    auto consider = [&](const std::vector<int>& gens) {
        std::vector<char> s = close(gens);
        // The full group is dropped here, and the set rejects a subgroup already reached from
        // other generators. For P 2/m, with rotations 1, 2, -1 and m, this leaves four: {1},
        // {1,2}, {1,-1} and {1,m}.
        if (std::count(s.begin(), s.end(), 1) == n) return;
        if (found.insert(s).second) gen_sets.push_back(gens);
    };
    consider({});
    for (int a = 1; a < n; ++a) consider({a});
    for (int a = 1; a < n; ++a)
        for (int b = a + 1; b < n; ++b) consider({a, b});
    // Three generators are enough for every crystallographic point group; mmm needs all three.
    for (int a = 1; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c) consider({a, b, c});
    for (const auto& gs : gen_sets) {
        std::vector<Symmetry_Operator_Type> ops;
        for (int g : gs) ops.push_back(reps[g]);
        // Adding the centring vectors keeps the full lattice in the subgroup. The loop starts at 1
        // because the first entry is the zero vector.
        for (std::size_t c = 1; c < spg.Latt_trans.size(); ++c)
            ops.push_back(Symmetry_Operator_Type{Identity_Rotation, spg.Latt_trans[c]});
        Space_Group_Type g;
        g.SymOp = ops;
        g.Multip = static_cast<int>(ops.size());
        // The trivial subgroup of a primitive lattice has no generators, so the identity is
        // supplied to keep the list from being empty.
        if (ops.empty()) {
            g.SymOp.push_back(Symmetry_Operator_Type{Identity_Rotation, Vec3{}});
            g.Multip = 1;
        }
        SpaceGroup_From_Generators(g);
        sub.push_back(g);
    }
    nsg = static_cast<int>(sub.size());
}

}  // namespace odx
