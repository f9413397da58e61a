#include "least_squares/lm_drivers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "least_squares/lm_core.h"
#include "math/lu_decomposition.h"
#include "math/singular_value_decomposition.h"
#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

constexpr float no_chi2 = 1.0e35f;
constexpr float undefined_sigma = 99999.9f;

// (n, m, tol) check common to the three drivers; false with the text in message.
bool proper_input(int n, int m, float tol, std::string& message) {
    if (n > 0 && n <= m && tol >= 0.0f) return true;
    message = ftext::trimmed(
        rt::format("(2A,I5,A,I5,A,F10.7)", "Improper input parameters in LM-optimization (n,m,tol):",
                   " nb of free (refined) parameters: ", n, ", number of observations: ", m, ", tolerance: ", tol));
    return false;
}

// Codes of the state against nfree. A state beyond the record or the module matrices, more
// nonzero codes than n in plain mode, or a code outside 0..n in coded mode would make the
// fit read and write past its n free parameters: refused. Coded mode also wants each of
// 1..n carried by some parameter (a free parameter without one has no start value). Fewer
// nonzero codes than n in plain mode leave the last free parameters unused, as they come.
bool codes_fit(const LSQ_State_Type& state, int n, std::string& message) {
    bool fit = state.npar >= 0 && state.npar <= LSQ_Max_Parameters && n <= LSQ_Max_Parameters;
    if (fit && !state.coded_mode) {
        int count = 0;
        for (int i = 0; i < state.npar; ++i)
            if (state.refine_code[i] != 0) ++count;
        fit = count <= n;
    } else if (fit) {
        std::vector<bool> carried(n + 1, false);
        for (int i = 0; i < state.npar && fit; ++i) {
            const int k = state.refine_code[i];
            if (k < 0 || k > n)
                fit = false;
            else
                carried[k] = true;
        }
        for (int k = 1; k <= n && fit; ++k) fit = carried[k];
    }
    if (!fit) {
        message = ftext::trimmed(rt::format(
            "(A,I5,A,I5)", "Improper refinement codes in LM-optimization: nb of free (refined) parameters: ", n,
            ", number of model parameters: ", state.npar));
        Set_LSQ_Error(message);
    }
    return fit;
}

// A start whose residuals are not all finite numbers leaves the core no sum of squares to
// improve on: it would iterate on comparisons with NaN and report their outcome as a fit.
bool finite_start(float fnorm, std::string& message) {
    if (std::isfinite(fnorm)) return true;
    message =
        "Improper residuals in LM-optimization: the model gives values that are not finite numbers at the "
        "start point";
    Set_LSQ_Error(" => Residuals of the model are not finite numbers at the start point: no fit");
    return false;
}

// Free-parameter vector from the state; names of the free parameters into the module.
void collect_free(const LSQ_State_Type& state, int n, std::vector<float>& x, std::vector<float>& x_start) {
    x.assign(n, 0.0f);
    if (state.coded_mode) {
        for (int k = 1; k <= n; ++k)
            for (int i = 0; i < state.npar; ++i)
                if (state.refine_code[i] == k) {
                    x[k - 1] = state.value[i];
                    LSQ_Free_Names[k - 1] = state.name[i];
                    break;
                }
    } else {
        int j = 0;
        for (int i = 0; i < state.npar; ++i)
            if (state.refine_code[i] != 0) {
                x[j] = state.value[i];
                LSQ_Free_Names[j] = state.name[i];
                ++j;
            }
    }
    x_start = x;
}

// Refined values and standard deviations back into the state.
void write_back(LSQ_State_Type& state, const std::vector<float>& v_start, const std::vector<float>& x,
                const std::vector<float>& x_start, const std::vector<float>& s) {
    int j = 0;
    for (int i = 0; i < state.npar; ++i) {
        const int code = state.refine_code[i];
        if (code == 0) {
            state.sigma[i] = 0.0f;
        } else if (state.coded_mode) {
            const int k = code - 1;
            state.value[i] = v_start[i] + state.multiplier[i] * (x[k] - x_start[k]);
            state.sigma[i] = s[k] * state.multiplier[i];
        } else {
            state.value[i] = x[j];
            state.sigma[i] = s[j];
            ++j;
        }
    }
}

