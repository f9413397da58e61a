// Mean layer waves of a statistical stack: the complex solve of (M - I) x = b for an
// infinite stack, the finite stack through the power M^N, and the real LU routines.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {
namespace {

// Solves for the layer waves in file-wide work arrays, with complex matrices of 20 by 20 stored by
// columns. GET_S subtracts the identity from Layer_Pair_Matrix and solves in place, directly for
// one or two layers and by pivoted LU for more, which uses the matrix up. GET_S2 first raises the
// intact matrix to a power, then calls GET_S twice and restores the matrix in between. LUDCMP and
// LU_Back_Substitution form a separate real pair, factor first and solve after. Since the work
// arrays are shared, calls must not overlap.
std::array<int, 20> Pivot_Index{};
std::array<double, 100> LU_Scale{};
// Entry c holds the matrix to the power 2^c, so power_top may not exceed 10.
std::array<Mat20, 10> Power_Table{};
Mat20 Power_Accumulator{};
Mat20 Saved_Pair_Matrix{};
Mat20 Product_Work{};

bool is_zero(const cplx& z) { return std::abs(z.real()) + std::abs(z.imag()) == 0.0; }
// b must not be zero, as its squared modulus is the divisor.
cplx divide(const cplx& a, const cplx& b) { return a * std::conj(b) / std::norm(b); }

void report_singular(const char* who, std::span<const cplx> F, int h, int k, double l) {
    rt::write(6, "(1x,a)", std::string(who) + "Solving for sequence produces a singular matrix.");
    rt::write(6, "(1x,a,i3,a,i3,a,g12.5)", "h = ", h, " k = ", k, " l = ", l);
    for (int i = 0; i < Engine_Model.n_layers; ++i) {
        rt::write(6, "(5x,a,i2,a,g12.5,a,g12.5,a)", "f(", i + 1, ") = (", F[std::size_t(i)].real(), ",",
                  F[std::size_t(i)].imag(), ")");
    }
}

cplx& M(int r, int c) { return pair_at(Layer_Pair_Matrix, r, c); }

// LU factors of M - I in place, partial pivoting on |Re| + |Im|; false at a zero pivot.
bool Complex_LU_Factor(int n) {
    bool singular = false;
    for (int kk = 0; kk < n - 1; ++kk) {
        int lp = kk;
        double best = std::abs(M(kk, kk).real()) + std::abs(M(kk, kk).imag());
        for (int r = kk + 1; r < n; ++r) {
            const double v = std::abs(M(r, kk).real()) + std::abs(M(r, kk).imag());
            if (v > best) {
                best = v;
                lp = r;
            }
        }
        Pivot_Index[std::size_t(kk)] = lp;
        if (is_zero(M(lp, kk))) {
            singular = true;
            continue;
        }
        if (lp != kk) std::swap(M(lp, kk), M(kk, kk));
        // Multipliers are stored with their sign reversed, so the updates here and in
        // Complex_LU_Solve add.
        const cplx t = -divide(1.0, M(kk, kk));
        for (int r = kk + 1; r < n; ++r) M(r, kk) *= t;
        // Rows are exchanged only from column kk + 1 on, and earlier multipliers stay where they
        // were. The solve must therefore exchange and eliminate together at each kk, not permute S
        // beforehand.
        for (int j = kk + 1; j < n; ++j) {
            cplx tj = M(lp, j);
            if (lp != kk) {
                M(lp, j) = M(kk, j);
                M(kk, j) = tj;
            }
            if (!is_zero(tj)) {
                for (int r = kk + 1; r < n; ++r) M(r, j) += tj * M(r, kk);
            }
        }
    }
    Pivot_Index[std::size_t(n - 1)] = n - 1;
    // The loop ends before the last pivot, which the back substitution also divides by.
    if (is_zero(M(n - 1, n - 1))) singular = true;
    return !singular;
}

// Forward and back substitution of S with the factors of Complex_LU_Factor.
void Complex_LU_Solve(std::span<cplx> S, int n) {
    for (int kk = 0; kk < n - 1; ++kk) {
        const int lp = Pivot_Index[std::size_t(kk)];
        const cplx t = S[std::size_t(lp)];
        if (lp != kk) {
            S[std::size_t(lp)] = S[std::size_t(kk)];
            S[std::size_t(kk)] = t;
        }
        if (!is_zero(t)) {
            for (int r = kk + 1; r < n; ++r) S[std::size_t(r)] += t * M(r, kk);
        }
    }
    for (int kk = n - 1; kk >= 0; --kk) {
        S[std::size_t(kk)] = divide(S[std::size_t(kk)], M(kk, kk));
        const cplx t = -S[std::size_t(kk)];
        if (!is_zero(t)) {
            for (int r = 0; r < kk; ++r) S[std::size_t(r)] += t * M(r, kk);
        }
    }
}

}  // namespace

