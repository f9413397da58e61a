/*
 * Builds the least-squares normal matrix and right-hand vector from weighted derivatives, inverts
 * the matrix in place and turns the vector into the solution. Matrices are column-major floats
 * with leading dimension ld. Accumulation fills only the upper triangle, while the inversion reads
 * the full square, so the symmetrising step has to run between them. After a successful solve the
 * matrix holds the inverse, ready for scaling as a covariance, and the vector holds shifts that
 * can be damped against earlier ones.
 */
#include "cycles/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "math/parallel_tasks.h"
#include "runtime/format.h"
#include "state/engine_threads.h"
#include "state/run_log.h"

namespace korvane {

void Accumulate_Normal_Point(std::span<const float> deriv, float residual, float weight, float* matrix, int ld,
                             float* vector) {
    const int n = static_cast<int>(deriv.size());
    const float* d = deriv.data();
    for (int k = 0; k < n; ++k) {
        const float wdk = weight * d[k];
        vector[k] += wdk * residual;
        if (wdk == 0.0f) continue;  // a zero derivative adds nothing to its column
        float* col = matrix + static_cast<std::size_t>(ld) * k;
        for (int j = 0; j <= k; ++j) col[j] += wdk * d[j];
    }
}

// Takes points in blocks of four and hands the rest to the single-point routine: with count 10,
// points 0 to 7 go in two blocks, 8 and 9 singly. Each element receives its terms in point order,
// as from single calls, so blocking does not reorder the float sums.
void Accumulate_Normal_Points(int n, int count, const float* deriv, const float* residual, const float* weight,
                              float* matrix, int ld, float* vector) {
    const std::size_t sn = static_cast<std::size_t>(n);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const float* d0 = deriv + sn * i;
        const float* d1 = d0 + sn;
        const float* d2 = d1 + sn;
        const float* d3 = d2 + sn;
        const float w0 = weight[i], w1 = weight[i + 1], w2 = weight[i + 2], w3 = weight[i + 3];
        for (int k = 0; k < n; ++k) {
            const float a0 = w0 * d0[k], a1 = w1 * d1[k], a2 = w2 * d2[k], a3 = w3 * d3[k];
            float v = vector[k];
            v += a0 * residual[i];
            v += a1 * residual[i + 1];
            v += a2 * residual[i + 2];
            v += a3 * residual[i + 3];
            vector[k] = v;
            float* col = matrix + static_cast<std::size_t>(ld) * k;
            if (a0 == 0.0f || a1 == 0.0f || a2 == 0.0f || a3 == 0.0f) {
                // A zero weighted derivative adds nothing to its column (not even a
                // zero, which would turn a -0 into +0 or 0 * inf into NaN).
                const float a[4] = {a0, a1, a2, a3};
                const float* dd[4] = {d0, d1, d2, d3};
                for (int q = 0; q < 4; ++q)
                    if (a[q] != 0.0f)
                        for (int j = 0; j <= k; ++j) col[j] += a[q] * dd[q][j];
                continue;
            }
            for (int j = 0; j <= k; ++j) {
                float c = col[j];
                c += a0 * d0[j];
                c += a1 * d1[j];
                c += a2 * d2[j];
                c += a3 * d3[j];
                col[j] = c;
            }
        }
    }
    for (; i < count; ++i)
        Accumulate_Normal_Point(std::span<const float>(deriv + sn * i, sn), residual[i], weight[i], matrix, ld,
                                vector);
}

void Symmetrise_Normal_Matrix(float* matrix, int ld, int n) {
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i)
            matrix[i + static_cast<std::size_t>(ld) * j] = matrix[j + static_cast<std::size_t>(ld) * i];
}

int First_Vanishing_Diagonal(const float* matrix, int ld, int n) {
    // The negated test also catches NaN, which fails every ordering comparison. The index returned
    // is 1-based so that 0 can mean no diagonal was too small.
    for (int i = 0; i < n; ++i)
        if (!(matrix[i + static_cast<std::size_t>(ld) * i] >= 1.0e-30f)) return i + 1;
    return 0;
}

namespace {

// Order from which the row updates of a pivot step are shared among the threads.
constexpr int Parallel_Pivot_Order = 512;

}  // namespace

