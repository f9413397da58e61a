/*
 * Finds eigenvalues, and on request eigenvectors, of real symmetric and complex Hermitian
 * matrices. The matrix is first reduced to tridiagonal form, then QL iteration brings the
 * off-diagonal elements to zero, and the values are sorted in descending order with their vector
 * columns. The reduction must come first, as it leaves the diagonal, the off-diagonal and the
 * transformation in the layout that the iteration expects. A Hermitian matrix goes the same way as
 * a real matrix of twice the order. Failures are reported through the math error state.
 */
#include "math/eigen_symmetric.h"

#include <algorithm>
#include <cmath>

#include "math/math_state.h"

namespace odx {

namespace {
// An absolute limit, not scaled to the matrix: sums and rotation lengths at or below it count as
// zero whatever the size of the other elements.
constexpr float tiny = 1.0e-12f;

void ensure_length(std::vector<float>& v, int n) {
    if (static_cast<int>(v.size()) < n) v.resize(n, 0.0f);
}

// Householder reduction; with_q also accumulates the orthogonal transformation.
void tridiagonalize(Matrix<float>& am, int n, std::vector<float>& dv, std::vector<float>& ev, bool with_q) {
    if (n <= 0) return;
    ensure_length(dv, n);
    ensure_length(ev, n);
    // These accessors count from 1, so the loops below use 1-based indices on 0-based storage.
    auto a = [&am](int i, int j) -> float& { return am(i - 1, j - 1); };
    auto d = [&dv](int i) -> float& { return dv[i - 1]; };
    auto e = [&ev](int i) -> float& { return ev[i - 1]; };

    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        float h = 0.0f;
        if (l > 1) {
            float scale = 0.0f;
            for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
            // The row is already reduced; h stays 0, which later marks that no reflection was made
            // here.
            if (std::fabs(scale) <= tiny) {
                e(i) = a(i, l);
            } else {
                for (int k = 1; k <= l; ++k) {
                    a(i, k) /= scale;
                    h += a(i, k) * a(i, k);
                }
                float f = a(i, l);
                // g takes the sign opposite to f, so f - g below cannot cancel.
                float g = f < 0.0f ? std::sqrt(h) : -std::sqrt(h);
                e(i) = scale * g;
                // h is now half the squared length of the reflection vector kept in row i.
                h -= f * g;
                a(i, l) = f - g;
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    // The scaled vector is saved in column i, in the upper triangle, for building
                    // the transformation later. The reduction itself reads only the lower triangle
                    // and the diagonal.
                    if (with_q) a(j, i) = a(i, j) / h;
                    g = 0.0f;
                    for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
                    for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
                    // The elements of e below i are still free and serve as work space until their
                    // own row is reached.
                    e(j) = g / h;
                    f += e(j) * a(i, j);
                }
                const float hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = a(i, j);
                    g = e(j) - hh * f;
                    e(j) = g;
                    // Only the lower triangle is updated. e(k) for k <= j already has its
                    // corrected value, which this formula needs.
                    for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e(k) - g * a(i, k);
                }
            }
        } else {
            e(i) = a(i, l);
        }
        d(i) = h;
    }
    e(1) = 0.0f;
    if (!with_q) {
        for (int i = 1; i <= n; ++i) d(i) = a(i, i);
        return;
    }
    d(1) = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const int l = i - 1;
        // Here d(i) still holds h. Scaling made the absolute values of the row add up to 1, so a
        // row that was reflected has h of at least 1 / l, well above tiny.
        if (std::fabs(d(i)) > tiny) {
            for (int j = 1; j <= l; ++j) {
                float g = 0.0f;
                for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
                for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
            }
        }
        // The diagonal element must be saved before the row and column are set to those of a unit
        // matrix for the next step.
        d(i) = a(i, i);
        a(i, i) = 1.0f;
        for (int j = 1; j <= l; ++j) {
            a(j, i) = 0.0f;
            a(i, j) = 0.0f;
        }
    }
}

