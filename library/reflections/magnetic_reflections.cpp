/*
 * Lists the reflections of a magnetic space group up to a limit in s and marks which contributions
 * each one has. Generation scans a box of indices, drops those forbidden by lattice centring,
 * sorts by s, merges equivalent reflections into one representative, and then applies the nuclear
 * and magnetic absence tests to that representative. The tests and the multiplicity work from the
 * operators in the group record, with each loop bounded by the operators or vectors actually held.
 */
#include "reflections/magnetic_reflections.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/comparisons.h"
#include "math/index_sort.h"
#include "reflections/reflection_generation.h"

namespace odx {

namespace {

float phase(const Vec3i& h, const Vec3& t) {
    return static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] + static_cast<float>(h[2]) * t[2];
}

bool integral(float x) { return std::fabs(x - std::round(x)) <= Reflection_Tolerance; }

int op_count(const Magnetic_Space_Group_Type& mg) {
    return std::min<int>(mg.Multip, static_cast<int>(mg.Operators.size()));
}

// The equivalence and multiplicity loops take the first NumOps operators as the reduced set, so
// the order of Operators matters.
int reduced_count(const Magnetic_Space_Group_Type& mg) {
    return std::min<int>(mg.NumOps(), static_cast<int>(mg.Operators.size()));
}

// nint(cos(2 pi x)), the cosine in double precision rounded as a real.
int cos_sign(float x) {
    // A phase of 0 gives 1, 1/2 gives -1 and 1/4 gives 0.
    const float c = static_cast<float>(std::cos(2.0 * std::numbers::pi * static_cast<double>(x)));
    return static_cast<int>(std::lround(c));
}

// Trace of the matrix after scaling by factor; a factor of 0 removes the operator from the
// magnetic sum.
int trace(const Mat3i& m, int factor) {
    Matrix<int> a(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a(i, j) = factor * m[i][j];
    return Matrix_Trace_I(a);
}

int positive_count(const Vec3i& h) { return (h[0] > 0) + (h[1] > 0) + (h[2] > 0); }

}  // namespace

// An operator that maps h onto itself but shifts its phase by a fraction of a turn forces the
// structure factor to zero. With translation 0,1/2,0 and h left fixed, 0 1 0 has phase 0.5 and is
// absent, while 0 2 0 has phase 1 and passes.
bool Is_Absent_Reflection_Magnetic_Group(const Vec3i& h, const Magnetic_Space_Group_Type& mg) {
    const int n = op_count(mg);
    for (int i = 0; i < n; ++i) {
        const Symmetry_Operator_Type& op = mg.Operators[i];
        if (Rotate_Reflection(h, op.Rot) == h && !integral(phase(h, op.Tr))) return true;
    }
    return false;
}

bool Are_Equivalent_Magnetic_Reflections(const Vec3i& h1, const Vec3i& h2, const Magnetic_Space_Group_Type& mg) {
    const Vec3i m2{-h2[0], -h2[1], -h2[2]};
    const int n = reduced_count(mg);
    for (int i = 0; i < n; ++i) {
        const Vec3i k = Rotate_Reflection(h1, mg.Operators[i].Rot);
        if (k == h2 || k == m2) return true;
    }
    return false;
}

// The list starts with h itself in place of operator 0, and an image is added only if neither it
// nor its negative is there. The final factor 2 counts the Friedel mates: four distinct images
// give 8.
int Magnetic_Reflection_Multiplicity(const Vec3i& h, const Magnetic_Space_Group_Type& mg) {
    const int n = reduced_count(mg);
    if (mg.NumOps() <= 1) return 2;
    std::vector<Vec3i> list{h};
    for (int i = 1; i < n; ++i) {
        const Vec3i k = Rotate_Reflection(h, mg.Operators[i].Rot);
        const Vec3i mk{-k[0], -k[1], -k[2]};
        if (std::find(list.begin(), list.end(), k) != list.end() ||
            std::find(list.begin(), list.end(), mk) != list.end())
            continue;
        list.push_back(k);
    }
    return 2 * static_cast<int>(list.size());
}

bool Is_Absent_Magnetic_Reflection(const Vec3i& h, const Magnetic_Space_Group_Type& mg) {
    switch (mg.Magnetic_Type) {
        case 2:
            // Every moment is paired with its reverse in a type 2 group, so no ordered magnetic
            // contribution remains.
            return true;
        case 1:
        case 3: {
            if (mg.Multip <= 0) return true;
            // a Multip above the operators held would read past Operators or Magnetic_Operators
            const int n = std::min({mg.Multip, static_cast<int>(mg.Operators.size()),
                                    static_cast<int>(mg.Magnetic_Operators.size())});
            int sum = 0;
            for (int i = 0; i < n; ++i) {
                const Symmetry_Operator_Type& op = mg.Operators[i];
                if (Rotate_Reflection(h, op.Rot) != h) continue;
                // Traces add up over the operators that keep h, so a zero sum means no moment
                // component survives. The identity gives 3; a pure translation with phase 1/2 and
                // an identity moment matrix gives -3, which cancels it.
                sum += trace(mg.Magnetic_Operators[i].Moment_Rotation, cos_sign(phase(h, op.Tr)));
            }
            return sum == 0;
        }
        case 4: {
            // a count above the vectors held would read past Anti_Centring_Vectors
            const int n = std::min<int>(mg.Anti_Centring_Count, static_cast<int>(mg.Anti_Centring_Vectors.size()));
            if (n <= 0) return true;
            // An anti-centring translation reverses the moment, so magnetic intensity needs a
            // phase of 1/2 to restore the sign. For 0,0,1/2 the reflections with odd l pass and
            // those with even l are absent.
            for (int i = 0; i < n; ++i)
                if (cos_sign(phase(h, mg.Anti_Centring_Vectors[i])) == -1) return false;
            return true;
        }
        default:
            return false;
    }
}

void Generate_Magnetic_Reflections(const Cell_Type& cell, const Magnetic_Space_Group_Type& mg, float smax, int& n,
                                   std::vector<Reflection_Type>& reflections, Magnetic_Absence_Test absent) {
    reflections.clear();
    n = 0;
    const Vec3i top = Reflection_Index_Limits(cell, smax);
    const std::size_t capacity =
        static_cast<std::size_t>(2 * top[0] + 1) * (2 * top[1] + 1) * (2 * top[2] + 1);
    // Lattice centring translations (without time reversal) remove both the
    // nuclear and the magnetic contribution of the reflections they forbid, so
    // every one is tested: with the second alone, a black-white F lattice would
    // list 1 0 0 (allowed by 0,1/2,1/2) as magnetic although the F sum is zero.
    const int nlat = std::min<int>(mg.Centring_Count, static_cast<int>(mg.Centring_Vectors.size()));
    std::vector<Vec3i> hkl;
    std::vector<float> s;
    auto scan = [&]() {
        for (int h = -top[0]; h <= top[0]; ++h)
            for (int k = -top[1]; k <= top[1]; ++k)
                for (int l = -top[2]; l <= top[2]; ++l) {
                    if (h == 0 && k == 0 && l == 0) continue;
                    const Vec3i v{h, k, l};
                    const float sv = Sin_Theta_Over_Lambda(v, cell);
                    if (sv > smax) continue;
                    bool allowed = true;
                    // Entry 0 is skipped as the zero translation. Twice the phase must round to an
                    // even number: 1 0 0 with 1/2,1/2,0 gives 1 and is dropped, 1 1 0 gives 2 and
                    // stays.
                    for (int j = 1; j < nlat && allowed; ++j)
                        allowed = std::lround(2.0f * phase(v, mg.Centring_Vectors[j])) % 2 == 0;
                    if (!allowed) continue;
                    if (hkl.size() + 1 > capacity) return;
                    hkl.push_back(v);
                    s.push_back(sv);
                }
    };
    scan();
    const int m = static_cast<int>(hkl.size());
    std::vector<int> order(hkl.size());
    if (m > 0) SORT_Real(s, m, order);

    // Families of equivalent reflections among those of equal s.
    std::vector<char> taken(hkl.size(), 0);
    struct Kept {
        Vec3i h;
        float s;
    };
    std::vector<Kept> reps;
    // Each untaken reflection opens a family and collects its equivalents further down the sorted
    // order. The member with the most positive indices represents it, and the earlier one wins a
    // tie.
    for (int i = 0; i < m; ++i) {
        const int a = order[i];
        if (taken[a]) continue;
        taken[a] = 1;
        int best = a;
        int best_pos = positive_count(hkl[a]);
        for (int j = i + 1; j < m; ++j) {
            const int b = order[j];
            // Equivalent reflections share the same s, so the search can end at the first larger
            // value. The comparison is with the family's first member, which keeps the tolerance
            // from drifting along the list.
            if (std::fabs(s[b] - s[a]) > 1.0e-6f) break;
            if (taken[b] || !Are_Equivalent_Magnetic_Reflections(hkl[a], hkl[b], mg)) continue;
            taken[b] = 1;
            const int p = positive_count(hkl[b]);
            if (p > best_pos) {
                best = b;
                best_pos = p;
            }
        }
        Vec3i r = hkl[best];
        // Friedel mates belong to the same family, so reversing all three signs changes neither s
        // nor the equivalence.
        if (r[0] < 0) r = {-r[0], -r[1], -r[2]};
        reps.push_back({r, s[best]});
    }

    for (const Kept& k : reps) {
        const bool nuclear_absent = Is_Absent_Reflection_Magnetic_Group(k.h, mg);
        const bool magnetic_absent = absent(k.h, mg);
        // A reflection is dropped only when both parts vanish; Contribution below relies on this,
        // since a nuclear absence then implies magnetic intensity.
        if (nuclear_absent && magnetic_absent) continue;
        Reflection_Type r;
        r.Hkl = k.h;
        r.S = k.s;
        r.Contribution = nuclear_absent ? 1 : (magnetic_absent ? 0 : 2);
        r.Mult = Magnetic_Reflection_Multiplicity(k.h, mg);
        reflections.push_back(r);
    }
    n = static_cast<int>(reflections.size());
}

}  // namespace odx