// Reduced chi-square of a residual norm: its square over max(1, m - n), or the norm
// itself when that large.
float reduced_chi2(float fnorm, int m, int n) {
    if (fnorm < 1.0e15f) return fnorm * fnorm / static_cast<float>(std::max(1, m - n));
    return fnorm;
}

// J^T J in parameter order from the factor R (upper triangle of fjac) and the pivots:
// C(ipvt[j], ipvt[k]) = (R^T R)(j, k). Returns false when an element is not finite.
bool curvature_from_factor(const Matrix<float>& fjac, const std::vector<int>& ipvt, int n) {
    const Matrix<float> r = Keep_Upper_Triangle(fjac, n);
    bool finite = true;
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            float sum = 0.0f;
            for (int i = 0; i < n; ++i) sum += r(i, j) * r(i, k);
            LSQ_Curvature_Matrix(ipvt[j], ipvt[k]) = sum;
            if (!std::isfinite(sum)) finite = false;
        }
    return finite;
}

Matrix<float> leading_block(const Matrix<float>& a, int n) {
    Matrix<float> b(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) b(i, j) = a(i, j);
    return b;
}

void store_block(Matrix<float>& a, const Matrix<float>& b, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a(i, j) = b(i, j);
}

// The curvature block scaled to unit diagonal (d: its diagonal, non-positive as 1), with
// the given value on the diagonal, into the work matrix.
void scaled_curvature(int n, float diagonal, std::vector<float>& d) {
    d.assign(n, 1.0f);
    for (int j = 0; j < n; ++j)
        if (LSQ_Curvature_Matrix(j, j) > 0.0f) d[j] = LSQ_Curvature_Matrix(j, j);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            LSQ_Work_Matrix(i, j) = LSQ_Curvature_Matrix(i, j) / std::sqrt(d[i] * d[j]);
    for (int j = 0; j < n; ++j) LSQ_Work_Matrix(j, j) = diagonal;
}

void invert_work_block(int n, bool& singular) {
    Matrix<float> w = leading_block(LSQ_Work_Matrix, n);
    Matrix<float> inv;
    Inverse_By_LU(w, inv, singular);
    store_block(LSQ_Work_Matrix, inv, n);
}

// What makes the three drivers' status texts differ.
struct Status_Words {
    const char* prefix;       // "Initial Chi2:" or "Tikhonov regularization:"
    const char* lead_3_4;     // leading blanks of the texts of codes 3, 4 and 8
    const char* code_7_tail;  // end of the text of code 7
};

void write_status(const Status_Words& words, int info, float shown, float tol, int maxfev,
                  LSQ_Conditions_Type& cond, std::string& message) {
    const std::string reached = "Convergence reached: ";
    const std::string lead3 = words.lead_3_4;
    switch (info) {
        case 1:
            message =
                rt::format("(A,G12.5,A,E12.5)", words.prefix, shown,
                           "     " + reached + "The relative error in the sum of squares is at most ", tol);
            break;
        case 2:
            message = rt::format(
                "(A,G12.5,A,E12.5)", words.prefix, shown,
                "     " + reached + "The relative error between x and the solution is at most ", tol);
            break;
        case 3:
            message = rt::format(
                "(A,G12.5,A,E12.5)", words.prefix, shown,
                lead3 + reached +
                    "The relative error in the sum of squares and the difference between x and the "
                    "solution are both at most ",
                tol);
            break;
        case 4:
        case 8:
            message = rt::format(
                "(A,G12.5,A)", words.prefix, shown,
                lead3 + reached +
                    "Residuals vector is orthogonal to the columns of the Jacobian to machine precision");
            break;
        case 5:
            message = rt::format(
                "(A,I6)",
                "Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                maxfev);
            break;
        case 6:
            message = rt::format("(A,E12.5,A)", "Convergence NOT reached: Provided tolerance ", tol,
                                 " is too small! No further reduction in the sum of squares is possible");
            break;
        case 7:
            message =
                rt::format("(A,E12.5,A)", "Convergence NOT reached: Provided tolerance ", tol,
                           std::string(" is too small! No further improvement in the approximate solution ") +
                               words.code_7_tail);
            break;
        default:
            break;
    }
    cond.converged = (info >= 1 && info <= 4) || info == 8;
    message = ftext::trimmed(message);
}

const char* const no_factor_text = " => No factorised Jacobian at the end of the fit: no standard deviations";

void copy_residuals(std::span<float> residuals, std::span<const float> fvec, int m) {
    if (residuals.empty() || m < 1) return;  // a negative m would copy from before fvec
    // more than the span holds would be written past it
    const int k = std::min<int>(m, static_cast<int>(residuals.size()));
    std::copy(fvec.begin(), fvec.begin() + k, residuals.begin());
}

// One diagnostic line group of (100G10.3).
void write_g10(int unit, const std::vector<float>& v) {
    rt::write(unit, "(100G10.3)", v);
}

}  // namespace

