#pragma once
// Fixed tables of numbers that a run uses only a corner of (the slots of 16 phases in
// 80 patterns, the basis functions of every representation slot): each lives in
// anonymous pages of its own, which the system hands out as zeros the first time they
// are touched. A reset gives the pages back instead of reading or writing them, so
// neither the first reset nor a later one costs a page that the run never touched.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

#include <sys/mman.h>

#include "state/dynamic_array.h"

namespace korvane {

// The table, zero. T is an aggregate of nested arrays of numbers whose default value
// is all zero bits; it lives to the end of the program. Use it to initialise a
// reference that keeps the table's access syntax:
//   inline Table& Name = Zero_Page_Table<Table>();
template <class T>
T& Zero_Page_Table() {
    static_assert(std::is_aggregate_v<T> && std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>,
                  "a table of plain numbers");
    static_assert(sizeof(T) >= Zero_Allocator<unsigned char>::Page_Block_Bytes, "a table of pages of its own");
    unsigned char* p = Zero_Allocator<unsigned char>().allocate(sizeof(T));
    // Sparse use: a huge page would put 2 MB in memory for one slot touched.
    madvise(p, sizeof(T), MADV_NOHUGEPAGE);
    return *std::launder(reinterpret_cast<T*>(p));
}

// The table of Zero_Page_Table back to zero.
template <class T>
void Reset_Zero_Page_Table(T& table) noexcept {
    auto* p = reinterpret_cast<unsigned char*>(&table);
    const std::size_t done = Zero_Allocator<unsigned char>::zero_pages(p, sizeof(T), sizeof(T));
    std::fill(p + done, p + sizeof(T), static_cast<unsigned char>(0));
}

}  // namespace korvane
