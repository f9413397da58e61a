#pragma once
// Views of a matrix or a vector held elsewhere, with their own extents and element
// strides: a whole Matrix<T>, a block of one, every other row or column, a column of a
// matrix as a vector. Reads and writes go to the elements of the array viewed.

#include <cstddef>
#include <vector>

#include "math/matrix.h"

namespace odx {

template <class T>
struct Matrix_Section {
    T* base = nullptr;               // element (0, 0)
    int nrow = 0;
    int ncol = 0;
    std::ptrdiff_t row_stride = 0;   // elements from (i, j) to (i + 1, j)
    std::ptrdiff_t col_stride = 1;   // elements from (i, j) to (i, j + 1)

    int rows() const { return nrow; }
    int cols() const { return ncol; }
    T& operator()(int i, int j) const { return base[i * row_stride + j * col_stride]; }
};

template <class T>
struct Vector_Section {
    T* base = nullptr;
    int count = 0;
    std::ptrdiff_t stride = 1;

    int size() const { return count; }
    T& operator[](int i) const { return base[i * stride]; }
};

// The whole matrix.
template <class T>
Matrix_Section<T> Section_Of(Matrix<T>& m) {
    return {m.data.data(), m.nrow, m.ncol, m.ncol, 1};
}

// rows x cols elements from (row0, col0), taking every row_step-th row and col_step-th
// column (0-based; steps of 1 give a block).
template <class T>
Matrix_Section<T> Section_Of(Matrix<T>& m, int row0, int rows, int row_step, int col0, int cols, int col_step) {
    return {m.data.data() + static_cast<std::ptrdiff_t>(row0) * m.ncol + col0, rows, cols,
            static_cast<std::ptrdiff_t>(row_step) * m.ncol, col_step};
}

// The whole vector, or count elements from first taking every step-th.
template <class T>
Vector_Section<T> Section_Of(std::vector<T>& v) {
    return {v.data(), static_cast<int>(v.size()), 1};
}
template <class T>
Vector_Section<T> Section_Of(std::vector<T>& v, int first, int count, int step) {
    return {v.data() + first, count, step};
}

}  // namespace odx
