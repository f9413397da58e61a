/*
 * Computes the decomposition in three stages on one shared work object. Householder reflections
 * reduce the matrix to a diagonal w and a superdiagonal e, leaving the reflection vectors in the
 * matrix itself; these are then multiplied out, first into v and afterwards over the matrix;
 * finally shifted QR sweeps drive e to zero while the same rotations are applied to both factors.
 * The templates serve float and double alike, and the public functions only choose the type, the
 * reported name and whether vectors are wanted. Size mismatches and non-convergence are reported
 * through the math error state.
 */
#include "math/singular_value_decomposition.h"

#include <cmath>
#include <limits>
#include <string>

#include "math/math_state.h"

namespace odx {

namespace {

// Divides the smaller magnitude by the larger, so only a ratio of at most 1 is squared: for 3 and
// 4, r = 0.75 and 4 * 1.25 = 5. The test on q prevents 0 / 0.
template <class T>
T hypotenuse(T a, T b) {
    const T p = std::fabs(a), q = std::fabs(b);
    if (p > q) {
        const T r = q / p;
        return p * std::sqrt(T(1) + r * r);
    }
    if (q < std::numeric_limits<T>::min()) return T(0);
    const T r = p / q;
    return q * std::sqrt(T(1) + r * r);
}

// |p| with the sign of q (negative zero counts as not below zero).
template <class T>
T signed_of(T p, T q) {
    return q >= T(0) ? std::fabs(p) : -std::fabs(p);
}

// True when t is too small to change norm in working precision. For double and norm 1, 1e-17 is
// negligible and 1e-15 is not; for norm 0 only zero is.
template <class T>
bool negligible(T t, T norm) {
    const T s = std::fabs(t) + norm;
    return s == norm;
}

// The matrices of a decomposition a = u w v^T in the making (u takes the place of a), read
// and written in place through their strides, with
// the superdiagonal e of the bidiagonal form and two work rows; indices from 1. Without
// vectors only w is made: the rotations of the diagonalisation change w and e alike with
// or without u and v, so the values are the same to the last bit.
template <class T>
struct Svd_Work {
    Matrix_Section<T> am;
    Vector_Section<T> wv;
    Matrix_Section<T> vm;
    bool vectors = true;
    int m = 0, n = 0;
    T tiny = std::numeric_limits<T>::min();
    // ev, tn and tm are sized from n and m, and members are initialised in declaration order, so m
    // and n must stay declared above them. The work rows have one spare slot for indexing from 1.
    std::vector<T> ev, tn, tm;

    Svd_Work(const Matrix_Section<T>& a_, const Vector_Section<T>& w_, const Matrix_Section<T>& v_, bool vectors_)
        : am(a_), wv(w_), vm(v_), vectors(vectors_), m(a_.rows()), n(a_.cols()), ev(n, T(0)), tn(n + 1, T(0)),
          tm(m + 1, T(0)) {}
    T& a(int i, int j) { return am(i - 1, j - 1); }
    T& v(int i, int j) { return vm(i - 1, j - 1); }
    T& w(int i) { return wv[i - 1]; }
    T& e(int i) { return ev[i - 1]; }

