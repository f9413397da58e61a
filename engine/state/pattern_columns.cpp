#include "state/pattern_columns.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "state/pattern_point_arrays.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace korvane {

namespace {

// One array being re-made: the new array is built first, then swapped in, so that a
// refused allocation leaves every array as it was.
struct Column_Job {
    std::function<bool()> prepare;       // builds the new array and copies the kept columns
    std::function<void()> commit;        // swaps it in
    std::function<std::int64_t()> delta; // bytes after minus bytes before
};

// new column j takes old column source(j), or nothing for -1.
using Column_Map = std::function<int(int)>;

template <class T>
Column_Job job(Dyn_Array<T>& a, int width, int new_columns, Column_Map source) {
    auto fresh = std::make_shared<Dyn_Array<T>>();
    Column_Job j;
    j.prepare = [&a, fresh, new_columns, source] {
        Dyn_Array<T>& f = *fresh;
        f.rank = a.rank;
        f.n1 = a.n1;
        f.n2 = a.rank == 2 ? new_columns : a.n2;
        f.n3 = a.rank == 3 ? new_columns : 1;
        try {
            f.data.assign(a.column_size() * static_cast<std::size_t>(std::max(new_columns, 0)), T{});
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        f.allocated = true;
        for (int c = 0; c < new_columns; ++c) {
            const int old = source(c);
            if (old < 0 || old >= a.columns()) continue;
            const auto from = a.column(old);
            std::copy(from.begin(), from.end(), f.column(c).begin());
        }
        return true;
    };
    j.commit = [&a, fresh] { a = std::move(*fresh); };
    j.delta = [&a, fresh, width] { return Array_Bytes(*fresh, width) - Array_Bytes(a, width); };
    return j;
}

std::vector<Column_Job> jobs(int columns, const Column_Map& source) {
    std::vector<Column_Job> j;
    for (Dyn_Array<char>* a : {&SPEC_REF}) j.push_back(job(*a, 4, columns, source));
    j.push_back(job(IREFS, 4, columns, source));
    j.push_back(job(extraSXinfo, 60, columns, source));
    for (Dyn_Array<int>* a : {&MLT, &ICOD, &IHKL}) j.push_back(job(*a, 4, columns, source));
    for (Dyn_Array<float>* a : {&FF, &FHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I, &ASFA,
                                &BSFA, &FOBS, &SIGM, &CORR, &REFS, &TXV})
        j.push_back(job(*a, 4, columns, source));
    j.push_back(job(Y, 4, std::max(columns, 2), source));
    for (Dyn_Array<float>* a : {&VAR, &YC, &BK}) j.push_back(job(*a, 4, columns, source));
    for (Dyn_Array<int>* a : {&KR, &IWW}) j.push_back(job(*a, 4, columns, source));
    return j;
}

bool change_columns(int columns, const Column_Map& source) {
    std::vector<Column_Job> all = jobs(std::max(columns, 0), source);
    std::int64_t delta = 0;
    for (Column_Job& j : all) {
        if (!j.prepare()) {
            Write_Message(" => Error Allocating the incremented Pattern Arrays");
            return false;
        }
        delta += j.delta();
    }
    // The byte counter is 32-bit: a change that would carry it past INT32_MAX is refused
    // (nothing swapped in) rather than letting the counter wrap to a wrong, negative figure.
    if (Allocated_Memory_Bytes + delta > INT32_MAX) {
        Write_Message(" => Error Allocating the incremented Pattern Arrays");
        return false;
    }
    for (Column_Job& j : all) j.commit();
    Allocated_Memory_Bytes += static_cast<std::int32_t>(delta);
    return true;
}

}  // namespace

bool Decrease_Patterns(int n) {
    const int npatt = Run_Flags.NPATT;
    if (npatt <= 1) {
        Write_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
        return false;
    }
    if (n < 1 || n > npatt) return false;
    return change_columns(npatt - 1, [n](int c) { return c < n - 1 ? c : c + 1; });
}

bool Increase_Patterns() {
    const int npatt = Run_Flags.NPATT;
    if (npatt >= Pattern_Limit) {
        Write_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
        return false;
    }
    return change_columns(npatt + 1, [npatt](int c) { return c < npatt ? c : -1; });
}

}  // namespace korvane
