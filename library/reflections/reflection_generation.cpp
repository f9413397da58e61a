#include "reflections/reflection_generation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/index_sort.h"
#include "math/math_state.h"
#include "reflections/reflection_asu.h"

namespace odx {

namespace {

struct Found {
    Vec3i h;
    int mult;
    float s;
};

// Lower index limits of the unique scan.
Vec3i unique_scan_start(const Space_Group_Type& spg, const Vec3i& top, bool in_range, bool friedel) {
    const int n = spg.NumSpg;
    const int hm = -top[0], km = -top[1], lm = -top[2];
    if (n == 1) return {hm, km, (in_range || friedel) ? 0 : lm};
    if (n == 2) return {hm, km, 0};
    if (n >= 3 && n <= 15) {
        const char c = Monoclinic_Unique_Axis(spg);
        if (c == 'a') return {0, km, 0};
        return {hm, 0, 0};
    }
    // Rhombohedral axes: the class representatives have h >= 0 and any k, l. The rows
    // of the hexagonal groups (k or l from 0) would leave out the representatives with a
    // negative index, and their classes would be missing from the list.
    if (Rhombohedral_Axes(spg)) return {0, km, lm};
    if (n >= 143 && n <= 148) return {0, km, 0};
    switch (n) {
        case 149: case 151: case 153: case 157: case 159: case 162: case 163:
            return {0, 0, lm};
        default: break;
    }
    if (n >= 16 && n <= 230) return {0, 0, 0};
    return {hm, km, 0};
}

void limits_from_kind(float limit1, float limit2, std::string_view kind, float& smin, float& smax) {
    const float lo = std::min(limit1, limit2);
    const float hi = std::max(limit1, limit2);
    if (!kind.empty() && (kind[0] == 'r' || kind[0] == 'R')) {  // kind[0] of an empty kind would read past it
        smin = 1.0f / (2.0f * hi);
        smax = 1.0f / (2.0f * lo);
    } else {
        smin = lo;
        smax = hi;
    }
}

// The operators grouped by rotation, for the absence test of many
// reflections: h is absent when a rotation leaves it as it is and one of the
// translations that go with that rotation gives a phase off the integers.
struct Absence_Table {
    std::vector<Mat3i> rotations;
    std::vector<std::vector<Vec3>> translations;
    explicit Absence_Table(const Space_Group_Type& spg) {
        const int n = std::min<int>(spg.Multip, static_cast<int>(spg.SymOp.size()));
        for (int i = 0; i < n; ++i) {
            const auto& op = spg.SymOp[static_cast<std::size_t>(i)];
            std::size_t k = 0;
            while (k < rotations.size() && rotations[k] != op.Rot) ++k;
            if (k == rotations.size()) {
                rotations.push_back(op.Rot);
                translations.emplace_back();
            }
            translations[k].push_back(op.Tr);
        }
    }
    bool absent(const Vec3i& h) const {
        for (std::size_t k = 0; k < rotations.size(); ++k) {
            const Mat3i& r = rotations[k];
            if (h[0] * r[0][0] + h[1] * r[1][0] + h[2] * r[2][0] != h[0]) continue;
            if (h[0] * r[0][1] + h[1] * r[1][1] + h[2] * r[2][1] != h[1]) continue;
            if (h[0] * r[0][2] + h[1] * r[1][2] + h[2] * r[2][2] != h[2]) continue;
            for (const Vec3& t : translations[k]) {
                const float x = static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] +
                                static_cast<float>(h[2]) * t[2];
                if (!(std::fabs(x - std::round(x)) <= Reflection_Tolerance)) return true;
            }
        }
        return false;
    }
};

// Range of l that can hold reflections with s <= smax for given h, k: the
// roots of the quadratic in l of the metric, with a margin (a relative 1e-4
// on smax and one index on each side) far beyond the rounding of s, so that
// every l outside gives s > smax. False when no l can.
bool l_range(const Cell_Type& cell, int h, int k, float smax, int& lo, int& hi) {
    const Mat3& g = cell.GR;
    const double x = h, y = k;
    const double a = g[2][2];
    if (!(a > 0.0)) return true;  // not a metric: scan the whole range
    const double b = 2.0 * (x * g[0][2] + y * g[1][2]);
    const double smax_wide = static_cast<double>(smax) * (1.0 + 1.0e-4) + 1.0e-6;
    const double c = x * x * g[0][0] + y * y * g[1][1] + 2.0 * x * y * g[0][1] - 4.0 * smax_wide * smax_wide;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) {
        // the row misses the widened sphere
        lo = 1;
        hi = 0;
        return false;
    }
    const double r = std::sqrt(disc);
    const double z1 = (-b - r) / (2.0 * a), z2 = (-b + r) / (2.0 * a);
    if (!(std::fabs(z1) < 1.0e9 && std::fabs(z2) < 1.0e9)) return true;
    lo = std::max(lo, static_cast<int>(std::floor(z1)) - 1);
    hi = std::min(hi, static_cast<int>(std::ceil(z2)) + 1);
    return true;
}