    T bidiagonalise();
    void accumulate_right();
    void accumulate_left();
    bool diagonalise(T anorm, const char* name);
};

// Householder reduction to bidiagonal form; the norm of the bidiagonal matrix.
template <class T>
T Svd_Work<T>::bidiagonalise() {
    // Step i reflects column i to clear it below the diagonal, then row i to clear it right of the
    // superdiagonal. The row's g and scale survive into the next step, which stores them as e(i);
    // both start at 0, hence e(1) = 0.
    T g = 0, scale = 0;
    int l = 0;
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        e(i) = scale * g;
        g = 0;
        scale = 0;
        if (i <= m) {
            for (int r = i; r <= m; ++r) scale += std::fabs(a(r, i));
            // Scaling before squaring avoids overflow and underflow. A column (3, 4) has scale 7,
            // s = 25/49 and g = -5/7, so w(i) = -5: the column's length, with a sign that
            // diagonalise removes at the end.
            if (std::fabs(scale) > tiny) {
                T s = 0;
                for (int r = i; r <= m; ++r) {
                    a(r, i) /= scale;
                    s += a(r, i) * a(r, i);
                }
                const T f = a(i, i);
                // Taking g opposite in sign to f makes f - g add magnitudes instead of cancelling,
                // and makes h strictly negative for the division below.
                g = -signed_of(std::sqrt(s), f);
                const T h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j <= n; ++j) {
                    T sum = 0;
                    for (int r = i; r <= m; ++r) sum += a(r, i) * a(r, j);
                    tn[j] = sum / h;
                }
                for (int r = i; r <= m; ++r) {
                    const T air = a(r, i);
                    for (int j = l; j <= n; ++j) a(r, j) += air * tn[j];
                }
                for (int r = i; r <= m; ++r) a(r, i) *= scale;
            }
        }
        w(i) = scale * g;
        g = 0;
        scale = 0;
        if (i <= m && i != n) {
            for (int j = l; j <= n; ++j) scale += std::fabs(a(i, j));
            if (std::fabs(scale) > tiny) {
                T s = 0;
                for (int j = l; j <= n; ++j) {
                    a(i, j) /= scale;
                    s += a(i, j) * a(i, j);
                }
                const T f = a(i, l);
                g = -signed_of(std::sqrt(s), f);
                const T h = f * g - s;
                a(i, l) = f - g;
                // The entries of e from l on serve as scratch here; the following steps overwrite
                // them with the real superdiagonal.
                for (int j = l; j <= n; ++j) e(j) = a(i, j) / h;
                for (int r = l; r <= m; ++r) {
                    T sum = 0;
                    for (int j = l; j <= n; ++j) sum += a(r, j) * a(i, j);
                    tm[r] = sum;
                }
                for (int r = l; r <= m; ++r) {
                    const T tr = tm[r];
                    for (int j = l; j <= n; ++j) a(r, j) += tr * e(j);
                }
                for (int j = l; j <= n; ++j) a(i, j) *= scale;
            }
        }
    }
    // Column i of the bidiagonal form holds just w(i) and e(i), so this is its largest column sum,
    // the yardstick for negligible.
    T anorm = 0;
    for (int i = 1; i <= n; ++i) {
        const T t = std::fabs(w(i)) + std::fabs(e(i));
        if (t > anorm) anorm = t;
    }
    return anorm;
}

// Right-hand transformations.
template <class T>
void Svd_Work<T>::accumulate_right() {
    // Works backwards so that each reflection touches only the trailing block of v built so far. g
    // and l still describe column i + 1 when column i is formed, so they are updated last.
    int l = n + 1;
    T g = 0;
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (std::fabs(g) > tiny) {
                // Dividing twice avoids forming the product a(i, l) * g, which could underflow.
                for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int k = l; k <= n; ++k) {
                    T sum = 0;
                    for (int j = l; j <= n; ++j) sum += a(i, j) * v(j, k);
                    tn[k] = sum;
                }
                for (int j = l; j <= n; ++j) {
                    const T vji = v(j, i);
                    for (int k = l; k <= n; ++k) v(j, k) += vji * tn[k];
                }
            }
            for (int j = l; j <= n; ++j) {
                v(i, j) = 0;
                v(j, i) = 0;
            }
        }
        v(i, i) = 1;
        g = e(i);
        l = i;
    }
}