// A becomes A * B. The copy allows A to be overwritten, but B must be another matrix, since it is
// read while A fills.
void Complex_Matrix_Multiply(Mat20& A, const Mat20& B, int n) {
    Product_Work = A;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            cplx s = 0.0;
            for (int m = 0; m < n; ++m) s += Product_Work[std::size_t(i + 20 * m)] * B[std::size_t(m + 20 * j)];
            A[std::size_t(i + 20 * j)] = s;
        }
    }
}

// No copy is made here, so A and B must be distinct.
void Complex_Matrix_Square(Mat20& A, const Mat20& B, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            cplx s = 0.0;
            for (int m = 0; m < n; ++m) s += B[std::size_t(i + 20 * m)] * B[std::size_t(m + 20 * j)];
            A[std::size_t(i + 20 * j)] = s;
        }
    }
}

// Binary powering, lowest digit first. For 5 the digits are 1, 0, 1 and power_top is 3: A takes M,
// passes over M^2 and gets M^4 from the last line, which assumes a top digit of 1. A power_top of
// 0 leaves the identity.
void Complex_Matrix_Power(Mat20& A) {
    const int n = Engine_Model.n_layers;
    const int top = Engine_Model.power_top;
    A.fill(0.0);
    for (int i = 0; i < n; ++i) A[std::size_t(i + 20 * i)] = 1.0;
    Power_Table[0] = Layer_Pair_Matrix;
    for (int c = 1; c <= top - 1; ++c) {
        if (Engine_Model.power_digits[std::size_t(c - 1)] == 1) Complex_Matrix_Multiply(A, Power_Table[std::size_t(c - 1)], n);
        Complex_Matrix_Square(Power_Table[std::size_t(c)], Power_Table[std::size_t(c - 1)], n);
    }
    if (top >= 1) Complex_Matrix_Multiply(A, Power_Table[std::size_t(top - 1)], n);
}

// S brings the right-hand side and returns the solution; F is only printed on failure.
// Layer_Pair_Matrix must be set again before another call, or 1 is subtracted from its diagonal
// twice.
bool GET_S(std::span<const cplx> F, std::span<cplx> S, int h, int k, double l) {
    const int n = Engine_Model.n_layers;
    if (n <= 0) return true;
    for (int i = 0; i < n; ++i) M(i, i) -= 1.0;
    if (n == 1) {
        S[0] = divide(S[0], M(0, 0));
        return true;
    }
    if (n == 2) {
        const cplx det = M(0, 0) * M(1, 1) - M(0, 1) * M(1, 0);
        if (det == cplx(0.0, 0.0)) {
            report_singular("GET_S: ", F, h, k, l);
            return false;
        }
        // Cramer's rule needs both old values, and S[0] is overwritten first.
        const cplx b1 = S[0], b2 = S[1];
        S[0] = divide(M(1, 1) * b1 - M(0, 1) * b2, det);
        S[1] = divide(M(0, 0) * b2 - M(1, 0) * b1, det);
        return true;
    }
    if (!Complex_LU_Factor(n)) {
        report_singular("GET_S: ", F, h, k, l);
        return false;
    }
    Complex_LU_Solve(S, n);
    return true;
}