// Multiplicities of many reflections of one group: Reflection_Multiplicity
// with the rotations of the reduced set taken once.
struct Multiplicity_Counter {
    const Space_Group_Type& spg;
    bool friedel;
    std::vector<Mat3i> rotations;
    bool counting = false;
    Multiplicity_Counter(const Space_Group_Type& g, bool f) : spg(g), friedel(f) {
        counting = Reduced_Set_Is_Group(g);
        if (counting)
            for (int i = 0; i < g.NumOps; ++i) rotations.push_back(g.SymOp[static_cast<std::size_t>(i)].Rot);
    }
    int operator()(const Vec3i& h) const {
        if (!counting) return Reflection_Multiplicity(h, spg, friedel);
        int fixed = 0;
        bool to_minus = false;
        for (const Mat3i& m : rotations) {
            const int a = h[0] * m[0][0] + h[1] * m[1][0] + h[2] * m[2][0];
            const int b = h[0] * m[0][1] + h[1] * m[1][1] + h[2] * m[2][1];
            const int c = h[0] * m[0][2] + h[1] * m[1][2] + h[2] * m[2][2];
            fixed += a == h[0] && b == h[1] && c == h[2];
            to_minus |= a == -h[0] && b == -h[1] && c == -h[2];
        }
        const int images = static_cast<int>(rotations.size()) / fixed;
        return (friedel || spg.Centred == 2) && !to_minus ? 2 * images : images;
    }
};

// The unique scan; stops at the capacity.
void unique_scan(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float smin, float smax,
                 bool in_range, std::size_t capacity, std::vector<Found>& out) {
    out.clear();
    out.reserve(std::min<std::size_t>(capacity, std::size_t{1} << 22));
    const Vec3i top = Reflection_Index_Limits(cell, smax);
    const Vec3i low = unique_scan_start(spg, top, in_range, friedel);
    const Absence_Table absences(spg);
    const Multiplicity_Counter multiplicity(spg, friedel);
    for (int h = low[0]; h <= top[0]; ++h)
        for (int k = low[1]; k <= top[1]; ++k) {
            int l0 = low[2], l1 = top[2];
            l_range(cell, h, k, smax, l0, l1);
            for (int l = l0; l <= l1; ++l) {
                const Vec3i hkl{h, k, l};
                if (h == 0 && k == 0 && l == 0) continue;
                // s first: it rejects most of the box before the costlier tests.
                const float s = Sin_Theta_Over_Lambda(hkl, cell);
                if (s < smin || s > smax) continue;
                const Vec3i a = Laue_Asu_Reflection(hkl, spg);
                if (a[0] == 0 && a[1] == 0 && a[2] == 0) continue;
                if (a[0] == -h && a[1] == -k && a[2] == -l) {
                    if (in_range || friedel) continue;
                    // Without Friedel's law the mate is listed only when it is a
                    // reflection of its own: not when the centre of symmetry or a
                    // rotation (h00 under a two-fold axis along b) makes it an
                    // equivalent of h. Listed, that reflection would come twice, each
                    // with the whole multiplicity: its intensity counted double.
                    if (Are_Equivalent_Reflections(hkl, a, spg, false)) continue;
                }
                if (absences.absent(hkl)) continue;
                if (out.size() + 1 > capacity) return;
                out.push_back({hkl, multiplicity(hkl), s});
            }
        }
}