void LM_Der(const LM_Jacobian_Model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Type& state,
            float& chi2, bool /*flag*/, std::string& message, std::span<float> residuals) {
    const int n = cond.nfree;
    cond.converged = false;
    chi2 = no_chi2;
    message.clear();
    if (!proper_input(n, m, cond.tol, message)) return;
    if (!codes_fit(state, n, message)) return;

    std::vector<float> x, x_start;
    const std::vector<float> v_start(state.value.begin(), state.value.begin() + state.npar);
    collect_free(state, n, x, x_start);

    std::vector<float> fvec(m, 0.0f);
    Matrix<float> fjac(m, n);
    int iflag = 1;
    model(m, n, x, fvec, fjac, iflag);
    const float fnorm0 = Vector_Norm_Safe(m, fvec);
    if (!finite_start(fnorm0, message)) return;
    const float chi0 = reduced_chi2(fnorm0, m, n);

    int info = 0, nfev = 0, njev = 0;
    std::vector<int> ipvt;
    bool factored = false;
    LM_Derivative_Core(model, m, n, x, fvec, fjac, cond.tol, cond.tol, 0.0f, cond.ncyc, 1, 100.0f,
                       cond.nprint, info, nfev, njev, ipvt, &factored);
    chi2 = reduced_chi2(Vector_Norm_Safe(m, fvec), m, n);

    std::vector<float> s(n, 0.0f);
    if (!factored) {
        Set_LSQ_Error(no_factor_text);
    } else {
        Allocate_LSQ_Matrices();
        // A curvature that is not finite (a Jacobian with an infinite or undefined element)
        // inverts to standard deviations that are no numbers, with no error set: a failed
        // fit reported with deviations.
        if (!curvature_from_factor(fjac, ipvt, n)) {
            Set_LSQ_Error(" => Curvature matrix at the end of LM_Der is not finite: no standard deviations");
        } else {
            std::vector<float> d;
            scaled_curvature(n, 1.00001f, d);
            bool singular = false;
            invert_work_block(n, singular);
            if (singular) {
                for (int j = 0; j < n; ++j)
                    if (LSQ_Work_Matrix(j, j) <= 0.0f) {
                        message =
                            rt::format("(A,I3)", "Final Singular Matrix!, problem with parameter #", j + 1);
                        info = 0;
                        break;
                    }
                Set_LSQ_Error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
            } else {
                for (int j = 0; j < n; ++j) s[j] = std::sqrt(std::fabs(LSQ_Work_Matrix(j, j) / d[j]));
            }
        }
    }
    write_back(state, v_start, x, x_start, s);
    write_status({"Initial Chi2:", "     ", "x is possible"}, info, chi0, cond.tol, cond.ncyc, cond, message);
    copy_residuals(residuals, fvec, m);
}

