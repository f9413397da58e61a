#pragma once
// Index sorts (quicksort on an order vector, median-of-three, insertion for short
// runs; not stable), a stable counting sort by integer keys, an alphabetical sort
// of text fields, a descending sort of values carrying matrix columns, and the
// exchange family. Order and index vectors are 0-based.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "math/matrix.h"

namespace odx {

inline constexpr int Sort_Stack_Size = 50;
// Stacks of pending runs of the two index sorts, cleared at every call.
inline int Sort_Int_Stack[Sort_Stack_Size] = {};
inline int Sort_Real_Stack[Sort_Stack_Size] = {};

// order[0..n-1] becomes the permutation that puts values[0..n-1] in ascending order.
void SORT_Int(std::span<const int> values, int n, std::span<int> order);
void SORT_Real(std::span<const float> values, int n, std::span<int> order);
inline void SORT(std::span<const int> values, int n, std::span<int> order) { SORT_Int(values, n, order); }
inline void SORT(std::span<const float> values, int n, std::span<int> order) { SORT_Real(values, n, order); }

// sorted[0..n-1] = list[0..n-1] ordered by keys[list[j]], equal keys in listed order.
void Sort_By_Integer_Key(std::span<const int> keys, int n, std::span<const int> list, std::span<int> sorted);

// Text comparison with the shorter text taken as padded with blanks, by byte codes.
int Compare_Text_Fields(const std::string& a, const std::string& b);
void Alphabetic_Sort(std::vector<std::string>& list);
// One partition step around list[0]; marker is the 0-based start of the upper part.
void Partition_Strings(std::span<std::string> list, int& marker);

// values[0..n-1] descending; with option 1 the columns of vectors move along.
void Sort_Values_And_Columns(std::span<float> values, Matrix<float>& vectors, int n, int option);

// Exchange family.
inline void Exchange(double& a, double& b) { std::swap(a, b); }
inline void Exchange(int& a, int& b) { std::swap(a, b); }
inline void Exchange(float& a, float& b) { std::swap(a, b); }
inline void Exchange_Reals(float& a, float& b) { std::swap(a, b); }
template <class T>
void Exchange(Matrix<T>& a, Matrix<T>& b) {
    Matrix<T> t = a;
    a = b;
    b = t;
}
template <class T>
void Exchange(std::vector<T>& a, std::vector<T>& b) {
    std::vector<T> t = a;
    a = b;
    b = t;
}
// Masked members, for 4-byte values.
template <class T>
void Exchange(T& a, T& b, bool mask) {
    static_assert(sizeof(T) == 4);
    if (mask) std::swap(a, b);
}
template <class T>
void Exchange(std::vector<T>& a, std::vector<T>& b, const std::vector<bool>& mask) {
    static_assert(sizeof(T) == 4);
    // the longer vectors would be read past the end of the shorter ones
    const std::size_t n = std::min({mask.size(), a.size(), b.size()});
    for (std::size_t i = 0; i < n; ++i)
        if (mask[i]) std::swap(a[i], b[i]);
}
template <class T>
void Exchange(Matrix<T>& a, Matrix<T>& b, const Matrix<bool>& mask) {
    static_assert(sizeof(T) == 4);
    // the larger matrices would be read past the rows of the smaller ones
    const int r = std::min({mask.rows(), a.rows(), b.rows()});
    // the larger matrices would be read past the columns of the smaller ones
    const int c = std::min({mask.cols(), a.cols(), b.cols()});
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            if (mask(i, j)) std::swap(a(i, j), b(i, j));
}

}  // namespace odx
