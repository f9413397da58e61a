/*
 * Fits the parameters of a nonlinear model by the Levenberg-Marquardt method in single precision.
 * Both cores wrap the caller's model in small callbacks and hand them to one trust-region loop,
 * differing mainly in whether the Jacobian comes from the model or from forward differences. The
 * loop factors the Jacobian, asks LM_Parameter for a damped step of bounded length, evaluates the
 * trial point, and accepts it or retries with a smaller bound. The same fjac storage holds first
 * the Jacobian and then its factor, so the order of these steps matters. The model can stop a run
 * by setting iflag negative, and the two simple entry points only fill in standard settings.
 */
#include "least_squares/lm_core.h"

#include <algorithm>
#include <cmath>

#include "math/vector_utilities.h"

namespace odx {

namespace {

float enorm(int n, std::span<const float> x) {
    return Vector_Norm_Safe(n, x);
}

// Norm of a(first..m-1, j), in row order as the accumulation needs.
float column_norm(const Matrix<float>& a, int first, int m, int j, std::vector<float>& work) {
    const int len = m - first;
    // The pivoting update asks for the norm below the last row when j + 1 equals m; an empty
    // column counts as zero.
    if (len <= 0) return 0.0f;
    work.resize(len);
    for (int i = first; i < m; ++i) work[i - first] = a(i, j);
    return enorm(len, work);
}

// Solves the damped system [R; D] z ~ [Q^T b; 0] for the pivoted factor of r (upper
// triangle) by Givens rotations that eliminate the diagonal matrix diag (permuted by
// ipvt). The strict lower triangle of r receives the rotated factor transposed; its
// diagonal goes to sdiag; the upper triangle and the diagonal of r are kept.
void damped_solve(int n, Matrix<float>& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, std::span<float> x, std::span<float> sdiag,
                  std::vector<float>& wa) {
    wa.resize(n);
    for (int j = 0; j < n; ++j) {
        // The rotations work on this mirrored lower copy, so the upper triangle survives for the
        // next damping value. The diagonal is shared by both halves and is parked in x until it
        // can be put back.
        for (int i = j; i < n; ++i) r(i, j) = r(j, i);
        x[j] = r(j, j);
        wa[j] = qtb[j];
    }
    for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        // A zero element of the damping matrix is already eliminated and needs no rotation.
        if (diag[l] != 0.0f) {
            // From index j on, sdiag serves as the row being eliminated. It starts with a single
            // nonzero element and fills up to the right as the rotations proceed; entries before j
            // already hold finished diagonal elements and must not be touched.
            for (int k = j; k < n; ++k) sdiag[k] = 0.0f;
            sdiag[j] = diag[l];
            // The rotations touch only the element of Q^T b beyond the first n.
            float qtbpj = 0.0f;
            for (int k = j; k < n; ++k) {
                if (sdiag[k] == 0.0f) continue;
                float c, s;
                // Dividing the smaller element by the larger keeps the quotient at 1 or below, so
                // its square cannot overflow, and a zero r(k, k) is never a divisor. For r(k, k) =
                // 3 and sdiag[k] = 4, cotan is 0.75, s = 0.5 / 0.625 = 0.8 and c = 0.6, and the
                // new diagonal element is 0.6 * 3 + 0.8 * 4 = 5.
                if (std::fabs(r(k, k)) < std::fabs(sdiag[k])) {
                    const float cotan = r(k, k) / sdiag[k];
                    s = 0.5f / std::sqrt(0.25f + 0.25f * cotan * cotan);
                    c = s * cotan;
                } else {
                    const float tan = sdiag[k] / r(k, k);
                    c = 0.5f / std::sqrt(0.25f + 0.25f * tan * tan);
                    s = c * tan;
                }
                r(k, k) = c * r(k, k) + s * sdiag[k];
                // The new value waits in t because the next line still needs the old wa[k].
                const float t = c * wa[k] + s * qtbpj;
                qtbpj = -s * wa[k] + c * qtbpj;
                wa[k] = t;
                for (int i = k + 1; i < n; ++i) {
                    const float u = c * r(i, k) + s * sdiag[i];
                    sdiag[i] = -s * r(i, k) + c * sdiag[i];
                    r(i, k) = u;
                }
            }
        }
        // The rotated diagonal has to be saved before the original one is restored over it.
        sdiag[j] = r(j, j);
        r(j, j) = x[j];
    }
    // Singular triangle: least-squares solution with the trailing components zero.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        // Only the first zero counts; everything from there on is set to zero and left out of the
        // substitution, which therefore divides by nonzero elements only.
        if (sdiag[j] == 0.0f && nsing == n) nsing = j;
        if (nsing < n) wa[j] = 0.0f;
    }
    for (int j = nsing - 1; j >= 0; --j) {
        float sum = 0.0f;
        // The rotated triangle is stored transposed, so r(i, j) with i > j is the element in row j
        // and column i.
        for (int i = j + 1; i < nsing; ++i) sum += r(i, j) * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    // Undoes the column pivoting: component j of the solved system belongs to parameter ipvt[j].
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

bool sizes_fit(int m, int n, std::size_t nx, std::size_t nf) {
    return n > 0 && m > 0 && nx >= static_cast<std::size_t>(n) && nf >= static_cast<std::size_t>(m);
}

// The first n elements of x (no more than it holds, none for n below 1), as the model
// receives them.
std::span<const float> leading(std::span<const float> x, int n) {
    // more than x holds would make first() read past it
    return x.first(std::min(x.size(), static_cast<std::size_t>(std::max(n, 0))));
}

// The trust-region iteration shared by both cores. residuals(xv, f, iflag) evaluates
// the model at xv with iflag 1; jacobian(iflag) fills fjac at x with iflag 2 and counts
// its evaluations; print(iflag) is the print request at x.
template <class Residuals, class Jacobian, class Print>
void trust_region(int m, int n, std::span<float> x, std::span<float> fvec, Matrix<float>& fjac, float ftol,
                  float xtol, float gtol, int maxfev, int mode, float factor, int nprint, int& info,
                  int& nfev, std::vector<int>& ipvt, bool* factored, Residuals residuals, Jacobian jacobian,
                  Print print) {
    constexpr float epsmch = LM_Machine_Precision;
    info = 0;
    nfev = 0;
    int iflag = 0;
    // Cleared first, so that the caller can tell whether fjac and ipvt ever received a
    // factorization, even after improper input or an early stop.
    if (factored) *factored = false;
    const bool sized = sizes_fit(m, n, x.size(), fvec.size());
    // Improper input skips the whole iteration and leaves info at 0. The tolerances are tested
    // with >=, which a NaN fails as well.
    const bool proper =
        sized && m >= n && ftol >= 0.0f && xtol >= 0.0f && gtol >= 0.0f && maxfev > 0 && factor > 0.0f &&
        mode != 2;
    if (proper) {
        if (fjac.rows() != m || fjac.cols() != n) fjac = Matrix<float>(m, n);
        ipvt.assign(n, 0);
        std::vector<float> diag(n), qtf(n), wa1(n), wa2(n), wa3(n), wa4(m);
        iflag = 1;
        residuals(std::span<const float>(x.data(), n), fvec, iflag);
        nfev = 1;
        if (iflag >= 0) {
            float fnorm = enorm(m, fvec);
            // par survives from one iteration to the next and gives LM_Parameter its starting
            // guess.
            float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
            int iter = 1;
            bool done = false;
            while (!done) {
                iflag = 2;
                jacobian(iflag);
                if (iflag < 0) break;
                if (nprint > 0) {
                    iflag = 0;
                    // With nprint = 5 the requests come at iterations 1, 6, 11 and so on. They
                    // must precede the factorization, while fjac still holds the Jacobian.
                    if ((iter - 1) % nprint == 0) print(iflag);
                    if (iflag < 0) break;
                }
                // wa1 receives the diagonal of R and wa2 the original column norms. The diagonal
                // and lower part of fjac now hold the Householder vectors.
                QR_Factorization(m, n, fjac, true, ipvt, wa1, wa2);
                if (factored) *factored = true;
                if (iter == 1) {
                    for (int j = 0; j < n; ++j) {
                        // a zero column norm would give a zero scale and divide by zero in the step
                        diag[j] = wa2[j] == 0.0f ? 1.0f : wa2[j];
                        wa3[j] = diag[j] * x[j];
                    }
                    xnorm = enorm(n, wa3);
                    delta = factor * xnorm;
                    // A start at the origin has no length to scale, so the factor itself becomes
                    // the step bound.
                    if (delta == 0.0f) delta = factor;
                }
                // Q^T fvec in its first n elements.
                for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
                // Applies the stored reflections to the residuals one after another. The diagonal
                // of R may replace fjac(j, j) only after reflection j has been used, since that
                // element is its divisor.
                for (int j = 0; j < n; ++j) {
                    if (fjac(j, j) != 0.0f) {
                        float sum = 0.0f;
                        for (int i = j; i < m; ++i) sum += fjac(i, j) * wa4[i];
                        const float t = -sum / fjac(j, j);
                        for (int i = j; i < m; ++i) wa4[i] += fjac(i, j) * t;
                    }
                    fjac(j, j) = wa1[j];
                    qtf[j] = wa4[j];
                }
                // Scaled gradient norm.
                float gnorm = 0.0f;
                // For a perfect fit the division by fnorm is skipped and gnorm stays 0, which
                // passes the test below with info = 4. Otherwise gnorm is the largest cosine of
                // the angle between the residual vector and a Jacobian column.
                if (fnorm != 0.0f) {
                    for (int j = 0; j < n; ++j) {
                        const int l = ipvt[j];
                        if (wa2[l] != 0.0f) {
                            float sum = 0.0f;
                            for (int i = 0; i <= j; ++i) sum += fjac(i, j) * (qtf[i] / fnorm);
                            gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
                        }
                    }
                }
                if (gnorm <= gtol) info = 4;
                if (info != 0) break;
                // The scales can only grow, so a column that becomes small later does not loosen
                // the step bound for its parameter.
                for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

                for (;;) {
                    // Each retry reuses the same factor, which works because LM_Parameter changes
                    // only the strict lower triangle of fjac. wa1 and wa2 are overwritten here
                    // with the step and scratch values, so the column norms must have been used up
                    // by now.
                    LM_Parameter(n, fjac, ipvt, diag, qtf, delta, par, wa1, wa2);
                    for (int j = 0; j < n; ++j) {
                        // The solver returns z with J z close to fvec; the step that lowers the
                        // residuals is its negative.
                        wa1[j] = -wa1[j];
                        wa2[j] = x[j] + wa1[j];
                    }
                    for (int j = 0; j < n; ++j) wa3[j] = diag[j] * wa1[j];
                    const float pnorm = enorm(n, wa3);
                    // Until a first step is accepted, the initial bound, which is only a guess, is
                    // cut to the length of the step tried.
                    if (iter == 1) delta = std::min(delta, pnorm);
                    iflag = 1;
                    // The trial residuals go to wa4, so x and fvec keep describing the last
                    // accepted point if the trial is rejected or the model stops the run.
                    residuals(wa2, wa4, iflag);
                    ++nfev;
                    if (iflag < 0) {
                        done = true;
                        break;
                    }
                    const float fnorm1 = enorm(m, wa4);
                    // Actual and predicted reductions (written so that an overflowing or
                    // undefined trial norm counts as no reduction).
                    float actred = -1.0f;
                    // With fnorm = 10 and a trial norm of 8 the actual reduction is 1 - 0.64 =
                    // 0.36. A trial norm ten times fnorm or more keeps the value -1.
                    if (0.1f * fnorm1 < fnorm) {
                        const float q = fnorm1 / fnorm;
                        actred = 1.0f - q * q;
                    }
                    // Builds R times the permuted step column by column. wa3[j] is cleared just
                    // before column j first adds to it.
                    for (int j = 0; j < n; ++j) {
                        wa3[j] = 0.0f;
                        const float t = wa1[ipvt[j]];
                        for (int i = 0; i <= j; ++i) wa3[i] += fjac(i, j) * t;
                    }
                    const float temp1 = enorm(n, wa3) / fnorm;
                    const float temp2 = (std::sqrt(par) * pnorm) / fnorm;
                    // The linear model predicts a reduction of temp1^2 + 2 * temp2^2. The ratio
                    // below compares the actual reduction with it, near 1 when the model describes
                    // the residuals well.
                    const float prered = temp1 * temp1 + temp2 * temp2 / 0.5f;
                    const float dirder = -(temp1 * temp1 + temp2 * temp2);
                    const float ratio = prered != 0.0f ? actred / prered : 0.0f;
                    // Step bound.
                    if (ratio <= 0.25f) {
                        // If the residuals grew, the shrink factor comes from a parabola along the
                        // step: dirder = -1 and actred = -1 give 0.5 / 1.5 = 0.33. The next line
                        // keeps it from falling below 0.1.
                        float t = actred >= 0.0f ? 0.5f : 0.5f * dirder / (dirder + 0.5f * actred);
                        if (0.1f * fnorm1 >= fnorm || t < 0.1f) t = 0.1f;
                        delta = t * std::min(delta, pnorm / 0.1f);
                        par = par / t;
                    } else if (par == 0.0f || ratio >= 0.75f) {
                        // A good ratio doubles the bound relative to the step just taken. Ratios
                        // between 0.25 and 0.75 with nonzero par reach neither branch and keep
                        // delta and par.
                        delta = pnorm / 0.5f;
                        par = 0.5f * par;
                    }
                    // Even a poor but real gain is accepted. wa2 is then reused for the scaled
                    // parameters, so x must be copied from it first.
                    if (ratio >= 1.0e-4f) {
                        for (int j = 0; j < n; ++j) {
                            x[j] = wa2[j];
                            wa2[j] = diag[j] * x[j];
                        }
                        for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
                        xnorm = enorm(n, wa2);
                        fnorm = fnorm1;
                        ++iter;
                    }
                    const bool small_reduction =
                        std::fabs(actred) <= ftol && prered <= ftol && 0.5f * ratio <= 1.0f;
                    if (small_reduction) info = 1;
                    // Code 1 means small reductions, 2 a small step bound, and 3 both. These leave
                    // the loop before the tests below could replace them with a limit code.
                    if (delta <= xtol * xnorm) info = small_reduction ? 3 : 2;
                    if (info != 0) {
                        done = true;
                        break;
                    }
                    // The limit is tested only after a trial, so nfev can end above maxfev. Later
                    // tests overwrite earlier ones: 8 wins over 7, 6 and 5.
                    if (nfev >= maxfev) info = 5;
                    if (std::fabs(actred) <= epsmch && prered <= epsmch && 0.5f * ratio <= 1.0f) info = 6;
                    if (delta <= epsmch * xnorm) info = 7;
                    if (gnorm <= epsmch) info = 8;
                    if (info != 0) {
                        done = true;
                        break;
                    }
                    // A rejected step stays in the inner loop; a ratio this low has also passed
                    // through the branch that shrinks delta, so the next trial is shorter.
                    if (ratio >= 1.0e-4f) break;
                }
            }
        }
    }
    // A stop requested by the model replaces any other result with its own negative code.
    if (iflag < 0) info = iflag;
    // The closing print request goes out after improper input as well.
    iflag = 0;
    if (nprint > 0) print(iflag);
}

}  // namespace

void QR_Factorization(int m, int n, Matrix<float>& a, bool pivot, std::vector<int>& ipvt,
                      std::vector<float>& rdiag, std::vector<float>& acnorm) {
    constexpr float epsmch = LM_Machine_Precision;
    if (n <= 0) return;
    ipvt.resize(n);
    rdiag.resize(n);
    acnorm.resize(n);
    std::vector<float> wa(n), work, sums(n);
    for (int j = 0; j < n; ++j) {
        // acnorm keeps the original norms in the original column order. rdiag follows the norm of
        // what remains of each column, and wa remembers its value at the last full computation.
        acnorm[j] = column_norm(a, 0, m, j, work);
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        if (pivot) ipvt[j] = j;
    }
    const int minmn = std::min(m, n);
    for (int j = 0; j < minmn; ++j) {
        if (pivot) {
            // Bring the column of largest remaining norm to the pivot position.
            int kmax = j;
            for (int k = j; k < n; ++k)
                if (rdiag[k] > rdiag[kmax]) kmax = k;
            if (kmax != j) {
                for (int i = 0; i < m; ++i) std::swap(a(i, j), a(i, kmax));
                // Only one direction is copied because rdiag[j] and wa[j] are not needed again for
                // the pivot column; rdiag[j] is replaced at the end of the step.
                rdiag[kmax] = rdiag[j];
                wa[kmax] = wa[j];
                std::swap(ipvt[j], ipvt[kmax]);
            }
        }
        // Householder reflection that zeroes column j below the diagonal.
        float ajnorm = column_norm(a, j, m, j, work);
        if (ajnorm != 0.0f) {
            // Giving the norm the sign of the pivot makes the scaled pivot nonnegative, so adding
            // 1 cannot cancel digits. The column (3, 4) has norm 5, becomes (1.6, 0.8), and leaves
            // -5 on the diagonal of R.
            if (a(j, j) < 0.0f) ajnorm = -ajnorm;
            for (int i = j; i < m; ++i) a(i, j) /= ajnorm;
            a(j, j) += 1.0f;
            // Apply it to the remaining columns; rows outer, each column's sum in row order.
            float* __restrict s = sums.data();
            for (int k = j + 1; k < n; ++k) s[k] = 0.0f;
            for (int i = j; i < m; ++i) {
                const float* __restrict row = a.row(i);
                const float aij = row[j];
                for (int k = j + 1; k < n; ++k) s[k] += aij * row[k];
            }
            const float ajj = a(j, j);
            // The reflection needs 2 / (v . v), which equals 1 / v[j] with this scaling: (1.6,
            // 0.8) has v . v = 3.2 = 2 * 1.6.
            for (int k = j + 1; k < n; ++k) s[k] /= ajj;
            for (int i = j; i < m; ++i) {
                float* __restrict row = a.row(i);
                const float aij = row[j];
                for (int k = j + 1; k < n; ++k) row[k] -= s[k] * aij;
            }
            if (pivot) {
                for (int k = j + 1; k < n; ++k) {
                    if (rdiag[k] == 0.0f) continue;
                    // Removes the finished row from the remaining norm without summing the column
                    // again: norm 5 with element 3 gives t = 0.6 and 5 * 0.8 = 4. The max guards
                    // against a slightly negative argument from rounding.
                    const float t = a(j, k) / rdiag[k];
                    rdiag[k] *= std::sqrt(std::max(0.0f, 1.0f - t * t));
                    const float q = rdiag[k] / wa[k];
                    // After strong cancellation the updated norm has lost its accuracy and could
                    // mislead the pivot choice, so it is computed afresh.
                    if (0.05f * (q * q) <= epsmch) {
                        rdiag[k] = column_norm(a, j + 1, m, k, work);
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        rdiag[j] = -ajnorm;
    }
}

void LM_Parameter(int n, Matrix<float>& r, std::span<const int> ipvt, std::span<const float> diag,
                  std::span<const float> qtb, float delta, float& par, std::span<float> x,
                  std::span<float> sdiag) {
    constexpr float dwarf = LM_Dwarf;
    if (n <= 0) return;
    std::vector<float> wa1(n), wa2(n), work;

    // Gauss-Newton direction; a rank-deficient factor gives a least-squares solution.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (r(j, j) == 0.0f && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = 0.0f;
    }
    // Back substitution by columns: once wa1[j] is known, its contribution is taken out of the
    // rows above.
    for (int j = nsing - 1; j >= 0; --j) {
        wa1[j] /= r(j, j);
        const float t = wa1[j];
        for (int i = 0; i < j; ++i) wa1[i] -= r(i, j) * t;
    }
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    // Accept par = 0 when the Gauss-Newton step lies well inside the trust region.
    int iter = 0;
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    float dxnorm = enorm(n, wa2);
    float fp = dxnorm - delta;
    // A step up to 10 percent too long also passes: with delta = 10 a length of 11 is accepted.
    // This return leaves sdiag unwritten.
    if (fp <= 0.1f * delta) {
        par = 0.0f;
        return;
    }

    // Lower bound from the Newton step (full rank only).
    float parl = 0.0f;
    // The derivative used here needs a solve with the transposed R, which would divide by zero for
    // a singular factor; the lower bound then stays 0.
    if (nsing >= n) {
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (int j = 0; j < n; ++j) {
            float sum = 0.0f;
            for (int i = 0; i < j; ++i) sum += r(i, j) * wa1[i];
            wa1[j] = (wa1[j] - sum) / r(j, j);
        }
        const float t = enorm(n, wa1);
        parl = ((fp / delta) / t) / t;
    }
    // Upper bound from the scaled gradient.
    for (int j = 0; j < n; ++j) {
        float sum = 0.0f;
        for (int i = 0; i <= j; ++i) sum += r(i, j) * qtb[i];
        // Each scale is a divisor here, and so is delta below, so callers must supply nonzero
        // values. trust_region replaces zero column norms by 1 for this reason.
        wa1[j] = sum / diag[ipvt[j]];
    }
    const float gnorm = enorm(n, wa1);
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = dwarf / std::min(delta, 0.1f);

    // The par passed in is only a guess and is first moved into the bracket from parl to paru.
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f) par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        if (par == 0.0f) par = std::max(dwarf, 0.001f * paru);
        const float sp = std::sqrt(par);
        // Damping by par appends the rows sqrt(par) * D to the triangular system, hence the square
        // root.
        for (int j = 0; j < n; ++j) wa1[j] = sp * diag[j];
        damped_solve(n, r, ipvt, wa1, qtb, x, sdiag, work);
        for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = enorm(n, wa2);
        const float previous = fp;
        fp = dxnorm - delta;
        // Stops when the step length is within 10 percent of delta, when the length stays below
        // delta and does not grow while the lower bound is 0, or after ten rounds. The last x is
        // returned in each case.
        if (std::fabs(fp) <= 0.1f * delta || (parl == 0.0f && fp <= previous && previous < 0.0f) ||
            iter == 10)
            break;
        // Newton correction.
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        // Forward substitution with the rotated factor, whose diagonal is in sdiag and whose
        // remaining elements lie in the strict lower triangle of r.
        for (int j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const float t = wa1[j];
            for (int i = j + 1; i < n; ++i) wa1[i] -= r(i, j) * t;
        }
        const float t = enorm(n, wa1);
        const float parc = ((fp / delta) / t) / t;
        // A larger par gives a shorter step. A step that is too long therefore makes par a lower
        // bound, and one that is too short makes it an upper bound.
        if (fp > 0.0f) parl = std::max(parl, par);
        if (fp < 0.0f) paru = std::min(paru, par);
        par = std::max(parl, par + parc);
    }
}

void LM_Derivative_Core(const LM_Jacobian_Model& model, int m, int n, std::span<float> x,
                        std::span<float> fvec, Matrix<float>& fjac, float ftol, float xtol, float gtol,
                        int maxfev, int mode, float factor, int nprint, int& info, int& nfev, int& njev,
                        std::vector<int>& ipvt, bool* factored) {
    njev = 0;
    auto residuals = [&](std::span<const float> xv, std::span<float> f, int& iflag) {
        // The model also sees fjac when asked for residuals. It must leave it alone unless iflag
        // is 2, because trial evaluations happen while fjac holds the factor needed for retries.
        model(m, n, xv, f, fjac, iflag);
    };
    auto jacobian = [&](int& iflag) {
        model(m, n, std::span<const float>(x.data(), n), fvec, fjac, iflag);
        ++njev;
    };
    // The closing print request is also sent after improper input, when x may hold fewer than n
    // elements, so the span is trimmed.
    auto print = [&](int& iflag) { model(m, n, leading(x, n), fvec, fjac, iflag); };
    trust_region(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
                 factored, residuals, jacobian, print);
}

void Forward_Difference_Jacobian(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, Matrix<float>& fjac, int& iflag, float epsfcn) {
    if (!sizes_fit(m, n, x.size(), fvec.size())) return;
    if (fjac.rows() != m || fjac.cols() != n) fjac = Matrix<float>(m, n);
    // The relative step is the square root of the model's error level. With epsfcn = 0.0001 it is
    // 0.01, so x[j] = 2 moves by 0.02; an epsfcn of 0 falls back to machine precision.
    const float eps = std::sqrt(std::max(epsfcn, LM_Machine_Precision));
    std::vector<float> wa(m);
    for (int j = 0; j < n; ++j) {
        const float t = x[j];
        float h = eps * std::fabs(t);
        if (h == 0.0f) h = eps;  // a zero step would divide by zero in the forward difference
        x[j] = t + h;
        model(m, n, std::span<const float>(x.data(), n), wa, iflag);
        if (iflag < 0) return;
        // The saved value is put back, since subtracting h could leave a rounding error in x.
        x[j] = t;
        for (int i = 0; i < m; ++i) fjac(i, j) = (wa[i] - fvec[i]) / h;
    }
}

void LM_Difference_Core(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                        std::span<float> fvec, float ftol, float xtol, float gtol, int maxfev, float epsfcn,
                        int mode, float factor, int nprint, int& info, int& nfev, Matrix<float>& fjac,
                        std::vector<int>& ipvt, bool* factored) {
    auto residuals = [&](std::span<const float> xv, std::span<float> f, int& iflag) {
        model(m, n, xv, f, iflag);
    };
    auto jacobian = [&](int& iflag) {
        Forward_Difference_Jacobian(model, m, n, x, fvec, fjac, iflag, epsfcn);
        // Each difference Jacobian costs n model calls. trust_region holds the same nfev by
        // reference, so they count towards maxfev.
        nfev += n;
    };
    auto print = [&](int& iflag) { model(m, n, leading(x, n), fvec, iflag); };
    trust_region(m, n, x, fvec, fjac, ftol, xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt,
                 factored, residuals, jacobian, print);
}

void LM_Simple_Difference(const LM_Residual_Model& model, int m, int n, std::span<float> x,
                          std::span<float> fvec, float tol, int nprint, int& info, std::vector<int>& ipvt) {
    info = 0;
    if (n <= 0 || n > m || tol < 0.0f) return;
    Matrix<float> fjac(m, n);
    int nfev = 0;
    // Both tolerances are tol and gtol is 0, so the gradient test passes only for an exact zero.
    // For n = 3 the limit is 200 * 4 = 800 evaluations, including those spent on differences.
    LM_Difference_Core(model, m, n, x, fvec, tol, tol, 0.0f, 200 * (n + 1), 0.0f, 1, 100.0f, nprint, info,
                       nfev, fjac, ipvt);
    // A gradient at rounding level is reported under the same code as one that passed the gradient
    // test.
    if (info == 8) info = 4;
}

void LM_Simple_Derivative(const LM_Jacobian_Model& model, int m, int n, std::span<float> x,
                          std::span<float> fvec, Matrix<float>& fjac, float tol, int nprint, int& info,
                          std::vector<int>& ipvt) {
    info = 0;
    if (n <= 0 || n > m || tol < 0.0f) return;
    int nfev = 0, njev = 0;
    // Calls for the Jacobian go to njev and do not use up this limit, which is 400 for n = 3.
    // After a normal end the upper triangle of fjac holds R in pivoted column order, no longer the
    // Jacobian.
    LM_Derivative_Core(model, m, n, x, fvec, fjac, tol, tol, 0.0f, 100 * (n + 1), 1, 100.0f, nprint, info,
                       nfev, njev, ipvt);
    if (info == 8) info = 4;
}

}  // namespace odx
