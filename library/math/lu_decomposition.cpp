/*
 * Factors real matrices as LU with row pivoting and derives linear solutions, inverses and
 * determinants from the factors; a separate Gauss-Jordan routine inverts in place with full
 * pivoting. Factors and the row exchange list must come from the same LU_Decomposition call before
 * LU_Back_Substitution can use them. Matrices whose rows or pivots fall to 1.0e-7 or below in
 * magnitude count as singular, and callers must look at that flag before using the factors.
 */
#include "math/lu_decomposition.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace odx {

namespace {
constexpr float tiny_scale = 1.0e-7f;

// d * (product of the signs) * exp(sum of log |u(i,i)|), in single precision.
float determinant_from_factors(const Matrix<float>& w, float d) {
    float sign = d;
    float logsum = 0.0f;
    for (int i = 0; i < w.rows(); ++i) {
        const float u = w(i, i);
        if (u < 0.0f) sign = -sign;
        logsum += std::log(std::fabs(u));
    }
    return sign * std::exp(logsum);
}
}  // namespace

namespace {
// Determinant of a square working matrix, factored in place; 0 when singular.
float determinant_by_factoring(Matrix<float>& w) {
    float d;
    bool singular;
    LU_Decomposition(w, d, singular);
    return singular ? 0.0f : determinant_from_factors(w, d);
}
}  // namespace

// Overwrites a with both factors: U on and above the diagonal, the multipliers of L below it, and
// L's unit diagonal implied. d is +1 or -1 for an even or odd number of row exchanges.
void LU_Decomposition(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx) {
    const int n = a.rows();
    const int nc = a.cols();
    singular = false;
    d = 1.0f;
    if (indx) {
        // a shorter indx would be written past its end
        if (static_cast<int>(indx->size()) < n) indx->resize(n);
        for (int i = 0; i < n; ++i) (*indx)[i] = i;
    }
    std::vector<float> vv(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        float big = 0.0f;
        for (int j = 0; j < nc; ++j) big = std::max(big, std::fabs(a(i, j)));
        vv[i] = big;
    }
    // A matrix with fewer columns than rows has no LU factors.
    if (nc < n) {
        singular = true;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // A nearly zero row stops the work before anything is factored, so a is unchanged here; it
        // also keeps the reciprocals below from dividing by zero.
        if (std::fabs(vv[i]) <= tiny_scale) {
            singular = true;
            return;
        }
    }
    for (int i = 0; i < n; ++i) vv[i] = 1.0f / vv[i];

    for (int j = 0; j < n; ++j) {
        int imax = j;
        float big = -1.0f;
        for (int i = j; i < n; ++i) {
            // Pivots are compared relative to the largest entry of their row. Between rows (1,
            // 1000) and (1, 1) the scaled values are 0.001 and 1, so the second is chosen.
            const float t = vv[i] * std::fabs(a(i, j));
            if (t > big) {
                big = t;
                imax = i;
            }
        }
        if (imax != j) {
            // The whole row moves, including multipliers already stored, so that L matches the
            // exchange list.
            for (int k = 0; k < nc; ++k) std::swap(a(imax, k), a(j, k));
            d = -d;
            // Row j's scale follows it to imax; the chosen row's own scale is no longer needed.
            vv[imax] = vv[j];
        }
        // Records the exchange partner at step j, not a finished permutation, so the entries must
        // be applied in order.
        if (indx) (*indx)[j] = imax;
        // A tiny pivot is replaced so that the division below stays finite, and the factorisation
        // runs on; the singular flag marks that the factors no longer represent a.
        if (std::fabs(a(j, j)) <= tiny_scale) {
            a(j, j) = tiny_scale;
            singular = true;
        }
        const float pivot = a(j, j);
        for (int i = j + 1; i < n; ++i) a(i, j) /= pivot;
        for (int i = j + 1; i < n; ++i) {
            const float f = a(i, j);
            float* ri = a.row(i);
            const float* rj = a.row(j);
            for (int k = j + 1; k < n; ++k) ri[k] -= f * rj[k];
        }
    }
}

// Solves in place: b enters as the right-hand side and leaves as the solution. Forward
// substitution applies the row exchanges as it goes; the backward pass then divides by U's
// diagonal, which must be non-zero.
void LU_Back_Substitution(const Matrix<float>& a, const std::vector<int>& indx, std::vector<float>& b) {
    const int n = a.rows();
    if (n <= 0) return;
    int ii = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = indx[i];
        float sum = b[ip];
        b[ip] = b[i];
        // ii marks the first non-zero entry, and leading zeros skip the inner loop. That saves
        // work on the unit columns passed by Inverse_By_LU.
        if (ii >= 0) {
            for (int j = ii; j < i; ++j) sum -= a(i, j) * b[j];
        } else if (sum != 0.0f) {
            ii = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= a(i, j) * b[j];
        b[i] = sum / a(i, i);
    }
}