void LM_Fit_Numeric(const LM_Residual_Model& model, int m, LSQ_Conditions_Type& cond, LSQ_State_Type& state,
                    float& chi2, std::string& message, std::span<float> residuals, std::optional<int> unit,
                    LM_Listing_Layout layout) {
    const char* header = layout == LM_Listing_Layout::spaced ? "(/,A,I5,A,/)" : "(A,I5,A)";
    const int n = cond.nfree;
    cond.converged = false;
    chi2 = no_chi2;
    message.clear();
    if (!proper_input(n, m, cond.tol, message)) return;
    if (!codes_fit(state, n, message)) return;

    std::vector<float> x, x_start;
    const std::vector<float> v_start(state.value.begin(), state.value.begin() + state.npar);
    collect_free(state, n, x, x_start);

    std::vector<float> fvec(m, 0.0f);
    int iflag = 1;
    model(m, n, x, fvec, iflag);
    const float f0 = Vector_Norm_Safe(m, fvec);
    if (!finite_start(f0, message)) return;
    const float chi0 = reduced_chi2(f0, m, n);

    if (cond.ncyc < 5 * n) cond.ncyc = 200 * (n + 1);
    const int maxfev = cond.ncyc;

    int info = 0, nfev = 0;
    Matrix<float> fjac(m, n);
    std::vector<int> ipvt;
    bool factored = false;
    LM_Difference_Core(model, m, n, x, fvec, cond.tol, cond.tol, 0.0f, maxfev, 0.0f, 1, 100.0f, cond.nprint,
                       info, nfev, fjac, ipvt, &factored);
    chi2 = reduced_chi2(Vector_Norm_Safe(m, fvec), m, n);

    std::vector<float> s(n, 0.0f);
    if (!factored) {
        Set_LSQ_Error(no_factor_text);
    } else {
        Allocate_LSQ_Matrices();
        // A curvature that is not finite goes through as it is: its standard deviations come
        // out as what the inversion makes of it.
        curvature_from_factor(fjac, ipvt, n);
        std::vector<float> d;
        scaled_curvature(n, 1.0001f, d);
        std::vector<float> diag_c(n);
        for (int j = 0; j < n; ++j) diag_c[j] = LSQ_Curvature_Matrix(j, j);
        if (unit) {
            rt::write(*unit, "(A,I5,A,/)", "  Output pseudo-Jacobian for ", n, " free parameters");
            std::vector<float> row(n);
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) row[j] = fjac(i, j);
                write_g10(*unit, row);
            }
            rt::write(*unit, header, "  Diagonal of the calculated Curvature matrix for ", n,
                      " free parameters");
            write_g10(*unit, diag_c);
            // The extremes of the whole work array: outside the n x n block it holds what
            // earlier fits left there (zeros at program start).
            const auto [lo_it, hi_it] =
                std::minmax_element(LSQ_Work_Matrix.data.begin(), LSQ_Work_Matrix.data.end());
            const float lo = *lo_it, hi = *hi_it;
            rt::write(*unit, "(A,G14.4)", "  Maxvalue of Correl before inversion: ", hi);
            rt::write(*unit, "(A,G14.4)", "  Minvalue of Correl before inversion: ", lo);
        }
        bool singular = false;
        invert_work_block(n, singular);
        if (unit) {
            std::vector<float> v(n), var(n);
            for (int j = 0; j < n; ++j) {
                v[j] = LSQ_Work_Matrix(j, j);
                var[j] = v[j] / diag_c[j];
            }
            rt::write(*unit, header, "  Diagonal of the Inverse Correlation matrix for ", n,
                      " free parameters");
            write_g10(*unit, v);
            rt::write(*unit, header, "  Variances for ", n, " free parameters");
            write_g10(*unit, var);
        }
        if (!singular) {
            for (int j = 0; j < n; ++j) s[j] = std::sqrt(std::fabs(LSQ_Work_Matrix(j, j) / d[j]));
        } else {
            // a zero diagonal would give an infinite or NaN sigma; a negative one is no curvature
            for (int j = 0; j < n; ++j)
                s[j] = diag_c[j] <= 0.0f ? undefined_sigma
                                         : std::sqrt(std::fabs(LSQ_Work_Matrix(j, j) / diag_c[j]));
            Set_LSQ_Error(
                " => Singular Matrix at the end of LM_Der for calculating std deviations ... "
                "provided sigmas are dubious!");
        }
    }
    write_back(state, v_start, x, x_start, s);
    write_status({"Initial Chi2:", "    ", "x is possible"}, info, chi0, cond.tol, maxfev, cond, message);
    copy_residuals(residuals, fvec, m);
}