// The index sort of SORT_Real (the same comparisons and exchanges, so the same
// order of reflections with equal s), done on (s, index) pairs held together
// rather than on indices into the values: no scattered reads.
void sort_by_s(const std::vector<Found>& found, std::vector<int>& order) {
    struct Key {
        float s;
        int index;
    };
    Reset_Math_Error();
    const int n = static_cast<int>(found.size());
    if (n <= 0) return;
    std::vector<Key> keys(found.size() + 1);
    for (int j = 1; j <= n; ++j) keys[static_cast<std::size_t>(j)] = {found[static_cast<std::size_t>(j - 1)].s, j - 1};
    Key* a = keys.data();  // 1-based
    int stack[Sort_Stack_Size] = {};
    int d = 0, l = 1, r = n;
    while (true) {
        if (r - l < 7) {
            for (int j = l + 1; j <= r; ++j) {
                const Key t = a[j];
                int i = j - 1;
                for (; i >= l; --i) {
                    if (a[i].s <= t.s) break;
                    a[i + 1] = a[i];
                }
                a[i + 1] = t;
            }
            if (d == 0) break;
            r = stack[d - 1];
            l = stack[d - 2];
            d -= 2;
        } else {
            const int k = (l + r) / 2;
            std::swap(a[k], a[l + 1]);
            if (a[l + 1].s > a[r].s) std::swap(a[l + 1], a[r]);
            if (a[l].s > a[r].s) std::swap(a[l], a[r]);
            if (a[l + 1].s > a[l].s) std::swap(a[l], a[l + 1]);
            int i = l + 1, j = r;
            const Key t = a[l];
            while (true) {
                do ++i; while (a[i].s < t.s);
                do --j; while (a[j].s > t.s);
                if (j < i) break;
                std::swap(a[i], a[j]);
            }
            a[l] = a[j];
            a[j] = t;
            d += 2;
            if (d > Sort_Stack_Size) {
                Set_Math_Error(" NSTACK too small in SORT");
                break;
            }
            if (r - i + 1 >= j - l) {
                stack[d - 1] = r;
                stack[d - 2] = i;
                r = j - 1;
            } else {
                stack[d - 1] = j - 1;
                stack[d - 2] = l;
                l = i;
            }
        }
    }
    for (int j = 1; j <= n; ++j) order[static_cast<std::size_t>(j - 1)] = a[j].index;
}

std::vector<int> sorted_order(const std::vector<Found>& found, std::optional<bool> no_sort) {
    const int n = static_cast<int>(found.size());
    std::vector<int> order(found.size());
    if (no_sort && *no_sort) {
        for (int i = 0; i < n; ++i) order[i] = i;
        return order;
    }
    sort_by_s(found, order);
    return order;
}

void box_scan(const Cell_Type& cell, const Space_Group_Type& spg, float smin, float smax, std::size_t capacity,
              std::optional<Vec3i> order, std::optional<std::array<int, 6>> limits, std::vector<Found>& out) {
    out.clear();
    std::array<int, 6> lim{};
    if (limits) {
        lim = *limits;
    } else {
        const Vec3i top = Reflection_Index_Limits(cell, smax);
        lim = {-top[0], -top[1], -top[2], top[0], top[1], top[2]};
    }
    Vec3i o = order ? *order : Vec3i{3, 2, 1};
    // Indices 0-based: inner = o[0]-1, middle = o[1]-1, outer = o[2]-1.
    int inner = o[0] - 1, middle = o[1] - 1, outer = o[2] - 1;
    // An index outside 1..3 would read past the limits and the triple (a crash); a
    // repeated one would leave an index unset. Such an order scans as the default.
    if (inner < 0 || inner > 2 || middle < 0 || middle > 2 || outer < 0 || outer > 2 || inner == middle ||
        inner == outer || middle == outer) {
        inner = 2;
        middle = 1;
        outer = 0;
    }
    Vec3i hkl{};
    for (int a = lim[outer]; a <= lim[outer + 3]; ++a) {
        hkl[outer] = a;
        for (int b = lim[middle]; b <= lim[middle + 3]; ++b) {
            hkl[middle] = b;
            for (int c = lim[inner]; c <= lim[inner + 3]; ++c) {
                hkl[inner] = c;
                if (hkl[0] == 0 && hkl[1] == 0 && hkl[2] == 0) continue;
                const float s = Sin_Theta_Over_Lambda(hkl, cell);
                if (s > smax || s < smin) continue;
                if (Is_Absent_Reflection(hkl, spg)) continue;
                if (out.size() + 1 > capacity) return;
                out.push_back({hkl, Reflection_Multiplicity(hkl, spg, false), s});
            }
        }
    }
}

// The unique set between the limits (of the given kind), sorted by s unless no_sort.
std::vector<Found> sorted_unique(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, std::string_view kind, std::size_t capacity,
                                 std::optional<bool> no_sort) {
    float smin = 0.0f, smax = 0.0f;
    limits_from_kind(limit1, limit2, kind, smin, smax);
    std::vector<Found> found;
    unique_scan(cell, spg, friedel, smin, smax, false, capacity, found);
    const std::vector<int> order = sorted_order(found, no_sort);
    std::vector<Found> sorted(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) sorted[i] = found[static_cast<std::size_t>(order[i])];
    return sorted;
}