// QL iteration with implicit shifts; z (optional) is rotated along.
void ql_iteration(std::vector<float>& dv, std::vector<float>& ev, int n, Matrix<float>* zm, const char* message) {
    Reset_Math_Error();
    if (n <= 0) return;
    ensure_length(dv, n);
    ensure_length(ev, n);
    auto d = [&dv](int i) -> float& { return dv[i - 1]; };
    auto e = [&ev](int i) -> float& { return ev[i - 1]; };

    // The reduction leaves the off-diagonal in e(2) to e(n); the iteration wants it in e(1) to e(n
    // - 1).
    for (int i = 2; i <= n; ++i) e(i - 1) = e(i);
    e(n) = 0.0f;
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        while (true) {
            int m;
            for (m = l; m <= n - 1; ++m) {
                const float dd = std::fabs(d(m)) + std::fabs(d(m + 1));
                // e(m) counts as zero once adding it to its diagonal neighbours changes their sum
                // by no more than tiny. With dd = 1000 in float, e = 1.0e-5 already disappears.
                if (std::fabs((std::fabs(e(m)) + dd) - dd) <= tiny) break;
            }
            if (m == l) break;
            if (iter == 200) {
                // Only this value is given up; the loop goes on with the next l. Results are still
                // delivered, so the caller has to look at the error state.
                Set_Math_Error(message);
                break;
            }
            ++iter;
            // e(l) is not negligible here, or the search would have stopped at m == l. For d = 2,
            // 2 and e = 1, one sweep gives d = 1, 3 and e(1) = 0.
            float g = (d(l + 1) - d(l)) / (2.0f * e(l));
            float r = std::sqrt(g * g + 1.0f);
            g = d(m) - d(l) + e(l) / (g + (g < 0.0f ? -r : r));
            float s = 1.0f, c = 1.0f, p = 0.0f;
            bool restarted = false;
            for (int i = m - 1; i >= l; --i) {
                float f = s * e(i);
                const float b = c * e(i);
                r = std::sqrt(g * g + f * f);
                e(i + 1) = r;
                if (std::fabs(r) <= tiny) {
                    // The rotation has no length: the pending shift p is taken back, the matrix
                    // splits here, and the search for m starts again.
                    d(i + 1) -= p;
                    e(m) = 0.0f;
                    restarted = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d(i + 1) - p;
                r = (d(i) - g) * s + (c + c) * b;
                p = s * r;
                d(i + 1) = g + p;
                g = c * r - b;
                if (zm) {
                    Matrix<float>& z = *zm;
                    for (int k = 0; k < n; ++k) {
                        // Columns i - 1 and i counted from 0 are the pair i and i + 1 of the
                        // rotation.
                        f = z(k, i);
                        z(k, i) = s * z(k, i - 1) + c * f;
                        z(k, i - 1) = c * z(k, i - 1) - s * f;
                    }
                }
            }
            if (restarted) continue;
            d(l) -= p;
            e(l) = g;
            e(m) = 0.0f;
        }
    }
}

// Descending selection sort; the last of equal values is taken first.
template <class Swap>
void sort_descending(std::vector<float>& v, int n, Swap swap_columns) {
    for (int i = 0; i < n - 1; ++i) {
        float p = v[i];
        int k = i;
        for (int j = i + 1; j < n; ++j)
            if (v[j] >= p) {
                k = j;
                p = v[j];
            }
        // The callback runs only after a real exchange, so the vector columns stay matched with
        // their values.
        if (k != i) {
            v[k] = v[i];
            v[i] = p;
            swap_columns(i, k);
        }
    }
}

void swap_columns(Matrix<float>& m, int rows, int i, int k) {
    for (int r = 0; r < rows; ++r) std::swap(m(r, i), m(r, k));
}
}  // namespace

