/*
 * Decides linear dependence by counting singular values. The vector under test is appended to the
 * matrix as one more row or column of a zero-padded square work matrix, and it is independent when
 * the rank equals the number of vectors entered. The flag starts as true and is cleared solely by
 * that comparison, so early returns and failed decompositions report dependence. Complex input
 * follows the same path after being rewritten in real numbers.
 */
#include "math/linear_dependence.h"

#include <algorithm>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "math/singular_value_decomposition.h"

namespace odx {

namespace {
constexpr double dependence_tol = 1.0e-6;

// The singular values alone: the rank needs neither factor of the decomposition.
template <class T, class Svd>
void rank_of(const Matrix<T>& A, T tol, int& rank, Svd svd) {
    Matrix<T> work = A;
    const int n = work.cols();
    std::vector<T> w(n, T(0));
    svd(work, w);
    rank = 0;
    if (Math_Error_Flag || n < 1) return;
    for (T s : w)
        if (s > tol) ++rank;
}

int count_rank(const Matrix<double>& W) {
    int rank = 0;
    Matrix_Rank_dp(W, dependence_tol, rank);
    return rank;
}

// Checks common to the three members; returns false when the test is over.
bool check_dimensions(const char* name, int na, int length_a, int nb, int mb, int rows_b, int cols_b,
                      bool& dependent) {
    Reset_Math_Error();
    dependent = true;
    // A negative count of rows or columns would place the vector outside the work matrix.
    if (nb < 0 || mb < 0 || nb > std::max(rows_b, 0) || mb > std::max(cols_b, 0) || na > std::max(length_a, 0)) {
        Set_Math_Error(std::string(" ") + name + ": Error in dimension of input matrix or vector");
        return false;
    }
    if (na != mb && na != nb) {
        Set_Math_Error(std::string(" ") + name + ": input dimension of vector incompatible with matrix");
        return false;
    }
    return true;
}

// Real members: W = b padded with a as an extra row or column.
template <class T>
void dependent_real(const char* name, std::span<const T> a, int na, const Matrix<T>& b, int nb, int mb,
                    bool& dependent) {
    // Sized before the dimensions are checked, hence the clamp at 0. The extra row and column make
    // room for a in either test, and unused zeros add only zero singular values, which do not
    // count.
    const int N = std::max(std::max(nb, mb), 0) + 1;
    Matrix<double> W(N, N, 0.0);
    if (!check_dimensions(name, na, static_cast<int>(a.size()), nb, mb, b.rows(), b.cols(), dependent)) return;
    // Passing through float limits integers to single precision: magnitudes above 2^24 may be
    // rounded.
    auto widen = [](T x) { return static_cast<double>(static_cast<float>(x)); };
    int full_rank;
    if (na == mb) {
        // nb + 1 vectors in fewer than nb + 1 dimensions are always dependent, so no decomposition
        // is needed. A square b with na = nb = mb takes this branch and ends here.
        if (mb < nb + 1) return;
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < mb; ++j) W(i, j) = widen(b(i, j));
        for (int j = 0; j < mb; ++j) W(nb, j) = widen(a[j]);
        full_rank = nb + 1;
    } else {
        if (nb < mb + 1) return;
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < mb; ++j) W(i, j) = widen(b(i, j));
        for (int i = 0; i < nb; ++i) W(i, mb) = widen(a[i]);
        full_rank = mb + 1;
    }
    // Independence requires the vectors of b to be independent among themselves too. With b =
    // (1,0,0), a = (0,1,0) gives rank 2 and is independent, while a = (2,0,0) gives rank 1 and
    // leaves dependent true.
    if (count_rank(W) == full_rank) dependent = false;
}
}  // namespace

void Matrix_Rank_dp(const Matrix<double>& A, double tol, int& rank) { rank_of(A, tol, rank, Singular_Values_dp); }
void Matrix_Rank_sp(const Matrix<float>& A, float tol, int& rank) { rank_of(A, tol, rank, Singular_Values_sp); }

void Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb, bool& dependent) {
    dependent_real("Linear_DependentI", a, na, b, nb, mb, dependent);
}

void Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb, bool& dependent) {
    dependent_real("Linear_DependentR", a, na, b, nb, mb, dependent);
}

void Linear_DependentC(std::span<const std::complex<float>> a, int na, const Matrix<std::complex<float>>& b, int nb,
                       int mb, bool& dependent) {
    // Each complex vector enters as two real ones, its real image and that of i times it,
    // so the real rank is twice the complex rank.
    const int N = 2 * std::max(std::max(nb, mb), 0) + 2;
    Matrix<double> W(N, N, 0.0);
    if (!check_dimensions("Linear_DependentC", na, static_cast<int>(a.size()), nb, mb, b.rows(), b.cols(), dependent))
        return;
    auto re = [](std::complex<float> z) { return static_cast<double>(z.real()); };
    auto im = [](std::complex<float> z) { return static_cast<double>(z.imag()); };
    int full_rank;
    if (na == mb) {
        // Equivalent to nb + 1 > mb: more complex vectors than complex dimensions.
        if (2 * nb + 1 >= 2 * mb) return;
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < mb; ++j) {
                W(i, j) = re(b(i, j));
                W(i, j + mb) = im(b(i, j));
                // Row x + iy is stored as (x, y), and i times it as (-y, x), which is this second
                // row. For b = (1,0) and a = (i,0) the four rows have rank 2 instead of 4, so a is
                // found dependent although no real multiple of b equals it.
                W(i + nb, j) = -im(b(i, j));
                W(i + nb, j + mb) = re(b(i, j));
            }
        for (int j = 0; j < mb; ++j) {
            W(2 * nb, j) = re(a[j]);
            W(2 * nb, j + mb) = im(a[j]);
            W(2 * nb + 1, j) = -im(a[j]);
            W(2 * nb + 1, j + mb) = re(a[j]);
        }
        full_rank = 2 * nb + 2;
    } else {
        if (2 * mb + 1 >= 2 * nb) return;
        // The same embedding transposed: real parts lie above imaginary ones, and the column for i
        // times the vector lies mb columns further right.
        for (int i = 0; i < nb; ++i)
            for (int j = 0; j < mb; ++j) {
                W(i, j) = re(b(i, j));
                W(i + nb, j) = im(b(i, j));
                W(i, j + mb) = -im(b(i, j));
                W(i + nb, j + mb) = re(b(i, j));
            }
        for (int i = 0; i < nb; ++i) {
            W(i, 2 * mb) = re(a[i]);
            W(i + nb, 2 * mb) = im(a[i]);
            W(i, 2 * mb + 1) = -im(a[i]);
            W(i + nb, 2 * mb + 1) = re(a[i]);
        }
        full_rank = 2 * mb + 2;
    }
    if (count_rank(W) == full_rank) dependent = false;
}

}  // namespace odx