// Works on a double-precision copy, so a false return leaves matrix, vector and condition as they
// came in.
bool Gauss_Jordan_Inverse(float* matrix, int ld, float* vector, int n, float& condition) {
    auto m = [&](int i, int j) -> float& { return matrix[i + static_cast<std::size_t>(ld) * j]; };
    if (n <= 0) {
        condition = 0.0f;
        return true;
    }
    if (n == 1) {
        if (std::fabs(static_cast<double>(m(0, 0))) < 1.0e-37) return false;
        condition = 1.0f;
        m(0, 0) = 1.0f / m(0, 0);
        vector[0] *= m(0, 0);
        return true;
    }
    // Work storage in double, row-major so that a pivot row is contiguous.
    const std::size_t nn = static_cast<std::size_t>(n);
    std::vector<double> a(nn * nn), b(nn), s(nn);
    std::vector<int> index(nn);
    auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * nn + j]; };
    for (int i = 0; i < n; ++i) {
        b[i] = vector[i];
        for (int j = 0; j < n; ++j) A(i, j) = m(i, j);
    }
    // Row equilibration; the norm is the largest absolute row sum of the unscaled matrix.
    float norm = 0.0f;
    // Dividing each row by its largest element makes pivot candidates comparable: (1000, 2000)
    // becomes (0.5, 1). The right-hand side is divided too, which keeps the solution unchanged,
    // but the inverse needs the factors in s again at the end.
    for (int i = 0; i < n; ++i) {
        double big = 0.0, sum = 0.0;
        for (int j = 0; j < n; ++j) {
            const double v = std::fabs(A(i, j));
            sum += v;
            if (v > big) big = v;
        }
        if (static_cast<float>(sum) > norm) norm = static_cast<float>(sum);
        if (big == 0.0) return false;  // a zero row cannot give a pivot
        s[i] = big;
        b[i] /= big;
        for (int j = 0; j < n; ++j) A(i, j) /= big;
        index[i] = i;
    }
    const int threads = n >= Parallel_Pivot_Order ? Engine_Threads() : 1;
    // With n = 600 and 4 threads this gives min(37, 16) = 16 tasks of 37 or 38 rows.
    const int tasks = threads > 1 ? std::min(n / 16, 4 * threads) : 1;
    for (int k = 0; k < n; ++k) {
        int best = k;
        double big = std::fabs(A(index[k], k));
        for (int r = k + 1; r < n; ++r) {
            const double v = std::fabs(A(index[r], k));
            if (v > big) {
                big = v;
                best = r;
            }
        }
        // Only the index entries are exchanged; rows stay where they are stored, and index[k]
        // names the row that served pivot k.
        std::swap(index[k], index[best]);
        const int p = index[k];
        const double v = A(p, k);
        if (std::fabs(v) < 1.0e-37) return false;
        const double inv = 1.0 / v;
        double* prow = &A(p, 0);
        for (int j = 0; j < n; ++j) prow[j] *= inv;
        // Column k is reused to build the inverse, so the 1 left by the scaling gives way to the
        // reciprocal pivot.
        prow[k] = inv;
        b[p] *= inv;
        // The other rows take the pivot row each on its own: on several threads when the
        // matrix is large enough to pay for the hand-over at every pivot.
        auto rows = [&, k, p, prow](int r0, int r1) {
            for (int r = r0; r < r1; ++r) {
                // The pivot row is only read during this step. As index is a permutation, tasks
                // with separate ranges write separate rows and need no lock.
                if (r == k) continue;
                const int q = index[r];
                double* qrow = &A(q, 0);
                const double f = qrow[k];
                if (f == 0.0) continue;
                for (int j = 0; j < n; ++j) qrow[j] -= prow[j] * f;
                // This must follow the loop, which has also altered column k; f keeps the value
                // from before.
                qrow[k] = -f * prow[k];
                b[q] -= b[p] * f;
            }
        };
        if (tasks <= 1) {
            rows(0, n);
        } else {
            odx::Run_Tasks(tasks, threads, [&](int t) { rows(n * t / tasks, n * (t + 1) / tasks); });
        }
    }
    // Undo the row order and the equilibration.
    for (int i = 0; i < n; ++i) {
        vector[i] = static_cast<float>(b[index[i]]);
        // Pivot j used row index[j], so that is where its result belongs, divided by that row's
        // scale. The inverse is written transposed, which is the same matrix only because a normal
        // matrix is symmetric.
        for (int j = 0; j < n; ++j) m(index[j], i) = static_cast<float>(A(index[i], j) / s[index[j]]);
    }
    float colmax = 0.0f;
    for (int j = 0; j < n; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) sum += std::fabs(m(i, j));
        if (sum > colmax) colmax = sum;
    }
    // Product of the norms of the matrix and its inverse; large values mean nearly dependent
    // parameters.
    condition = colmax * norm;
    return true;
}

bool Solve_Normal_Equations(float* matrix, int ld, float* vector, int n, float& condition) {
    if (Gauss_Jordan_Inverse(matrix, ld, vector, n, condition)) return true;
    rt::write(7, "(A)", " ==> Singular matrix!!, fix some parameters!");
    Write_Message(" Singular matrix!!, fix some parameters!");
    Stop_Warning(" Singular Matrix!! ", 1);
    return false;
}

// The factor never drops below 1: chi2 = 0.8 changes nothing, 2.5 multiplies every element by 2.5.
void Scale_Covariance(float* matrix, int ld, int n, float chi2) {
    const float f = chi2 > 1.0f ? chi2 : 1.0f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) matrix[i + static_cast<std::size_t>(ld) * j] *= f;
}

// Halves a shift that changes sign with at least 75% of the previous size. With previous 0.4, a
// shift of -0.32 becomes -0.16 and previous stays 0.4; a shift of -0.2 passes unchanged and
// replaces it.
void Damp_Oscillating_Shifts(float* shifts, float* previous, int n) {
    for (int i = 0; i < n; ++i) {
        const bool neg = shifts[i] < 0.0f, prev_neg = previous[i] < 0.0f;
        if (neg != prev_neg && std::fabs(shifts[i]) >= 0.75f * std::fabs(previous[i]))
            shifts[i] *= 0.5f;
        else
            previous[i] = shifts[i];
    }
}

}  // namespace korvane