void Tridiagonalize1(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e) {
    tridiagonalize(a, n, d, e, false);
}

void Tridiagonalize2(Matrix<float>& a, int n, std::vector<float>& d, std::vector<float>& e) {
    tridiagonalize(a, n, d, e, true);
}

void TQLI1(std::vector<float>& d, std::vector<float>& e, int n) {
    ql_iteration(d, e, n, nullptr, " Too many iterations in TQLI1");
}

// z must hold the transformation from Tridiagonalize2 on entry; its columns become the
// eigenvectors.
void TQLI2(std::vector<float>& d, std::vector<float>& e, int n, Matrix<float>& z) {
    ql_iteration(d, e, n, &z, " Too many iterations in TQLI2");
}

void Diagonalize_SYMM(const Matrix<float>& A, int n, std::vector<float>& E_val, Matrix<float>* E_vect) {
    // Cleared before the size check, so a rejected matrix leaves zeros. Elements beyond n stay
    // zero too.
    std::fill(E_val.begin(), E_val.end(), 0.0f);
    Reset_Math_Error();
    if (A.rows() < n || A.cols() < n) {
        Set_Math_Error(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
        return;
    }
    if (n <= 0) return;
    ensure_length(E_val, n);
    // The work is done in a copy because the reduction overwrites its matrix; A is left unchanged.
    Matrix<float> w(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) w(i, j) = A(i, j);
    std::vector<float> e(n, 0.0f);
    if (E_vect) {
        Tridiagonalize2(w, n, E_val, e);
        TQLI2(E_val, e, n, w);
        sort_descending(E_val, n, [&](int i, int k) { swap_columns(w, n, i, k); });
        // The matrix only grows. If it is already large enough, elements outside the n by n block
        // keep their old values.
        if (E_vect->rows() < n || E_vect->cols() < n)
            *E_vect = Matrix<float>(std::max(n, E_vect->rows()), std::max(n, E_vect->cols()), 0.0f);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) (*E_vect)(i, j) = w(i, j);
    } else {
        Tridiagonalize1(w, n, E_val, e);
        TQLI1(E_val, e, n);
        sort_descending(E_val, n, [](int, int) {});
    }
}

void Diagonalize_HERM(const Matrix<std::complex<float>>& A, int n, std::vector<float>& E_val,
                      Matrix<std::complex<float>>* E_vect) {
    std::fill(E_val.begin(), E_val.end(), 0.0f);
    Reset_Math_Error();
    if (A.rows() < n || A.cols() < n) {
        Set_Math_Error(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
        return;
    }
    if (n <= 0) return;
    ensure_length(E_val, n);
    const int n2 = 2 * n;
    // The real matrix of order 2n has each eigenvalue of A twice.
    Matrix<float> b = real_form_of_complex(A, n);
    std::vector<float> dd(n2, 0.0f), ee(n2, 0.0f);
    if (E_vect) {
        Tridiagonalize2(b, n2, dd, ee);
        TQLI2(dd, ee, n2, b);
        sort_descending(dd, n2, [&](int i, int k) { swap_columns(b, n2, i, k); });
        if (E_vect->rows() < n || E_vect->cols() < n)
            *E_vect = Matrix<std::complex<float>>(std::max(n, E_vect->rows()), std::max(n, E_vect->cols()));
        // Takes every second column: its upper n rows are the real parts and its lower n rows the
        // imaginary parts.
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i) (*E_vect)(i, k) = {b(i, 2 * k), b(n + i, 2 * k)};
    } else {
        Tridiagonalize1(b, n2, dd, ee);
        TQLI1(dd, ee, n2);
        sort_descending(dd, n2, [](int, int) {});
    }
    // Sorting puts the equal pairs side by side, so 5, 5, 2, 2 gives 5, 2, with the same index 2k
    // as the vectors.
    for (int k = 0; k < n; ++k) E_val[k] = dd[2 * k];
}

}  // namespace odx