// Left-hand transformations.
template <class T>
void Svd_Work<T>::accumulate_left() {
    // Columns past min(m, n) had no column reflection; when m < n they end up as zeros in a.
    for (int i = std::min(m, n); i >= 1; --i) {
        const int l = i + 1;
        T g = w(i);
        for (int j = l; j <= n; ++j) a(i, j) = 0;
        if (std::fabs(g) > tiny) {
            g = T(1) / g;
            for (int j = l; j <= n; ++j) {
                T sum = 0;
                for (int r = l; r <= m; ++r) sum += a(r, i) * a(r, j);
                tn[j] = (sum / a(i, i)) * g;
            }
            for (int r = i; r <= m; ++r) {
                const T ari = a(r, i);
                for (int j = l; j <= n; ++j) a(r, j) += ari * tn[j];
            }
            for (int r = i; r <= m; ++r) a(r, i) *= g;
        } else {
            // Without a reflection the column becomes a unit vector once 1 is added below.
            for (int r = i; r <= m; ++r) a(r, i) = 0;
        }
        a(i, i) += T(1);
    }
}

// Diagonalisation of the bidiagonal form; false when it does not converge.
template <class T>
bool Svd_Work<T>::diagonalise(T anorm, const char* name) {
    // Settles w(k) from the last to the first. Each pass scans upwards from k for the start l of
    // the block still coupled to k: a negligible e(l) splits the matrix there, and a negligible
    // w(l - 1) needs e(l) rotated away first.
    int l = 0;
    T g = 0;
    for (int k = n; k >= 1; --k) {
        for (int pass = 1;; ++pass) {
            bool cancel = false;
            for (l = k; l >= 1; --l) {
                if (negligible(e(l), anorm)) break;
                if (l > 1 && negligible(w(l - 1), anorm)) {
                    cancel = true;
                    break;
                }
            }
            if (l < 1) l = 1;  // e(1) is zero: not reached
            if (cancel) {
                // With c = 0 and s = 1 the first turn takes all of e(l) into f and zeroes it;
                // further rotations against column nm push the remainder along the block until it
                // is negligible.
                T c = 0, s = 1;
                const int nm = l - 1;
                for (int i = l; i <= k; ++i) {
                    const T f = s * e(i);
                    e(i) = c * e(i);
                    if (negligible(f, anorm)) break;
                    g = w(i);
                    T h = hypotenuse(f, g);
                    w(i) = h;
                    h = T(1) / h;
                    c = g * h;
                    s = -f * h;
                    if (vectors) {
                        for (int r = 1; r <= m; ++r) {
                            const T y = a(r, nm), z = a(r, i);
                            a(r, nm) = y * c + z * s;
                            a(r, i) = z * c - y * s;
                        }
                    }
                }
            }
            T z = w(k);
            // e(k) no longer couples w(k) to the rest, so it is final. Negating column k of v
            // along with w(k) keeps the product u w v^T unchanged.
            if (l == k) {
                if (z < T(0)) {
                    w(k) = -z;
                    if (vectors)
                        for (int j = 1; j <= n; ++j) v(j, k) = -v(j, k);
                }
                break;
            }
            if (pass == 500) {
                Set_Math_Error(std::string(" => ") + name + ": convergence not reached ! ");
                return false;
            }
            // The shift comes from the lower end of the block. The scan has already found e(k),
            // w(k - 1) and w(l) not negligible, and these are the divisors h, y and x.
            T x = w(l);
            T y = w(k - 1);
            g = e(k - 1);
            T h = e(k);
            T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
            g = hypotenuse(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + signed_of(g, f))) - h)) / x;
            T c = 1, s = 1;
            // One QR sweep down the block. The first rotation of each turn acts on columns of v
            // and leaves an element below the diagonal; the second acts on columns of a, removes
            // it and passes a new one to the next turn.
            for (int j = l; j <= k - 1; ++j) {
                const int i = j + 1;
                g = e(i);
                y = w(i);
                h = s * g;
                g = c * g;
                z = hypotenuse(f, h);
                e(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y = y * c;
                if (vectors) {
                    for (int r = 1; r <= n; ++r) {
                        const T xv = v(r, j), zv = v(r, i);
                        v(r, j) = xv * c + zv * s;
                        v(r, i) = zv * c - xv * s;
                    }
                }
                z = hypotenuse(f, h);
                w(j) = z;
                // For a vanishing z the c and s of the preceding rotation are kept, since dividing
                // by z would fail.
                if (std::fabs(z) > tiny) {
                    z = T(1) / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                if (vectors) {
                    for (int r = 1; r <= m; ++r) {
                        const T ya = a(r, j), za = a(r, i);
                        a(r, j) = ya * c + za * s;
                        a(r, i) = za * c - ya * s;
                    }
                }
            }
            // The first turn wrote z into e(l), but nothing couples the block to its left, so it
            // is reset. f and x hold the sweep's last superdiagonal and diagonal values.
            e(l) = 0;
            e(k) = f;
            w(k) = x;
        }
    }
    return true;
}

