#include "reflections/reflection_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace odx {

namespace {

bool near_integer_phase(float x) { return std::fabs(x - std::round(x)) <= Reflection_Tolerance; }

bool equal_real(const Vec3& a, const Vec3& b) {
    return std::fabs(a[0] - b[0]) <= Reflection_Tolerance && std::fabs(a[1] - b[1]) <= Reflection_Tolerance &&
           std::fabs(a[2] - b[2]) <= Reflection_Tolerance;
}

Vec3i neg(const Vec3i& h) { return {-h[0], -h[1], -h[2]}; }
Vec3 neg(const Vec3& h) { return {-h[0], -h[1], -h[2]}; }

template <class V>
float phase_of(const V& h, const Vec3& t) {
    return static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] + static_cast<float>(h[2]) * t[2];
}

template <class V>
float stol(const V& h, const Cell_Type& cell) {
    const float x = static_cast<float>(h[0]);
    const float y = static_cast<float>(h[1]);
    const float z = static_cast<float>(h[2]);
    const Mat3& g = cell.GR;
    const float q = x * x * g[0][0] + y * y * g[1][1] + z * z * g[2][2] +
                    2.0f * (x * y * g[0][1] + x * z * g[0][2] + y * z * g[1][2]);
    return 0.5f * std::sqrt(q);
}

template <class V>
Vec3 direction(const V& h, const Cell_Type& cell) {
    Vec3 v{};
    for (int i = 0; i < 3; ++i)
        v[i] = cell.GR[i][0] * static_cast<float>(h[0]) + cell.GR[i][1] * static_cast<float>(h[1]) +
               cell.GR[i][2] * static_cast<float>(h[2]);
    Vec3 c{};
    for (int i = 0; i < 3; ++i)
        c[i] = cell.Cr_Orth_cel[i][0] * v[0] + cell.Cr_Orth_cel[i][1] * v[1] + cell.Cr_Orth_cel[i][2] * v[2];
    const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    if (len > 0.0f)
        for (float& x : c) x /= len;
    return c;
}

template <class V>
void image_and_phase(const V& h, float phase, const Symmetry_Operator_Type& op, V& image, float& image_phase) {
    const double ht = static_cast<double>(h[0]) * op.Tr[0] + static_cast<double>(h[1]) * op.Tr[1] +
                      static_cast<double>(h[2]) * op.Tr[2];
    if constexpr (std::is_same_v<V, Vec3i>)
        image = Rotate_Reflection(h, op.Rot);
    else
        image = Rotate_Real_Reflection(h, op.Rot);
    image_phase = static_cast<float>(std::fmod(static_cast<double>(phase) - 360.0 * ht + 3600.0, 360.0));
}

}  // namespace

void Allocate_Reflection_List(Reflection_List_Type& list, std::optional<int> n) {
    list = Reflection_List_Type{};
    if (!n) return;
    list.Num_Reflections = *n;
    if (*n <= 0) return;
    list.Reflections.assign(static_cast<std::size_t>(*n), Reflection_Data_Type{});
}