// Hkl, Mult and S of the found reflections into the first records (plain or extended);
// the other fields are left as they are. Returns the count.
template <class Record>
int store(const std::vector<Found>& found, std::span<Record> reflections) {
    // more reflections than the span holds would be written past it
    const int n = static_cast<int>(std::min(found.size(), reflections.size()));
    for (int i = 0; i < n; ++i) {
        reflections[i].Hkl = found[i].h;
        reflections[i].Mult = found[i].mult;
        reflections[i].S = found[i].s;
    }
    return n;
}

// The found reflections as whole records, every later record reset: the same
// as resetting all and storing Hkl, Mult and S, in one pass.
int store_plain(const std::vector<Found>& found, std::span<Reflection_Type> reflections) {
    // more reflections than the span holds would be written past it
    const std::size_t n = std::min(found.size(), reflections.size());
    for (std::size_t i = 0; i < n; ++i) reflections[i] = Reflection_Type{found[i].h, found[i].mult, found[i].s, 0};
    std::fill(reflections.begin() + static_cast<std::ptrdiff_t>(n), reflections.end(), Reflection_Type{});
    return static_cast<int>(n);
}

}  // namespace

Vec3i Reflection_Index_Limits(const Cell_Type& cell, float smax) {
    Vec3i top{};
    for (int i = 0; i < 3; ++i) top[i] = static_cast<int>(std::lround(2.0f * cell.lengths[i] * smax + 1.0f));
    return top;
}

void Unique_Reflections_In_Range(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, int& n, std::span<Reflection_Type> reflections) {
    const float smin = std::min(limit1, limit2);
    const float smax = std::max(limit1, limit2);
    std::vector<Found> found;
    unique_scan(cell, spg, friedel, smin, smax, true, reflections.size(), found);
    n = store_plain(found, reflections);
}

void Unique_Reflections_In_Range_List(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                      float limit2, std::size_t capacity, std::vector<Reflection_Type>& reflections) {
    std::vector<Found> found;
    unique_scan(cell, spg, friedel, std::min(limit1, limit2), std::max(limit1, limit2), true, capacity, found);
    reflections.resize(std::min(found.size(), capacity));
    store_plain(found, reflections);
}

void Unique_Reflections(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1, float limit2,
                        std::string_view kind, int& n, std::span<Reflection_Type> reflections,
                        std::optional<bool> no_sort) {
    n = store_plain(sorted_unique(cell, spg, friedel, limit1, limit2, kind, reflections.size(), no_sort), reflections);
}

void Unique_Reflections_Extended(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, std::string_view kind, int& n,
                                 std::span<Reflection_Data_Type> reflections, std::optional<bool> no_sort) {
    n = store(sorted_unique(cell, spg, friedel, limit1, limit2, kind, reflections.size(), no_sort), reflections);
}

void Unique_Reflection_List(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                            float limit2, std::string_view kind, int capacity, Reflection_List_Type& list,
                            std::optional<bool> no_sort) {
    list = Reflection_List_Type{};
    const std::vector<Found> found = sorted_unique(cell, spg, friedel, limit1, limit2, kind,
                                                   static_cast<std::size_t>(std::max(capacity, 0)), no_sort);
    list.Reflections.assign(found.size(), Reflection_Data_Type{});
    list.Num_Reflections = store(found, std::span<Reflection_Data_Type>(list.Reflections));
}

void Generate_Reflections_In_Box(const Cell_Type& cell, const Space_Group_Type& spg, float smin, float smax, int& n,
                                 std::span<Reflection_Type> reflections, std::optional<Vec3i> order,
                                 std::optional<std::array<int, 6>> limits) {
    std::vector<Found> found;
    box_scan(cell, spg, smin, smax, reflections.size(), order, limits, found);
    n = store_plain(found, reflections);
}

void Generate_Reflection_List(const Cell_Type& cell, const Space_Group_Type& spg, float smin, float smax, int& n,
                              Reflection_List_Type& list, std::optional<Vec3i> order,
                              std::optional<std::array<int, 6>> limits) {
    list = Reflection_List_Type{};
    const Vec3i top = Reflection_Index_Limits(cell, smax);
    const long long cap = static_cast<long long>(2 * top[0] + 1) * (2 * top[1] + 1) * (2 * top[2] + 1);
    std::vector<Found> found;
    box_scan(cell, spg, smin, smax, cap > 0 ? static_cast<std::size_t>(cap) : 0, order, limits, found);
    list.Reflections.assign(found.size(), Reflection_Data_Type{});
    n = store(found, std::span<Reflection_Data_Type>(list.Reflections));
    list.Num_Reflections = n;
}

}  // namespace odx
