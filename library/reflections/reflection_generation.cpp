#include "reflections/reflection_generation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/index_sort.h"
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
    // Rhombohedral axes: the class representatives have h >= 0 and any k, l.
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
    if (!kind.empty() && (kind[0] == 'r' || kind[0] == 'R')) {
        smin = 1.0f / (2.0f * hi);
        smax = 1.0f / (2.0f * lo);
    } else {
        smin = lo;
        smax = hi;
    }
}

// The unique scan; stops at the capacity.
void unique_scan(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float smin, float smax,
                 bool in_range, std::size_t capacity, std::vector<Found>& out) {
    out.clear();
    const Vec3i top = Reflection_Index_Limits(cell, smax);
    const Vec3i low = unique_scan_start(spg, top, in_range, friedel);
    for (int h = low[0]; h <= top[0]; ++h)
        for (int k = low[1]; k <= top[1]; ++k)
            for (int l = low[2]; l <= top[2]; ++l) {
                const Vec3i hkl{h, k, l};
                if (h == 0 && k == 0 && l == 0) continue;
                const float s = Sin_Theta_Over_Lambda(hkl, cell);
                if (s < smin || s > smax) continue;
                // The asymmetric-unit test is cheaper than the absence test and
                // decides independently of it.
                const Vec3i a = Laue_Asu_Reflection(hkl, spg);
                if (a[0] == 0 && a[1] == 0 && a[2] == 0) continue;
                if (a[0] == -h && a[1] == -k && a[2] == -l) {
                    if (in_range || friedel) continue;
                    // Without Friedel's law the mate is listed only when it is a
                    // reflection of its own: not when the centre of symmetry or a
                    // rotation (h00 under a two-fold axis along b) makes it an
                    // equivalent of h.
                    if (Are_Equivalent_Reflections(hkl, a, spg, false)) continue;
                }
                if (Is_Absent_Reflection(hkl, spg)) continue;
                if (out.size() + 1 > capacity) return;
                out.push_back({hkl, Reflection_Multiplicity(hkl, spg, friedel), s});
            }
}

std::vector<int> sorted_order(const std::vector<Found>& found, std::optional<bool> no_sort) {
    const int n = static_cast<int>(found.size());
    std::vector<int> order(found.size());
    if (no_sort && *no_sort) {
        for (int i = 0; i < n; ++i) order[i] = i;
        return order;
    }
    std::vector<float> s(found.size());
    for (int i = 0; i < n; ++i) s[i] = found[i].s;
    if (n > 0) SORT_Real(s, n, order);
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
    const int n = static_cast<int>(std::min(found.size(), reflections.size()));
    for (int i = 0; i < n; ++i) {
        reflections[i].Hkl = found[i].h;
        reflections[i].Mult = found[i].mult;
        reflections[i].S = found[i].s;
    }
    return n;
}

}  // namespace

Vec3i Reflection_Index_Limits(const Cell_Type& cell, float smax) {
    Vec3i top{};
    for (int i = 0; i < 3; ++i) top[i] = static_cast<int>(std::lround(2.0f * cell.lengths[i] * smax + 1.0f));
    return top;
}

void Unique_Reflections_In_Range(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1,
                                 float limit2, int& n, std::span<Reflection_Type> reflections) {
    std::fill(reflections.begin(), reflections.end(), Reflection_Type{});
    const float smin = std::min(limit1, limit2);
    const float smax = std::max(limit1, limit2);
    std::vector<Found> found;
    unique_scan(cell, spg, friedel, smin, smax, true, reflections.size(), found);
    n = store(found, reflections);
}

void Unique_Reflections(const Cell_Type& cell, const Space_Group_Type& spg, bool friedel, float limit1, float limit2,
                        std::string_view kind, int& n, std::span<Reflection_Type> reflections,
                        std::optional<bool> no_sort) {
    std::fill(reflections.begin(), reflections.end(), Reflection_Type{});
    n = store(sorted_unique(cell, spg, friedel, limit1, limit2, kind, reflections.size(), no_sort), reflections);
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
    std::fill(reflections.begin(), reflections.end(), Reflection_Type{});
    std::vector<Found> found;
    box_scan(cell, spg, smin, smax, reflections.size(), order, limits, found);
    n = store(found, reflections);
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