int Estimate_Reflection_Count(float smax, float volume, std::optional<float> smin, std::optional<int> m) {
    float r = 8.0f * 1.05f * smax * smax * smax;
    if (smin) r -= 8.0f * (*smin) * (*smin) * (*smin);
    double nd = static_cast<double>(r) * 12.566370614359172 * static_cast<double>(volume) / 3.0;
    if (m) nd = 2.0 * std::floor(nd) / std::max(*m, 1);
    // Saturated: a sphere or a cell too large (or not finite) gives the largest count, never
    // an out-of-range conversion. A shell with nothing in it (smin beyond the enlarged outer
    // sphere, a negative volume) or a NaN gives 0: the count sizes the callers' reflection
    // arrays, and a negative size taken as an array length asks for an impossible allocation.
    if (!(nd > 0.0)) return 0;
    if (nd >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(nd);
}

float Sin_Theta_Over_Lambda(const Vec3i& h, const Cell_Type& cell) { return stol(h, cell); }
float Real_Sin_Theta_Over_Lambda(const Vec3& h, const Cell_Type& cell) { return stol(h, cell); }

Vec3 Scattering_Direction_Cartesian(const Vec3i& h, const Cell_Type& cell) { return direction(h, cell); }
Vec3 Scattering_Direction_Cartesian(const Vec3& h, const Cell_Type& cell) { return direction(h, cell); }

bool Equal_Index_Triples(const Vec3i& a, const Vec3i& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool Equal_Real_Triples(const Vec3& a, const Vec3& b) { return equal_real(a, b); }

Vec3i Rotate_Reflection(const Vec3i& h, const Mat3i& m) {
    Vec3i r{};
    for (int j = 0; j < 3; ++j) r[j] = h[0] * m[0][j] + h[1] * m[1][j] + h[2] * m[2][j];
    return r;
}

Vec3 Rotate_Real_Reflection(const Vec3& h, const Mat3i& m) {
    Vec3 r{};
    for (int j = 0; j < 3; ++j)
        r[j] = h[0] * static_cast<float>(m[0][j]) + h[1] * static_cast<float>(m[1][j]) +
               h[2] * static_cast<float>(m[2][j]);
    return r;
}

void Reflection_Image_And_Phase(const Vec3i& h, float phase, const Symmetry_Operator_Type& op, Vec3i& image,
                                float& image_phase) {
    image_and_phase(h, phase, op, image, image_phase);
}
void Reflection_Image_And_Phase(const Vec3& h, float phase, const Symmetry_Operator_Type& op, Vec3& image,
                                float& image_phase) {
    image_and_phase(h, phase, op, image, image_phase);
}

bool Is_Absent_Reflection(const Vec3i& h, const Space_Group_Type& spg) {
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    for (int i = 0; i < n; ++i) {
        const Symmetry_Operator_Type& op = spg.SymOp[i];
        const Mat3i& r = op.Rot;
        // h.R == h, column by column (most operators fail at the first).
        if (h[0] * r[0][0] + h[1] * r[1][0] + h[2] * r[2][0] != h[0]) continue;
        if (h[0] * r[0][1] + h[1] * r[1][1] + h[2] * r[2][1] != h[1]) continue;
        if (h[0] * r[0][2] + h[1] * r[1][2] + h[2] * r[2][2] != h[2]) continue;
        if (!near_integer_phase(phase_of(h, op.Tr))) return true;
    }
    return false;
}

bool Is_Absent_Real_Reflection(const Vec3& h, const Space_Group_Type& spg) {
    const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
    for (int i = 0; i < n; ++i) {
        const Symmetry_Operator_Type& op = spg.SymOp[i];
        if (equal_real(Rotate_Real_Reflection(h, op.Rot), h) && !near_integer_phase(phase_of(h, op.Tr)))
            return true;
    }
    return false;
}

bool Half_Integral_Phase_Test(const Vec3i& h, const Vec3& v, int n) { return Half_Integral_Phase_Test(h, v.data(), 1, n); }

bool Half_Integral_Phase_Test(const Vec3i& h, const float* v, int stride, int n) {
    if (n < 2) return false;
    const float x = static_cast<float>(h[0]) * v[0] + static_cast<float>(h[1]) * v[stride] +
                    static_cast<float>(h[2]) * v[2 * stride];
    const long k = std::lround(2.0f * x);
    return k % 2 != 0;
}

namespace {

int equivalence_operator_count(const Space_Group_Type& spg) {
    const int n = std::max(spg.Centred, 1) * spg.NumOps;
    return std::min<int>(n, static_cast<int>(spg.SymOp.size()));
}

template <class V, class Eq>
bool equivalent(const V& h1, const V& h2, const Space_Group_Type& spg, bool friedel, Eq eq) {
    const int n = equivalence_operator_count(spg);
    for (int i = 0; i < n; ++i) {
        V k;
        if constexpr (std::is_same_v<V, Vec3i>)
            k = Rotate_Reflection(h1, spg.SymOp[i].Rot);
        else
            k = Rotate_Real_Reflection(h1, spg.SymOp[i].Rot);
        if (eq(k, h2)) return true;
        if (friedel && eq(k, neg(h2))) return true;
    }
    return false;
}

template <class V, class Eq>
int multiplicity(const V& h, const Space_Group_Type& spg, bool friedel, Eq eq) {
    // Distinct images under the rotations of the reduced set; with Friedel's
    // law or a centre of symmetry the negatives belong to the class too. A
    // rotation that maps h onto -h adds -h as an image of its own even without
    // Friedel's law: folding images by sign would give h 0 l in P2 the
    // multiplicity 1 (h k 0 in P4: 2) while the two-fold makes -h 0 -l
    // equivalent to it and the equivalent list holds both (P4: all four), a
    // count of half the reflections of the class.
    std::vector<V> list;
    list.reserve(2 * std::max(spg.NumOps, 1));
    list.push_back(h);
    const int n = std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    auto add = [&](const V& k) {
        for (const V& x : list)
            if (eq(x, k)) return;
        list.push_back(k);
    };
    for (int i = 1; i < n; ++i) {
        if constexpr (std::is_same_v<V, Vec3i>)
            add(Rotate_Reflection(h, spg.SymOp[i].Rot));
        else
            add(Rotate_Real_Reflection(h, spg.SymOp[i].Rot));
    }
    if (friedel || spg.Centred == 2) {
        const std::size_t m = list.size();
        for (std::size_t i = 0; i < m; ++i) add(neg(list[i]));
    }
    return static_cast<int>(list.size());
}

template <class V, class Eq>
void equivalent_list(const V& h, const Space_Group_Type& spg, bool friedel, int& n, std::vector<V>& out, Eq eq) {
    const bool with_mates = friedel || spg.Centred == 2;
    out.assign(static_cast<std::size_t>(2 * std::max(spg.NumOps, 1)), V{});
    std::vector<V> list;
    list.push_back(h);
    const int nops = std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    for (int i = 1; i < nops; ++i) {
        V k;
        if constexpr (std::is_same_v<V, Vec3i>)
            k = Rotate_Reflection(h, spg.SymOp[i].Rot);
        else
            k = Rotate_Real_Reflection(h, spg.SymOp[i].Rot);
        bool skip = false;
        for (const V& x : list) {
            if (eq(x, k) || (with_mates && eq(neg(x), k))) {
                skip = true;
                break;
            }
        }
        if (!skip) list.push_back(k);
    }
    if (with_mates) {
        const std::size_t m = list.size();
        for (std::size_t i = 0; i < m; ++i) list.push_back(neg(list[i]));
    }
    n = static_cast<int>(list.size());
    if (out.size() < list.size()) out.resize(list.size());
    std::copy(list.begin(), list.end(), out.begin());
}

}  // namespace

bool Are_Equivalent_Reflections(const Vec3i& h1, const Vec3i& h2, const Space_Group_Type& spg, bool friedel) {
    return equivalent(h1, h2, spg, friedel, Equal_Index_Triples);
}

bool Are_Equivalent_Real_Reflections(const Vec3& h1, const Vec3& h2, const Space_Group_Type& spg, bool friedel) {
    return equivalent(h1, h2, spg, friedel, equal_real);
}

namespace {

// True when the rotations of the first n operators form a group whose first
// element is the identity: then the class of h has n/s images. The answer for
// the last record asked about is kept with a copy of its rotations.
bool reduced_set_is_group(const Space_Group_Type& spg, int n) {
    struct Last {
        std::vector<Mat3i> rotations;
        bool group = false;
    };
    static thread_local Last last;
    if (n <= 0) return false;
    const Mat3i& e = spg.SymOp[0].Rot;
    if (!(e[0][0] == 1 && e[1][1] == 1 && e[2][2] == 1 && e[0][1] == 0 && e[0][2] == 0 && e[1][0] == 0 &&
          e[1][2] == 0 && e[2][0] == 0 && e[2][1] == 0))
        return false;
    const auto* first = spg.SymOp.data();
    if (static_cast<int>(last.rotations.size()) == n) {
        bool same = true;
        for (int i = 0; i < n && same; ++i) {
            const Mat3i& a = last.rotations[static_cast<std::size_t>(i)];
            const Mat3i& b = first[i].Rot;
            same = a[0][0] == b[0][0] && a[0][1] == b[0][1] && a[0][2] == b[0][2] && a[1][0] == b[1][0] &&
                   a[1][1] == b[1][1] && a[1][2] == b[1][2] && a[2][0] == b[2][0] && a[2][1] == b[2][1] &&
                   a[2][2] == b[2][2];
        }
        if (same) return last.group;
    }
    last.rotations.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) last.rotations[static_cast<std::size_t>(i)] = first[i].Rot;
    std::vector<Mat3i> sorted = last.rotations;
    std::sort(sorted.begin(), sorted.end());
    bool group = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    for (int i = 0; i < n && group; ++i)
        for (int j = 0; j < n && group; ++j) {
            Mat3i p{};
            const Mat3i& a = first[i].Rot;
            const Mat3i& b = first[j].Rot;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) p[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
            group = std::binary_search(sorted.begin(), sorted.end(), p);
        }
    last.group = group;
    return group;
}

}  // namespace

bool Reduced_Set_Is_Group(const Space_Group_Type& spg) {
    return reduced_set_is_group(spg, std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()))) &&
           spg.NumOps <= static_cast<int>(spg.SymOp.size());
}