void LM_Fit_Tikhonov(const LM_Jacobian_Model& model, int m, LSQ_Conditions_Type& cond, std::span<float> x,
                     std::span<float> sx, float& chi2, bool /*flag*/, std::string& message,
                     std::span<float> residuals) {
    const int n = cond.nfree;
    cond.converged = false;
    chi2 = no_chi2;
    message.clear();
    if (!proper_input(n, m, cond.tol, message)) return;
    if (static_cast<int>(x.size()) < n || static_cast<int>(sx.size()) < n || n > LSQ_Max_Parameters) {
        message = ftext::trimmed(rt::format(
            "(A,I5)", "Improper parameter vectors in LM-optimization: nb of free (refined) parameters: ", n));
        Set_LSQ_Error(message);
        return;
    }

    std::vector<float> fvec(m, 0.0f);
    Matrix<float> fjac(m, n);
    int iflag = 1;
    model(m, n, std::span<const float>(x.data(), n), fvec, fjac, iflag);
    // The start residuals are looked at: when they are not finite the core's sum of squares
    // is NaN, its gradient test passes on it and it ends at once with code 4, a convergence
    // reported for a fit that never ran (x as given, a NaN chi2).
    if (!finite_start(Vector_Norm_Safe(m, fvec), message)) return;

    if (cond.ncyc < 5 * n) cond.ncyc = 100 * (n + 1);
    const int maxfev = cond.ncyc;
    int info = 0, nfev = 0, njev = 0;
    std::vector<int> ipvt;
    bool factored = false;
    LM_Derivative_Core(model, m, n, x.first(n), fvec, fjac, cond.tol, cond.tol, 0.0f, maxfev, 1, 100.0f,
                       cond.nprint, info, nfev, njev, ipvt, &factored);
    chi2 = reduced_chi2(Vector_Norm_Safe(m, fvec), m, n);
    std::fill(sx.begin(), sx.end(), 0.0f);

    float lambda = 0.0f;
    if (!factored) {
        Set_LSQ_Error(no_factor_text);
    } else {
        Allocate_LSQ_Matrices();
        // A curvature that is not finite goes through as it is: the inversion and the
        // regularisations make of it what they can (sigmas 99999.9 when none inverts it).
        curvature_from_factor(fjac, ipvt, n);
        bool singular = false;
        Matrix<float> w;
        Inverse_By_LU(leading_block(LSQ_Curvature_Matrix, n), w, singular);
        if (singular) {
            Set_LSQ_Error(
                "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull "
                "(no standard deviations) ...");
            for (int attempt = 0; attempt < 4 && singular; ++attempt) {
                Matrix<float> u = leading_block(LSQ_Curvature_Matrix, n);
                std::vector<float> sv(n, 0.0f);
                Matrix<float> v(n, n);
                SVDcmp_sp(u, sv, v);
                lambda = 1.0e-6f * *std::max_element(sv.begin(), sv.end());
                for (float& e : sv) e += lambda;
                // U (diag(w) V^T)
                Matrix<float> wvt(n, n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) wvt(i, j) = sv[i] * v(j, i);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        float sum = 0.0f;
                        for (int k = 0; k < n; ++k) sum += u(i, k) * wvt(k, j);
                        LSQ_Curvature_Matrix(i, j) = sum;
                    }
                Inverse_By_LU(leading_block(LSQ_Curvature_Matrix, n), w, singular);
                if (!singular)
                    Set_LSQ_Error(
                        "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger "
                        "Standard Deviations");
            }
        }
        std::vector<float> dw(n);
        for (int j = 0; j < n; ++j) dw[j] = w(j, j);
        if (!singular) {
            const float scale = std::max(chi2, 1.0f);
            for (int j = 0; j < n; ++j) sx[j] = std::sqrt(std::fabs(dw[j]) * scale);
        } else {
            for (int j = 0; j < n; ++j) {
                sx[j] = undefined_sigma;
                if (dw[j] <= 0.0f) dw[j] = 1.0f;
            }
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) LSQ_Work_Matrix(i, j) = w(i, j) / std::sqrt(dw[i] * dw[j]);
    }
    write_status({"Tikhonov regularization:", "     ", "x seems to be possible"}, info, lambda, cond.tol,
                 maxfev, cond, message);
    copy_residuals(residuals, fvec, m);
}

}  // namespace odx
