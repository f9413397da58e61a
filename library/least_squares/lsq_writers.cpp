#include "least_squares/lsq_writers.h"

#include <algorithm>
#include <cmath>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

std::string padded(const std::string& s, std::size_t len) {
    std::string t = s.substr(0, len);
    t.resize(len, ' ');
    return t;
}

// Trailing blanks moved to the front.
std::string right_adjusted(const std::string& s, std::size_t len) {
    const std::string t = ftext::trimmed(s.substr(0, len));
    return std::string(len - t.size(), ' ') + t;
}

// Inverse of the scaled normal matrix -> covariances -> correlations in per cent, in
// place. Entries of a parameter whose curvature diagonal is zero are set to 0.
void correlations_in_percent(int n) {
    Matrix<float>& w = LSQ_Work_Matrix;
    const Matrix<float>& c = LSQ_Curvature_Matrix;
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            const float p = c(i, i) * c(j, j);
            w(i, j) = p > 0.0f ? w(i, j) / std::sqrt(p) : 0.0f;
            w(j, i) = w(i, j);
        }
    for (int i = 0; i < n; ++i) {
        const float t = std::sqrt(w(i, i));
        for (int j = i; j < n; ++j) {
            const float d = t * std::sqrt(w(j, j));
            // a zero or non-finite norm would print NaN or Inf correlations
            w(i, j) = d > 0.0f && std::isfinite(d) ? 100.0f * w(i, j) / d : 0.0f;
            w(j, i) = w(i, j);
        }
    }
}

// Correlation lines above the threshold and the count line.
void write_correlations(int unit, int n, int corrmax, const std::vector<std::string>& names,
                        std::size_t name_len) {
    const Matrix<float>& w = LSQ_Work_Matrix;
    rt::write(unit, "(/,A,/)", " => Correlation Matrix: ");
    int count = 0;
    for (int i = 0; i < n - 1; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (!(w(i, j) > static_cast<float>(corrmax))) continue;
            ++count;
            const long shown = std::lround(std::min(w(i, j), 100.0f));
            rt::write(unit, "(A,I4,A,I2,4A)", "    Correlation:", shown, " > ", corrmax,
                      "% for parameters:   ", right_adjusted(names[i], name_len), " & ",
                      padded(names[j], name_len));
        }
    if (count == 0)
        rt::write(unit, "(/,A,I2,A)", " => There is no correlations greater than ", corrmax, "% ");
    else
        rt::write(unit, "(/,A,I3,A,I2,A)", " => There are ", count, " values of Correlation > ", corrmax,
                  "%");
    rt::write(unit, "(/,/,A,/,A,/)", "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS",
              "      --------------------------------------------------------");
}

std::vector<std::string> free_names(int n) {
    // a negative count would build an iterator before LSQ_Free_Names
    return std::vector<std::string>(LSQ_Free_Names.begin(), LSQ_Free_Names.begin() + std::max(0, n));
}

// Correlations, final parameters and chi-square of the first two writers.
void write_final_listing(float chi2, int unit, const LSQ_Conditions_Type& cond, const LSQ_State_Type& state) {
    // a larger nfree would read past the arrays of LSQ_Max_Parameters entries
    const int n = std::clamp(cond.nfree, 0, LSQ_Max_Parameters);
    Allocate_LSQ_Matrices();
    correlations_in_percent(n);
    write_correlations(unit, n, cond.corrmax, free_names(n), LSQ_Name_Length);
    rt::write(
        unit, "(/,A,/)",
        "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation");
    int k = 0;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int i = 0; i < std::min(state.npar, LSQ_Max_Parameters); ++i) {
        if (state.refine_code[i] == 0) continue;
        ++k;
        rt::write(unit, "(I5,A,I6,2F20.5)", k, "    " + padded(state.name[i], LSQ_Name_Length), i + 1,
                  state.value[i], state.sigma[i]);
    }
    rt::write(unit, "(/,A,G13.5)", " => Final value of Chi2: ", chi2);
}

// The point file's unit: 22, unless the caller holds it (its report may be on 22).
// Opened there regardless, the caller's file would be disconnected and what it writes
// after the call lost.
int point_file_unit() {
    constexpr int preferred = 22;
    if (!rt::is_open(preferred)) return preferred;
    for (int u = rt::min_unit; u <= rt::max_unit; ++u)
        if (u != rt::keyboard_unit && u != rt::screen_unit && !rt::is_open(u)) return u;
    return -1;
}

}  // namespace

void Write_LSQ_Final_Results(float chi2, int unit, const LSQ_Conditions_Type& cond,
                             const LSQ_State_Type& state) {
    write_final_listing(chi2, unit, cond, state);
}

