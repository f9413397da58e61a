/*
 * Reorders and compacts the pattern store in place by exchanging neighbouring slots. Slots count
 * from 1 while keys and marks count from 0, so entry j-1 describes slot j. Sorting and deletion
 * both go through swap_slots, which moves a pattern together with its profile; the caller moves
 * the matching key or mark itself. Trimming and point sorting work only on the arrays handed to
 * them.
 */
#include "zentrel/pattern_store.h"

#include <algorithm>
#include <utility>

#include "zentrel/zentrel_state.h"

namespace zentrel {

void Trim_Pattern_Arrays(odx::Diffraction_Pattern& pattern) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, pattern.npts));
    for (std::vector<float>* a : {&pattern.x, &pattern.y, &pattern.ycalc}) {
        if (a->empty()) continue;
        std::vector<float> kept(a->begin(), a->begin() + static_cast<std::ptrdiff_t>(std::min(n, a->size())));  // more points than the list holds would read past it
        // With npts 5 and 3 stored values, two zeros are appended; a negative npts counts as 0 and
        // empties the array.
        kept.resize(n, 0.0f);
        *a = std::move(kept);
    }
}

void Swap_Patterns(odx::Diffraction_Pattern& a, odx::Diffraction_Pattern& b) { std::swap(a, b); }

void Swap_Prf_Profiles(Prf_Profile& a, Prf_Profile& b) { std::swap(a, b); }

namespace {

void swap_slots(int j) {
    Swap_Patterns(Store_Pattern[std::size_t(j)], Store_Pattern[std::size_t(j + 1)]);
    Swap_Prf_Profiles(Store_Profile[std::size_t(j)], Store_Profile[std::size_t(j + 1)]);
}

}  // namespace

void Sort_Pattern_Store(int order, std::span<float> key) {
    const int n = nperfiles;
    if (order != 1 && order != 2) return;
    if (static_cast<int>(key.size()) < n) return;  // a short key list would be read past while sorting
    for (int pass = 1; pass <= n; ++pass) {
        // After descending pass p the p smallest keys already sit at the end, so the range
        // shrinks; ascending rescans the full range each time.
        const int last = order == 1 ? n - 1 : n - pass;
        for (int j = 1; j <= last; ++j) {
            float& a = key[std::size_t(j - 1)];
            float& b = key[std::size_t(j)];
            if (order == 1 ? a > b : b > a) {
                std::swap(a, b);
                swap_slots(j);
            }
        }
    }
}

void Delete_Marked_Profiles(std::vector<int>& marked) {
    const int n = nperfiles;
    // Missing marks become 0, meaning keep; surplus marks are cut off.
    marked.resize(std::size_t(std::max(n, 0)), 0);
    int dropped = 0;
    for (int k = 0; k < n; ++k)
        if (marked[std::size_t(k)] != 0) ++dropped;
    if (dropped == 0) return;
    // Marks 1,0,1,0 become 0,1,0,1 after one pass and 0,0,1,1 after the second, so slots 3 and 4
    // are then cleared.
    for (int pass = 1; pass <= n; ++pass)
        for (int j = 1; j < n; ++j)
            if (marked[std::size_t(j - 1)] != 0 && marked[std::size_t(j)] == 0) {
                std::swap(marked[std::size_t(j - 1)], marked[std::size_t(j)]);
                swap_slots(j);
            }
    nperfiles = n - dropped;
    for (int k = nperfiles + 1; k <= n; ++k) {
        Clear_Pattern(Store_Pattern[std::size_t(k)]);
        Clear_Prf_Profile(Store_Profile[std::size_t(k)]);
    }
}

namespace {

template <class C1, class C2>
void sort_points(std::span<float> x, C1 c1, int n, C2 c2) {
    n = std::min<int>(n, static_cast<int>(x.size()));
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (x[std::size_t(i)] > x[std::size_t(j)]) {
                std::swap(x[std::size_t(i)], x[std::size_t(j)]);
                // i is below j, so testing j covers both indices; an empty companion is skipped
                // entirely.
                if (std::size_t(j) < c1.size()) std::swap(c1[std::size_t(i)], c1[std::size_t(j)]);
                if (std::size_t(j) < c2.size()) std::swap(c2[std::size_t(i)], c2[std::size_t(j)]);
            }
}

}  // namespace

// Points with equal x can still change order: in 2,2,1 the first 2 is exchanged with the 1 and
// ends up last.
void Sort_Points_By_X(std::span<float> x, std::span<float> companion, int n) {
    sort_points(x, companion, n, std::span<float>{});
}
void Sort_Points_By_X(std::span<float> x, std::span<float> companion, int n, std::span<float> companion2) {
    sort_points(x, companion, n, companion2);
}
void Sort_Points_By_X(std::span<float> x, std::span<int> companion, int n) {
    sort_points(x, companion, n, std::span<float>{});
}

}  // namespace zentrel