// Example for one layer with M = 0.5, F = 1, l_cnt = 2 and the power 3: the first solve gives
// -0.875 / -0.5 = 1.75, the next right-hand side is (1.75 - 3) / 2 = -0.625, and the second solve
// gives 1.25, the mean of the partial sums 1 and 1.5. F and S must not share storage, as F is
// still read after S is written.
bool GET_S2(std::span<const cplx> F, std::span<cplx> S, int h, int k, double l) {
    const int n = Engine_Model.n_layers;
    if (n <= 0) return true;
    Complex_Matrix_Power(Power_Accumulator);
    Saved_Pair_Matrix = Layer_Pair_Matrix;
    for (int i = 0; i < n; ++i) Power_Accumulator[std::size_t(i + 20 * i)] -= 1.0;
    for (int i = 0; i < n; ++i) {
        cplx s = 0.0;
        for (int j = 0; j < n; ++j) s += Power_Accumulator[std::size_t(i + 20 * j)] * F[std::size_t(j)];
        S[std::size_t(i)] = s;
    }
    bool ok = GET_S(F, S, h, k, l);
    if (ok) {
        const double L = Engine_Model.l_cnt;
        const double one_plus_L = double(1.0f + Engine_Model.l_cnt);
        for (int i = 0; i < n; ++i) {
            S[std::size_t(i)] = (S[std::size_t(i)] - one_plus_L * F[std::size_t(i)]) / L;
            for (int r = 0; r < n; ++r) Layer_Pair_Matrix[std::size_t(r + 20 * i)] = Saved_Pair_Matrix[std::size_t(r + 20 * i)];
        }
        ok = GET_S(F, S, h, k, l);
    }
    if (!ok) report_singular("GET_S2:", F, h, k, l);
    return ok;
}

// Returns the whole determinant in d, not just the sign of the exchanges: rows (0, 2) and (3, 4)
// swap once, leave the diagonal 3, 2 and give -6. False means only that n exceeds the scale table.
bool LUDCMP(std::span<double> a, std::span<int> indx, int n, int np, double& d) {
    d = 1.0;
    if (n > 100) {
        rt::write(6, "(1x,a)", "Matrix too large for LUDCMP");
        return false;
    }
    auto A = [&](int r, int c) -> double& { return a[std::size_t(r + np * c)]; };
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::max(big, std::abs(A(i, j)));
        if (big != 0.0) LU_Scale[std::size_t(i)] = 1.0 / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double s = A(i, j);
            for (int m = 0; m < i; ++m) s -= A(i, m) * A(m, j);
            A(i, j) = s;
        }
        double best = -1.0;
        int p = j;
        for (int i = j; i < n; ++i) {
            double s = A(i, j);
            for (int m = 0; m < j; ++m) s -= A(i, m) * A(m, j);
            A(i, j) = s;
            const double score = LU_Scale[std::size_t(i)] * std::abs(s);
            // Equal scores move the pivot to the later row.
            if (score >= best) {
                best = score;
                p = i;
            }
        }
        if (p != j) {
            for (int c = 0; c < n; ++c) std::swap(A(p, c), A(j, c));
            d = -d;
            // The old row j now lies at p and takes its scale along; the scale of the pivot row is
            // not needed again.
            LU_Scale[std::size_t(p)] = LU_Scale[std::size_t(j)];
        }
        indx[std::size_t(j)] = p + 1;
        // An exactly zero pivot is replaced, so a singular matrix still returns true, with a tiny
        // factor in d.
        if (A(j, j) == 0.0) A(j, j) = 1.0e-20;
        if (j < n - 1) {
            const double t = 1.0 / A(j, j);
            for (int i = j + 1; i < n; ++i) A(i, j) *= t;
        }
        d *= A(j, j);
    }
    return true;
}

// Overwrites b with the solution, using a and the 1-based indx from LUDCMP. For the matrix above
// and b = (2, 7), the exchange gives (7, 2), then x2 = 2 / 2 = 1 and x1 = (7 - 4) / 3 = 1.
void LU_Back_Substitution(std::span<const double> a, std::span<double> b, std::span<const int> indx, int n, int np) {
    auto A = [&](int r, int c) { return a[std::size_t(r + np * c)]; };
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int p = indx[std::size_t(i)] - 1;
        double s = b[std::size_t(p)];
        b[std::size_t(p)] = b[std::size_t(i)];
        // Sums start at the first nonzero value, as leading zeros add nothing. There is no
        // division in this pass: the lower factor has a unit diagonal.
        if (first >= 0) {
            for (int m = first; m < i; ++m) s -= A(i, m) * b[std::size_t(m)];
        } else if (s != 0.0) {
            first = i;
        }
        b[std::size_t(i)] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[std::size_t(i)];
        for (int m = i + 1; m < n; ++m) s -= A(i, m) * b[std::size_t(m)];
        b[std::size_t(i)] = s / A(i, i);
    }
}

}  // namespace stackfold
