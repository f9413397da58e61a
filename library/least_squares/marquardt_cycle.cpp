#include <algorithm>
#include <cmath>

#include "least_squares/marquardt.h"
#include "math/lu_decomposition.h"
#include "runtime/format.h"

namespace odx {

namespace {

// The free parameters of a state: parameter numbers (0-based) in increasing order.
std::vector<int> free_parameters(const LSQ_State_Type& state) {
    std::vector<int> k;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int i = 0; i < std::min(state.npar, LSQ_Max_Parameters); ++i)
        if (state.refine_code[i] != 0) k.push_back(i);
    return k;
}

void singular_parameter(int j) {
    std::string name = LSQ_Free_Names[j - 1];
    // back() of an empty name would read before it
    while (!name.empty() && name.back() == ' ') name.pop_back();
    Set_LSQ_Error(
        rt::format("(A,I5,A,A)", " => Singular matrix!!, problem with parameter no.:", j, " -> ", name));
}

// Everything one cycle needs from its form (arrays or state record).
struct Cycle_Forms {
    std::function<void(int i, float& yc, std::span<float> der)>
        with_derivatives;                                                // at the current parameters
    std::function<void(int i, float& yc, std::span<const float> b)> at;  // at trial parameters b
    std::function<void()> rejected;                                      // after a rejected trial
    bool trials_begun_on_failure = false;  // Ntrials of a cycle ended by a singular inversion
};

struct Cycle_Result {
    int ifail = 0;
    int ntrials = 0;
    bool accepted = false;
    bool finished = false;  // false when the cycle returned at once (ifail 2)
    std::vector<float> b, sa;
};

Cycle_Result run_cycle(const Cycle_Forms& forms, std::span<const float> y, std::span<float> w,
                       std::span<float> yc, int n, int nfree, int weight, std::span<const float> a,
                       float& lambda, float& chi2) {
    Cycle_Result r;
    const int maxtr = n <= 2000 ? 40 : 20;
    std::vector<float> beta(nfree, 0.0f), der(nfree, 0.0f);
    Allocate_LSQ_Matrices();
    std::fill(LSQ_Curvature_Matrix.data.begin(), LSQ_Curvature_Matrix.data.end(), 0.0f);
    Matrix<float>& alpha = LSQ_Curvature_Matrix;

    // Normal equations, lower triangle.
    for (int i = 0; i < n; ++i) {
        forms.with_derivatives(i + 1, yc[i], der);
        if (weight == 1 && y[i] != 0.0f) w[i] = 1.0f / y[i];
        const float d = (y[i] - yc[i]) * w[i];
        for (int j = 0; j < nfree; ++j) {
            beta[j] += d * der[j];
            float* row = alpha.row(j);
            for (int k = 0; k <= j; ++k) row[k] += w[i] * der[j] * der[k];
        }
    }
    for (int j = 0; j < nfree; ++j)
        if (alpha(j, j) < 1.0e-30f) {
            singular_parameter(j + 1);
            r.ifail = 2;
            return r;
        }
    for (int j = 0; j < nfree; ++j)
        for (int k = 0; k < j; ++k) alpha(k, j) = alpha(j, k);

    auto weighted_chi2 = [&]() {
        float s = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float d = y[i] - yc[i];
            s += w[i] * d * d;
        }
        return s / static_cast<float>(n - nfree);
    };
    const float chi2_0 = weighted_chi2();

    r.b.assign(a.begin(), a.begin() + nfree);
    Matrix<float> s(nfree, nfree), inv;
    int ntr = 1;
    for (;;) {
        r.b.assign(a.begin(), a.begin() + nfree);
        for (int j = 0; j < nfree; ++j)
            for (int k = 0; k < nfree; ++k)
                s(j, k) = j == k ? 1.0f + lambda : alpha(j, k) / std::sqrt(alpha(j, j) * alpha(k, k));
        bool singular = false;
        Inverse_By_LU(s, inv, singular);
        for (int j = 0; j < nfree; ++j)
            for (int k = 0; k < nfree; ++k) LSQ_Work_Matrix(j, k) = inv(j, k);
        if (singular) {
            // The parameter whose pivot failed; the first one when only the determinant did.
            int jbad = 1;
            for (int j = 0; j < nfree; ++j)
                if (inv(j, j) < 1.0e-20f) {
                    jbad = j + 1;
                    break;
                }
            singular_parameter(jbad);
            r.ifail = 2;
            r.ntrials = forms.trials_begun_on_failure ? ntr : 0;
            return r;
        }
        if (lambda < 1.0e-20f) {
            chi2 = chi2_0;
            break;
        }
        for (int j = 0; j < nfree; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < nfree; ++k) sum += inv(j, k) * beta[k] / std::sqrt(alpha(j, j) * alpha(k, k));
            r.b[j] = a[j] + sum;
        }
        for (int i = 0; i < n; ++i) forms.at(i + 1, yc[i], r.b);
        chi2 = weighted_chi2();
        if (ntr == maxtr || lambda > 1.0e20f) {
            r.ifail = 1;
            break;
        }
        if (chi2 <= chi2_0) {
            r.accepted = true;
            break;
        }
        ++ntr;
        lambda *= 10.0f;
        if (forms.rejected) forms.rejected();
    }
    r.ntrials = ntr;
    r.sa.assign(nfree, 0.0f);
    for (int j = 0; j < nfree; ++j) r.sa[j] = std::sqrt(std::fabs(inv(j, j) / alpha(j, j)));
    lambda /= 10.0f;
    r.finished = true;
    return r;
}

