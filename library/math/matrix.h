#pragma once
// Small dense row-major matrix of the library: element (i, j) is m(i, j), 0-based.

#include <complex>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <type_traits>
#include <vector>

namespace odx {

template <class T>
struct Matrix {
    int nrow = 0;
    int ncol = 0;
    // Logical matrices (masks) avoid the packed vector<bool>, whose elements have no address.
    using container = std::conditional_t<std::is_same_v<T, bool>, std::deque<bool>, std::vector<T>>;
    container data;

    Matrix() = default;
    Matrix(int rows, int cols, T value = T{})
        : nrow(rows > 0 ? rows : 0), ncol(cols > 0 ? cols : 0),
          data(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol), value) {}
    // Rows given as nested lists; short rows are padded with zeros.
    Matrix(std::initializer_list<std::initializer_list<T>> rows_list) {
        nrow = static_cast<int>(rows_list.size());
        for (const auto& r : rows_list)
            if (static_cast<int>(r.size()) > ncol) ncol = static_cast<int>(r.size());
        data.assign(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol), T{});
        int i = 0;
        for (const auto& r : rows_list) {
            int j = 0;
            for (const T& v : r) (*this)(i, j++) = v;
            ++i;
        }
    }

    int rows() const { return nrow; }
    int cols() const { return ncol; }
    bool empty() const { return nrow == 0 || ncol == 0; }

    T& operator()(int i, int j) { return data[static_cast<std::size_t>(i) * ncol + j]; }
    const T& operator()(int i, int j) const { return data[static_cast<std::size_t>(i) * ncol + j]; }
    T* row(int i) { return data.data() + static_cast<std::size_t>(i) * ncol; }
    const T* row(int i) const { return data.data() + static_cast<std::size_t>(i) * ncol; }

    friend bool operator==(const Matrix& a, const Matrix& b) {
        return a.nrow == b.nrow && a.ncol == b.ncol && a.data == b.data;
    }
};

// The real 2n x 2n form [[Re, -Im], [Im, Re]] of the leading n x n block of a complex
// matrix: its eigenvalues are those of the block, each twice, and its determinant is
// |det|^2.
template <class T>
Matrix<T> real_form_of_complex(const Matrix<std::complex<T>>& a, int n) {
    Matrix<T> w(2 * n, 2 * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const T re = a(i, j).real(), im = a(i, j).imag();
            w(i, j) = re;
            w(i, j + n) = -im;
            w(i + n, j) = im;
            w(i + n, j + n) = re;
        }
    return w;
}

}  // namespace odx
