/*
 * Computes the calculated intensity and its parameter derivatives at one time-of-flight point, and
 * feeds them to the least-squares callback. The parameter vector holds six global values, then
 * Nbac background values, then six values for each peak. The call for point 1 fills a file-level
 * cache of per-peak variances and sets the Lorentzian switch; calls for later points only read
 * them. Point 1 must therefore come first whenever the parameters change, and two parameter sets
 * cannot be evaluated in alternation.
 */
#include "tolvane/tof_peak_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "math/profiles/tof_peak_shapes.h"
#include "runtime/format.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"

namespace tolvane {
namespace {

using zentrel::Peak_Fit_Setup;
using zentrel::Picked_Background;

struct Peak_Values {
    float s2 = 0, d4 = 0, d2 = 0, d0 = 0;
};
std::vector<Peak_Values> peaks;

// The six globals make up one group of six, hence the minus one: with 3 background points and 21
// parameters, (21 - 3) / 6 - 1 gives 2 peaks.
int peak_count(std::size_t np) {
    return (int(np) - Peak_Fit_Setup.Nbac) / 6 - 1;
}

void peak_values(std::span<const float> p, std::span<const short> refined) {
    const int n = peak_count(p.size());
    const int first = Peak_Fit_Setup.Nbac + 6;
    peaks.assign(std::size_t(std::max(n, 0)), Peak_Values{});
    // A refined eta turns the switch on even while its value is zero. One peak with a Lorentzian
    // part turns it on for the whole pattern.
    bool lorentz = std::fabs(p[5]) > 1.0e-5f || refined[5] != 0;
    const float dtt1 = Peak_Fit_Setup.d_to_tof;
    for (int k = 0; k < n; ++k) {
        const std::size_t j = std::size_t(first + 6 * k);
        const float d = p[j] / dtt1;
        const float d2 = d * d, d4 = d2 * d2;
        Peak_Values& v = peaks[std::size_t(k)];
        v.s2 = p[2] * d4 + p[3] * d2 + p[4];
        // At or below this variance the factors stay zero, so the peak adds nothing to the
        // derivatives of the three global variance terms.
        if (v.s2 > 1.0e-4f) {
            v.d4 = d4;
            v.d2 = d2;
            v.d0 = 1.0f;
        }
        if (std::fabs(p[j + 5]) > 1.0e-5f || refined[j + 5] != 0) lorentz = true;
    }
    odx::TOF_Lorentzian_On = lorentz;
}

}  // namespace

float Tof_Profile_Value_Opt(int i, float x, std::span<const float> p, std::span<const short> refined,
                            std::span<float> d) {
    if (i == 1) peak_values(p, refined);
    const bool derivs = !d.empty();
    if (derivs) std::fill(d.begin(), d.end(), 0.0f);
    const int nbac = Peak_Fit_Setup.Nbac;
    // Background: the first pair that brackets x, else the line through points 1 and 2.
    int j0 = -1;
    for (int j = 0; j < nbac - 1; ++j)
        if (Picked_Background.x[j] <= x && x <= Picked_Background.x[j + 1]) {
            j0 = j;
            break;
        }
    // Outside the picked points the first segment is extended, so h may be negative or above 1.
    if (j0 < 0) j0 = 0;
    float B = 0.0f;
    if (nbac >= 2) {
        const float x0 = Picked_Background.x[j0], x1 = Picked_Background.x[j0 + 1];
        // With points at 1000 and 2000 and x = 1250, h is 0.25, and the two background derivatives
        // are 0.75 and 0.25.
        const float h = (x - x0) / (x1 - x0);
        B = p[6 + j0] + h * (p[7 + j0] - p[6 + j0]);
        if (derivs) {
            d[6 + j0] = 1.0f - h;
            d[7 + j0] = h;
        }
    } else if (nbac == 1) {
        B = p[6];
        if (derivs) d[6] = 1.0f;
    }
    float sum = 0.0f;
    const int first = nbac + 6;
    for (std::size_t k = 0; k < peaks.size(); ++k) {
        const std::size_t j = std::size_t(first) + 6 * k;
        const float T = p[j], I = p[j + 1];
        const float alpha = p[0] + p[j + 3], beta = p[1] + p[j + 4], eta = p[5] + p[j + 5];
        // The absolute value keeps the root real when a trial step makes the total variance
        // negative.
        const float H = 2.35482f * std::sqrt(std::fabs(peaks[k].s2 + p[j + 2]));
        const float delta = x - T;
        // The cutoff is asymmetric: alpha governs the side before the peak, beta the side after.
        // With alpha = 0.1 and H = 10 it is about 358 before the peak.
        const float reach = delta <= 0.0f ? 15.0f * (1.3862944f / alpha + H) : 15.0f * (1.3862944f / beta + H);
        if (std::fabs(delta) > reach) continue;
        float omega = 0.0f;
        if (derivs) {
            std::array<float, 6> dv{};
            odx::TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, eta, omega, dv);
            // dv: alpha, beta, delta, sigma^2, H, eta
            d[j] += -I * dv[2];
            d[j + 1] += omega;
            d[j + 2] += I * dv[3];
            d[j + 3] += I * dv[0];
            d[j + 4] += I * dv[1];
            d[j + 5] += I * dv[5];
            // Global parameters act on every peak, so their derivatives accumulate over the loop.
            d[0] += I * dv[0];
            d[1] += I * dv[1];
            d[5] += I * dv[5];
            d[2] += I * dv[3] * peaks[k].d4;
            d[3] += I * dv[3] * peaks[k].d2;
            d[4] += I * dv[3] * peaks[k].d0;
        } else {
            odx::TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, eta, omega);
        }
        sum += I * omega;
    }
    return B + sum;
}

float Tof_Profile_Value(int i, float x, std::span<const float> p, std::span<const short> refined) {
    return Tof_Profile_Value_Opt(i, x, p, refined, {});
}

float Tof_Profile_Derivs(int i, float x, std::span<const float> p, std::span<const short> refined,
                         std::span<float> d) {
    return Tof_Profile_Value_Opt(i, x, p, refined, d);
}

void Tof_Fit_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec, odx::Matrix<float>& fjac,
                       int& iflag) {
    const zentrel::Peak_Fit_Arrays work{Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc};
    zentrel::Peak_Fit_Residuals(
        [](int i, float xi, odx::LSQ_State_Type& state, bool derivatives) {
            const std::size_t np = std::size_t(std::max(state.npar, 0));
            const std::span<const float> p(state.value.data(), np);
            const std::span<const short> refined(state.refine_code.data(), np);
            return derivatives ? Tof_Profile_Derivs(i, xi, p, refined, std::span<float>(state.derivative.data(), np))
                               : Tof_Profile_Value(i, xi, p, refined);
        },
        work, Best_Chi2_Shown, m, n, x, fvec, fjac, iflag);
}

}  // namespace tolvane