int Reflection_Multiplicity(const Vec3i& h, const Space_Group_Type& spg, bool friedel) {
    // The rotations of the reduced set form a group P: h has |P|/s distinct
    // images, s the number of rotations that leave h as it is. With the
    // negatives the class doubles unless a rotation takes h to -h. Without
    // Friedel's law such a rotation still makes -h equivalent to h: h 0 l in
    // P2 counts 2 (h 0 l and -h 0 -l, as in the equivalent list); folding by
    // sign would count 1, half the reflections of the class, and the unique
    // generators, which list the class once, would give its peak half weight.
    const int n = std::min<int>(spg.NumOps, static_cast<int>(spg.SymOp.size()));
    if (!reduced_set_is_group(spg, n)) return multiplicity(h, spg, friedel, Equal_Index_Triples);
    int fixed = 0;
    bool to_minus = false;
    for (int i = 0; i < n; ++i) {
        const Mat3i& m = spg.SymOp[static_cast<std::size_t>(i)].Rot;
        const int a = h[0] * m[0][0] + h[1] * m[1][0] + h[2] * m[2][0];
        const int b = h[0] * m[0][1] + h[1] * m[1][1] + h[2] * m[2][1];
        const int c = h[0] * m[0][2] + h[1] * m[1][2] + h[2] * m[2][2];
        fixed += a == h[0] && b == h[1] && c == h[2];
        to_minus |= a == -h[0] && b == -h[1] && c == -h[2];
    }
    const int images = n / fixed;
    return (friedel || spg.Centred == 2) && !to_minus ? 2 * images : images;
}

int Real_Reflection_Multiplicity(const Vec3& h, const Space_Group_Type& spg, bool friedel) {
    return multiplicity(h, spg, friedel, equal_real);
}

void Equivalent_Reflection_List(const Vec3i& h, const Space_Group_Type& spg, bool friedel, int& n,
                                std::vector<Vec3i>& list) {
    equivalent_list(h, spg, friedel, n, list, Equal_Index_Triples);
}

void Equivalent_Reflection_List(const Vec3& h, const Space_Group_Type& spg, bool friedel, int& n,
                                std::vector<Vec3>& list) {
    equivalent_list(h, spg, friedel, n, list, equal_real);
}

}  // namespace odx