int observations(int n, std::size_t nx, std::size_t ny, std::size_t nw, std::size_t nyc) {
    // a count above the points held would read past x, y, w or yc
    return std::max(0, std::min({n, static_cast<int>(nx), static_cast<int>(ny), static_cast<int>(nw),
                                 static_cast<int>(nyc)}));
}

// Working copy of the state record that the model of the state form receives.
LSQ_State_Type& cycle_copy() {
    static LSQ_State_Type copy;
    return copy;
}

}  // namespace

void Marquardt_Cycle_Arrays(const Marquardt_Model_Vector& model, std::span<const float> x,
                            std::span<const float> y, std::span<float> w, int n,
                            const LSQ_Conditions_Type& cond, std::span<float> a, std::span<float> sa,
                            float& lambda, std::span<float> yc, float& chi2, int& ifail, int& ntrials) {
    const int nobs = observations(n, x.size(), y.size(), w.size(), yc.size());
    // an nfree above the values held would read past a or sa
    const int nfree =
        std::clamp(std::min({cond.nfree, static_cast<int>(a.size()), static_cast<int>(sa.size())}), 0,
                   LSQ_Max_Parameters);
    std::span<const float> av(a.data(), nfree);
    Cycle_Forms forms;
    forms.with_derivatives = [&](int i, float& v, std::span<float> der) { model(i, x[i - 1], v, av, &der); };
    forms.at = [&](int i, float& v, std::span<const float> b) { model(i, x[i - 1], v, b, nullptr); };
    const Cycle_Result r = run_cycle(forms, y, w, yc, nobs, nfree, cond.weight, av, lambda, chi2);
    ifail = r.ifail;
    ntrials = r.ntrials;
    if (!r.finished) return;
    for (int j = 0; j < nfree; ++j) sa[j] = r.sa[j];
    if (r.accepted)
        for (int j = 0; j < nfree; ++j) a[j] = r.b[j];
}

void Marquardt_Cycle_Data(const Marquardt_Model_State& model, LSQ_Data_Type& data,
                          const LSQ_Conditions_Type& cond, LSQ_State_Type& state, float& lambda, float& chi2,
                          int& ifail, int& ntrials) {
    // a shorter yc would be written past its end
    if (static_cast<int>(data.yc.size()) < data.nobs) data.yc.resize(std::max(0, data.nobs), 0.0f);
    const int nobs = observations(data.nobs, data.x.size(), data.y.size(), data.w.size(), data.yc.size());
    const std::vector<int> free = free_parameters(state);
    // more free parameters than found would read past free
    const int nfree = std::min(static_cast<int>(free.size()), std::max(cond.nfree, 0));
    LSQ_State_Type& copy = cycle_copy();
    copy = state;
    std::vector<float> a(nfree);
    for (int j = 0; j < nfree; ++j) a[j] = copy.value[free[j]];

    Cycle_Forms forms;
    forms.with_derivatives = [&](int i, float& v, std::span<float> der) {
        model(i, data.x[i - 1], v, copy, true);
        for (int j = 0; j < nfree; ++j) der[j] = copy.derivative[free[j]];
    };
    forms.at = [&](int i, float& v, std::span<const float> b) {
        if (i == 1)
            for (int j = 0; j < nfree; ++j) copy.value[free[j]] = b[j];
        model(i, data.x[i - 1], v, copy, false);
    };
    forms.rejected = [&]() { copy = state; };
    forms.trials_begun_on_failure = true;
    const Cycle_Result r =
        run_cycle(forms, data.y, data.w, data.yc, nobs, nfree, cond.weight, a, lambda, chi2);
    ifail = r.ifail;
    ntrials = r.ntrials;
    if (!r.finished) return;
    int j = 0;
    // a larger npar would read past the state arrays of LSQ_Max_Parameters entries
    for (int k = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k) {
        if (state.refine_code[k] == 0 || j >= nfree) {
            state.sigma[k] = 0.0f;
            Marquardt_New_Values[k] = copy.value[k];
            Marquardt_Shifts[k] = 0.0f;
            continue;
        }
        Marquardt_New_Values[k] = r.b[j];
        Marquardt_Shifts[k] = r.b[j] - state.value[k];
        if (r.accepted) state.sigma[k] = r.sa[j];
        ++j;
    }
}

void Write_Marquardt_Cycle(int cycle, int lun, float chi2, const LSQ_State_Type& state) {
    rt::write(lun, "(/,/,A,I5,A,F14.6)", " => Cycle No.:", cycle, "  Chi2 =", chi2);
    rt::write(lun, "(/,/,A,/)",
              "              Name-Par       No.      Old-Value          Change        New-Value         "
              "Sigma        "
              "Change/Sigma");
    int j = 0;
    // The state's arrays hold LSQ_Max_Parameters entries: a larger npar would read past them.
    for (int k = 0; k < std::min(state.npar, LSQ_Max_Parameters); ++k) {
        if (state.refine_code[k] == 0) continue;
        std::string name = LSQ_Free_Names[j++];
        // back() of an empty name would read before it
        while (!name.empty() && name.back() == ' ') name.pop_back();
        const float ratio = state.sigma[k] > 1.0e-36f ? Marquardt_Shifts[k] / state.sigma[k] : 0.0f;
        rt::write(lun, "(A25,I6,A,F16.6,F16.6,F16.6,F16.6,F16.6)", " " + name, k + 1, " ", state.value[k],
                  Marquardt_Shifts[k], Marquardt_New_Values[k], state.sigma[k], ratio);
    }
}

}  // namespace odx
