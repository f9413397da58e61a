#pragma once
// The engine's resizable work arrays: up to three extents, the first index running
// fastest (one column, all points of one pattern, is contiguous), 0-based: point i of
// pattern p (both counted from 1) is a(i-1, p-1). An array is either allocated
// (possibly with no elements) or not.
#include <cstddef>
#include <span>
#include <vector>

namespace korvane {

template <class T>
struct Dyn_Array {
    bool allocated = false;
    int n1 = 0, n2 = 1, n3 = 1;  // extents; n2 and n3 are 1 for lower ranks
    int rank = 1;
    std::vector<T> data;

    std::size_t size() const { return data.size(); }
    T& operator[](std::size_t i) { return data[i]; }
    const T& operator[](std::size_t i) const { return data[i]; }
    T& operator()(int i, int j) { return data[index(i, j)]; }
    const T& operator()(int i, int j) const { return data[index(i, j)]; }
    T& operator()(int i, int j, int k) { return data[index(i, j, k)]; }
    const T& operator()(int i, int j, int k) const { return data[index(i, j, k)]; }

    std::size_t index(int i, int j) const { return static_cast<std::size_t>(i) + static_cast<std::size_t>(n1) * j; }
    std::size_t index(int i, int j, int k) const {
        return static_cast<std::size_t>(i) + static_cast<std::size_t>(n1) * (j + static_cast<std::size_t>(n2) * k);
    }

    // Number of columns of the last extent (the pattern columns of the per-pattern arrays).
    int columns() const { return rank == 3 ? n3 : rank == 2 ? n2 : n1; }
    // Elements of one column of the last extent.
    std::size_t column_size() const {
        return rank == 3 ? static_cast<std::size_t>(n1) * n2 : rank == 2 ? static_cast<std::size_t>(n1) : 1;
    }
    std::span<T> column(int c) { return std::span<T>(data.data() + column_size() * c, column_size()); }
    std::span<const T> column(int c) const {
        return std::span<const T>(data.data() + column_size() * c, column_size());
    }

    void release() {
        allocated = false;
        n1 = 0;
        n2 = n3 = 1;
        std::vector<T>().swap(data);
    }
};

}  // namespace korvane
