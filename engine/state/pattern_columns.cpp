#include "state/pattern_columns.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

// new column j takes old column source(j), or nothing for -1.
using Column_Map = std::function<int(int)>;

// The steps on one of the re-sized arrays: a temporary holds a whole copy of it while
// the array is released and made again with the new number of columns.
struct Column_Step {
    std::function<bool()> save;                 // temporary allocated as a copy of the array
    std::function<void()> release;              // the array released
    std::function<bool()> remake;               // the array allocated with the new shape
    std::function<void()> fill;                 // kept columns copied back from the temporary
    std::function<void()> restore;              // the array put back from the temporary
    std::function<void()> drop;                 // temporary released
    std::function<std::int64_t()> bytes_before; // size of the array as it is
    std::function<std::int64_t()> bytes_after;  // size with the new shape
};

template <class T>
Column_Step step(Dyn_Array<T>& a, int width, int new_columns, Column_Map source) {
    auto temp = std::make_shared<Dyn_Array<T>>();
    const auto new_size = [new_columns](const Dyn_Array<T>& of) {
        return of.allocated ? of.column_size() * static_cast<std::size_t>(std::max(new_columns, 0)) : 0;
    };
    Column_Step s;
    s.save = [&a, temp] {
        try {
            *temp = a;
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        return true;
    };
    s.release = [&a] {
        if (a.allocated) a.release();
    };
    s.remake = [&a, temp, new_columns, new_size] {
        const Dyn_Array<T>& t = *temp;
        if (!t.allocated) return true;
        try {
            Dyn_Storage<T> fresh(new_size(t));
            a.data.swap(fresh);
        } catch (const std::bad_alloc&) {
            return false;
        } catch (const std::length_error&) {
            return false;
        }
        a.rank = t.rank;
        a.n1 = t.n1;
        a.n2 = t.rank == 2 ? new_columns : t.n2;
        a.n3 = t.rank == 3 ? new_columns : 1;
        a.allocated = true;
        return true;
    };
    s.fill = [&a, temp, new_columns, source] {
        const Dyn_Array<T>& t = *temp;
        if (!a.allocated) return;  // filling an array never allocated would write through no storage
        for (int c = 0; c < new_columns; ++c) {
            const int old = source(c);
            if (old < 0 || old >= t.columns()) continue;
            const auto from = t.column(old);
            std::copy(from.begin(), from.end(), a.column(c).begin());
        }
    };
    s.restore = [&a, temp] { a = std::move(*temp); };
    s.drop = [temp] { temp->release(); };
    s.bytes_before = [&a, width] { return Array_Bytes(a, width); };
    s.bytes_after = [&a, new_size, width] { return static_cast<std::int64_t>(new_size(a)) * width; };
    return s;
}

std::vector<Column_Step> steps(int columns, const Column_Map& source) {
    std::vector<Column_Step> s;
    s.push_back(step(SPEC_REF, 4, columns, source));
    s.push_back(step(IREFS, 4, columns, source));
    s.push_back(step(extraSXinfo, 60, columns, source));
    for (Dyn_Array<int>* a : {&MLT, &ICOD, &IHKL}) s.push_back(step(*a, 4, columns, source));
    for (Dyn_Array<float>* a : {&FF, &FHASEN, &HALFL, &HALFG, &GAM, &GGI, &CCI, &ALFI, &BETI, &SL_I, &DL_I, &ASFA,
                                &BSFA, &FOBS, &SIGM, &CORR, &REFS, &TXV})
        s.push_back(step(*a, 4, columns, source));
    s.push_back(step(Y, 4, std::max(columns, 2), source));
    for (Dyn_Array<float>* a : {&VAR, &YC, &BK}) s.push_back(step(*a, 4, columns, source));
    for (Dyn_Array<int>* a : {&KR, &IWW}) s.push_back(step(*a, 4, columns, source));
    return s;
}

// Releasing memory cannot fail here, so the lines " => Error Deallocating Pattern Arrays"
// and " => Error Deallocating the temporal Pattern Arrays" have no occasion.
void change_columns(int columns, const Column_Map& source) {
    std::vector<Column_Step> all = steps(std::max(columns, 0), source);
    const auto drop_all = [&all] {
        for (Column_Step& s : all) s.drop();
    };
    bool saved = true;
    for (Column_Step& s : all) saved = s.save() && saved;
    if (!saved) {
        Write_Message(" => Error allocating Temporal Arrays");
        drop_all();
        return;
    }
    std::int64_t delta = 0;
    for (Column_Step& s : all) delta += s.bytes_after() - s.bytes_before();
    // The byte counter is 32-bit: a change that would carry it past INT32_MAX is refused
    // here, before any array is released, rather than letting the counter wrap to a wrong,
    // negative figure.
    if (Allocated_Memory_Bytes + delta > INT32_MAX) {
        Write_Message(" => Error Allocating the incremented Pattern Arrays");
        drop_all();
        return;
    }
    for (Column_Step& s : all) s.release();
    bool made = true;
    for (Column_Step& s : all) made = s.remake() && made;
    if (!made) {
        Write_Message(" => Error Allocating the incremented Pattern Arrays");
        // The arrays are put back from the temporaries, so that no pattern data is lost
        // and no array is left released or without its data.
        for (Column_Step& s : all) s.restore();
        drop_all();
        return;
    }
    for (Column_Step& s : all) s.fill();
    drop_all();
    Allocated_Memory_Bytes += static_cast<std::int32_t>(delta);
}

}  // namespace

void Decrease_Patterns(int n) {
    const int npatt = Run_Flags.NPATT;
    if (npatt <= 1) {
        Write_Message(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
        return;
    }
    // A number outside 1..NPATT names no pattern: going on would drop the data of the first
    // or the last pattern in its place.
    if (n < 1 || n > npatt) return;
    change_columns(npatt - 1, [n](int c) { return c < n - 1 ? c : c + 1; });
}

void Increase_Patterns() {
    const int npatt = Run_Flags.NPATT;
    if (npatt >= Pattern_Limit) {
        Write_Message(" => Error increasing the number of Patterns. You have the maximum possible!");
        return;
    }
    change_columns(npatt + 1, [npatt](int c) { return c < npatt ? c : -1; });
}

}  // namespace korvane