void Write_LSQ_Fit_Results(float chi2, float fl, int nobs, std::span<const float> x,
                           std::span<const float> yobs, std::span<const float> ycalc,
                           std::span<const float> w, int unit, const LSQ_Conditions_Type& cond,
                           const LSQ_State_Type& state, bool request) {
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    // an nobs above the points held would read past x or yobs
    const int np = std::max(0, std::min({nobs, static_cast<int>(x.size()), static_cast<int>(yobs.size()),
                                         static_cast<int>(ycalc.size()), static_cast<int>(w.size())}));
    for (int i = 0; i < np; ++i) {
        const float d = yobs[i] - ycalc[i];
        s1 += std::fabs(d);
        s2 += w[i] * d * d;
        s3 += yobs[i];
    }
    const float rfact = static_cast<float>(100.0 * s1 / s3);
    const float rwfact = static_cast<float>(100.0 * std::sqrt(s2 / s3));
    const float rex = static_cast<float>(100.0 * std::sqrt(static_cast<float>(nobs - cond.nfree) / s3));
    rt::write(unit, "(/,(3(A,F8.3)))", "  Rfact= ", rfact, "   Rwfact= ", rwfact, "   Rex= ", rex);
    rt::write(unit, "(/,A,F16.3)", "  Final value of Marquardt F-Lambda = ", fl);
    write_final_listing(chi2, unit, cond, state);
    if (!request) return;
    const int lun = point_file_unit();
    if (lun < 0 || !rt::open_write(lun, "LM_fit.xy").ok()) return;
    rt::write(lun, "(A)", "!        X             Y-obs          Y-calc           Sigma");
    for (int i = 0; i < np; ++i) {
        rt::write(lun, "(4F16.4)", x[i], yobs[i], ycalc[i], std::sqrt(1.0f / w[i]));
    }
    rt::close(lun);
}

void Write_LSQ_Svd_Results(float chi2, int unit, const LSQ_Conditions_Type& cond,
                           std::span<const float> values, std::span<const float> sigmas,
                           const std::vector<std::string>& names) {
    // an nfree above the entries held would read past values, sigmas or names
    const int n = std::clamp(std::min({cond.nfree, static_cast<int>(values.size()),
                                       static_cast<int>(sigmas.size()), static_cast<int>(names.size())}),
                             0, LSQ_Max_Parameters);
    Allocate_LSQ_Matrices();
    Matrix<float>& w = LSQ_Work_Matrix;
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            w(i, j) = 100.0f * w(i, j);
            w(j, i) = w(i, j);
        }
    std::size_t len = 1;
    for (int i = 0; i < n; ++i) len = std::max(len, names[i].size());
    write_correlations(unit, n, cond.corrmax, names, len);
    rt::write(unit, "(/,A,/)", "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
    for (int i = 0; i < n; ++i)
        rt::write(unit, "(A,I6,2F20.5)", "    " + padded(names[i], len), i + 1, values[i], sigmas[i]);
    rt::write(unit, "(/,A,G13.5)", " => Final value of Chi2: ", chi2);
    rt::write(unit, "(A)",
              " => Well-behaved LSQ-problems give Tikhonov regularization equal to zero (convergence status "
              "above)");
    rt::write(
        unit, "(A)",
        " => In ill-behaved LSQ-problems Tikhonov regularization is selected equal to 10^-6*Maximum(Singular "
        "Value) in SVDecomposition");
    if (chi2 > 1.0f)
        rt::write(unit, "(A)", " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
}

float Weighted_Chi2(int nu, int n, std::span<const float> a, std::span<const float> w,
                    std::span<const float> b) {
    float sum = 0.0f;
    // n above the entries held would read past a, w or b
    const int k =
        std::min({n, static_cast<int>(a.size()), static_cast<int>(w.size()), static_cast<int>(b.size())});
    for (int i = 0; i < k; ++i) {
        const float d = a[i] - b[i];
        sum += w[i] * d * d;
    }
    return sum / static_cast<float>(nu);
}

void Limit_Parameter_Shifts(std::span<float> x, std::span<float> sx, bool& limited,
                            const LSQ_Conditions_Type& cond, const LSQ_State_Type& state) {
    limited = false;
    int j = 0;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int i = 0; i < std::min(state.npar, LSQ_Max_Parameters); ++i) {
        if (state.refine_code[i] == 0) continue;
        if (j >= static_cast<int>(x.size()) || j >= static_cast<int>(sx.size())) return;
        const float v = state.value[i];
        // The divisor keeps its sign: a negative old value is never limited.
        if (std::fabs(v) > 1.0e-7f && std::fabs(x[j] - v) / v > 0.01f * cond.percent) {
            limited = true;
            x[j] = v;
            LSQ_Free_Names[j] = (ftext::trimmed(LSQ_Free_Names[j]) + "-*").substr(0, LSQ_Name_Length);
            sx[j] = 0.0f;
            Marquardt_New_Values[i] = v;
            Marquardt_Shifts[i] = 0.0f;
        }
        ++j;
    }
}

}  // namespace odx
