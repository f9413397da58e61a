#include <algorithm>
#include <vector>

#include "data/reflection_lists.h"
#include "state/pattern_records.h"

namespace korvane {

int Reflection_Block_Offset(int pattern, int phase) {
    int offset = 0;
    for (int i = 1; i < phase && i <= NPHT; ++i) offset += NREFL[i - 1][pattern - 1];
    return offset;
}

namespace {

// A(offset + j) = A(offset + idx(j)) over one column segment of an allocated array.
template <class T>
void permute_at(Dyn_Array<T>& a, std::size_t base, const std::vector<int>& idx) {
    if (!a.allocated || a.size() < base + idx.size()) return;  // a short array would be permuted past its end
    std::vector<T> t(a.data.begin() + static_cast<std::ptrdiff_t>(base),
                     a.data.begin() + static_cast<std::ptrdiff_t>(base + idx.size()));
    for (std::size_t j = 0; j < idx.size(); ++j) a[base + j] = t[static_cast<std::size_t>(idx[j])];
}

// Entries offset + 1 ... of pattern column p of a (MaxREFLX, NPATT) array.
template <class T>
void permute(Dyn_Array<T>& a, int offset, int p, const std::vector<int>& idx) {
    if (a.allocated && p < a.columns()) permute_at(a, a.index(offset, p), idx);  // a pattern past the columns would permute past the array
}

}  // namespace

void Sort_Reflections_By_Position(int pattern, int maxreflx, int phase) {
    const int p = pattern - 1;
    int offset = 0, count = 0, profile = 7;
    if (phase == 1000) {
        for (int i = 1; i <= Run_Flags.Nph && i <= NPHT; ++i) count += NREFL[i - 1][p];
    } else {
        offset = phase < 2 ? 0 : Reflection_Block_Offset(pattern, phase);
        count = NREFL[phase - 1][p];
        profile = Phase_Records[phase - 1].Pattern[p].Npr;
    }
    if (count < 2 || !REFS.allocated) return;

    auto key = [&](int entry) { return REFS(entry, 1, p); };  // REFS(entry, 2, pattern)
    std::vector<int> idx(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) idx[j] = j;
    // Ties keep their order (file or generation order, phase order in the merge). With
    // no NaN among the keys that is the stable sort; otherwise odd-even transposition
    // with early exit, where equal keys never move.
    bool nan = false;
    for (int j = 0; j < count; ++j) nan = nan || key(offset + j) != key(offset + j);
    // A list already in position order (the usual case once the first cycle sorted it
    // and no position moved) stays as it is: the sort would leave every entry in place.
    bool sorted = !nan;
    for (int j = 1; sorted && j < count; ++j) sorted = !(key(offset + j) < key(offset + j - 1));
    if (sorted) return;
    if (!nan)
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return key(offset + a) < key(offset + b); });
    for (int pass = 1; nan && pass <= maxreflx; ++pass) {
        int exchanges = 0;
        for (int start = 0; start < 2; ++start)
            for (int i = start; i + 1 < count; i += 2)
                if (key(offset + idx[i + 1]) - key(offset + idx[i]) < 0.0f) {
                    std::swap(idx[i], idx[i + 1]);
                    ++exchanges;
                }
        if (exchanges == 0) break;
    }

    permute(IREFS, offset, p, idx);
    for (int row = 0; row < Profile_Values_Per_Reflection; ++row)
        if (REFS.allocated && p < REFS.columns()) permute_at(REFS, REFS.index(offset, row, p), idx);  // a pattern past the columns would permute past REFS
    permute(MLT, offset, p, idx);
    permute(IHKL, offset, p, idx);
    permute(ICOD, offset, p, idx);
    permute(GAM, offset, p, idx);
    if (profile >= 7) {
        permute(HALFL, offset, p, idx);
        permute(HALFG, offset, p, idx);
        permute(SPEC_REF, offset, p, idx);
        if (Pattern_Records[p].Res != 0) {
            permute(CCI, offset, p, idx);
            permute(GGI, offset, p, idx);
            if (Pattern_Records[p].Uni == 1) {
                permute(ALFI, offset, p, idx);
                permute(BETI, offset, p, idx);
            } else {
                permute(SL_I, offset, p, idx);
                permute(DL_I, offset, p, idx);
            }
        }
    }
    permute(FF, offset, p, idx);
    permute(CORR, offset, p, idx);
    permute(ASFA, offset, p, idx);
    permute(BSFA, offset, p, idx);
    // The phase angle read with some reflection files travels with its entry too,
    // so that it stays with the reflection it belongs to.
    permute(FHASEN, offset, p, idx);
}

}  // namespace korvane