void Inverse_By_LU(const Matrix<float>& a, Matrix<float>& b, bool& singular, std::vector<int>* perm) {
    const int n = a.rows();
    Matrix<float> w(n, n);
    // The last read of a, so b may be the same matrix.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n && j < a.cols(); ++j) w(i, j) = a(i, j);
    float d;
    std::vector<int> indx(n);
    LU_Decomposition(w, d, singular, &indx);
    if (perm) *perm = indx;
    if (singular) {
        // On a singular result b receives the working matrix, not an inverse.
        b = w;
        return;
    }
    const float det = determinant_from_factors(w, d);
    if (std::fabs(det) <= 1.0e-36f) {
        singular = true;
        b = w;
        return;
    }
    b = Matrix<float>(n, n, 0.0f);
    std::vector<float> col(n);
    // Solving for the k-th unit vector yields column k of the inverse.
    for (int k = 0; k < n; ++k) {
        std::fill(col.begin(), col.end(), 0.0f);
        col[k] = 1.0f;
        LU_Back_Substitution(w, indx, col);
        for (int i = 0; i < n; ++i) b(i, k) = col[i];
    }
}

void Determinant_By_LU(const Matrix<float>& a, int n, float& det) {
    if (n < 1) {
        det = 1.0f;
        return;
    }
    Matrix<float> w(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) w(i, j) = a(i, j);
    det = determinant_by_factoring(w);
}

void Determinant_By_LU_C(const Matrix<std::complex<float>>& a, int n, float& det) {
    if (n < 1) {
        det = 1.0f;
        return;
    }
    Matrix<float> w = real_form_of_complex(a, n);
    det = determinant_by_factoring(w);
}

// Inverts the leading n by n block in place, taking the largest remaining element as pivot at each
// step. There is no singular flag, so a must be invertible: a zero pivot would be divided by
// below.
void Inverse_By_Gauss_Jordan(Matrix<float>& a, int n) {
    if (n < 1) return;
    std::vector<int> rp(n), cp(n);
    for (int k = 0; k < n; ++k) {
        float big = 0.0f;
        rp[k] = k;
        cp[k] = k;
        for (int i = k; i < n; ++i)
            for (int j = k; j < n; ++j)
                if (std::fabs(a(i, j)) >= std::fabs(big)) {
                    big = a(i, j);
                    rp[k] = i;
                    cp[k] = j;
                }
        if (rp[k] > k)
            for (int c = 0; c < n; ++c) {
                // One of the two rows changes sign during the exchange, and the unwinding at the
                // end compensates for it.
                const float h = -a(k, c);
                a(k, c) = a(rp[k], c);
                a(rp[k], c) = h;
            }
        if (cp[k] > k)
            for (int r = 0; r < n; ++r) {
                const float h = -a(r, k);
                a(r, k) = a(r, cp[k]);
                a(r, cp[k]) = h;
            }
        for (int r = 0; r < n; ++r)
            if (r != k) a(r, k) = -a(r, k) / big;
        // Column k already holds the negated multipliers, and row k must still be undivided here,
        // so its scaling comes afterwards.
        for (int r = 0; r < n; ++r) {
            if (r == k) continue;
            for (int c = 0; c < n; ++c)
                if (c != k) a(r, c) = a(r, k) * a(k, c) + a(r, c);
        }
        for (int c = 0; c < n; ++c)
            if (c != k) a(k, c) = a(k, c) / big;
        a(k, k) = 1.0f / big;
    }
    // Exchanges are undone in reverse order, with roles switched: a row exchange in the matrix
    // becomes a column exchange in its inverse. For [[0,2],[4,0]] the loop above ends with
    // [[0.25,0],[0,-0.5]], and undoing the one row exchange gives [[0,0.25],[0.5,0]].
    for (int k = n - 1; k >= 0; --k) {
        if (rp[k] > k)
            for (int r = 0; r < n; ++r) {
                const float h = a(r, k);
                a(r, k) = -a(r, rp[k]);
                a(r, rp[k]) = h;
            }
        if (cp[k] > k)
            for (int c = 0; c < n; ++c) {
                const float h = a(k, c);
                a(k, c) = -a(cp[k], c);
                a(cp[k], c) = h;
            }
    }
}

}  // namespace odx