// Checks shapes before touching any data. Without vectors vm is not examined, so an empty section
// may be passed.
template <class T>
void svd(const Matrix_Section<T>& am, const Vector_Section<T>& wv, const Matrix_Section<T>& vm, const char* name,
         bool vectors = true) {
    Reset_Math_Error();
    const int n = am.cols();
    if (wv.size() != n || (vectors && (vm.rows() != n || vm.cols() != n))) {
        Set_Math_Error(std::string(" => Physical dimensions of arguments in ") + name + " are not compatible ");
        return;
    }
    if (n == 0) return;
    Svd_Work<T> work(am, wv, vm, vectors);
    const T anorm = work.bidiagonalise();
    if (vectors) {
        // The order matters: accumulate_left zeroes the part of a right of the diagonal, where
        // accumulate_right reads its reflection vectors.
        work.accumulate_right();
        work.accumulate_left();
    }
    work.diagonalise(anorm, name);
}

// Element (i, j) is x[i] * y[j]: {1, 2} and {3, 4, 5} give a 2 x 3 matrix whose second row is 6,
// 8, 10.
template <class T>
Matrix<T> outer(const std::vector<T>& x, const std::vector<T>& y) {
    Matrix<T> r(static_cast<int>(x.size()), static_cast<int>(y.size()));
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) r(static_cast<int>(i), static_cast<int>(j)) = x[i] * y[j];
    return r;
}

}  // namespace

void SVDcmp_dp(const Matrix_Section<double>& A, const Vector_Section<double>& W, const Matrix_Section<double>& V) {
    svd(A, W, V, "SVDcmp_dp");
}
void SVDcmp_sp(const Matrix_Section<float>& A, const Vector_Section<float>& W, const Matrix_Section<float>& V) {
    svd(A, W, V, "SVDcmp_sp");
}
void SVDcmp_dp(Matrix<double>& A, std::vector<double>& W, Matrix<double>& V) {
    SVDcmp_dp(Section_Of(A), Section_Of(W), Section_Of(V));
}
void SVDcmp_sp(Matrix<float>& A, std::vector<float>& W, Matrix<float>& V) {
    SVDcmp_sp(Section_Of(A), Section_Of(W), Section_Of(V));
}
// W must already hold A.cols() elements, otherwise the size check reports an error and A stays as
// it was. Errors carry the name SVDcmp_dp.
void Singular_Values_dp(Matrix<double>& A, std::vector<double>& W) {
    svd(Section_Of(A), Section_Of(W), Matrix_Section<double>{}, "SVDcmp_dp", false);
}
void Singular_Values_sp(Matrix<float>& A, std::vector<float>& W) {
    svd(Section_Of(A), Section_Of(W), Matrix_Section<float>{}, "SVDcmp_sp", false);
}
double Hypotenuse_dp(double a, double b) { return hypotenuse(a, b); }
float Hypotenuse_sp(float a, float b) { return hypotenuse(a, b); }
Matrix<double> Outer_Product_dp(const std::vector<double>& x, const std::vector<double>& y) { return outer(x, y); }
Matrix<float> Outer_Product_sp(const std::vector<float>& x, const std::vector<float>& y) { return outer(x, y); }

}  // namespace odx
