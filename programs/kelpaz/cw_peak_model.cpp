/*
 * Evaluates a powder-pattern model, background plus peaks, at one point x, with optional
 * derivatives for a least-squares fit. The point with index 1 turns the parameter vector into
 * per-peak positions, widths, mixing values and intensities in the shared Peak_Values, and later
 * points reuse them. Each evaluation then interpolates the background, adds the nearby peak
 * profiles and spreads their partial derivatives over the parameters by the chain rule. The
 * residual function passes this evaluator to the fitting code.
 */
#include "kelpaz/cw_peak_model.h"

#include <algorithm>
#include <cmath>

#include "math/profiles/axial_divergence.h"
#include "runtime/format.h"
#include "zentrel/analysis/peak_fit_run.h"
#include "zentrel/analysis/peak_fit_state.h"

namespace kelpaz {
namespace {

using zentrel::Peak_Fit_Setup;
using zentrel::Picked_Background;

// Parameters are laid out as 9 shared ones, Nbac background heights, then 4 per peak. With np = 29
// and Nbac = 8 this gives (29 - 9 - 8) / 4 = 3; too short a vector can give a negative count,
// which the caller clamps.
int peak_count(std::size_t np) {
    return (int(np) - 9 - Peak_Fit_Setup.Nbac) / 4;
}

// Partials of sqrt(U t^2 + V t + W) + Z / cos(theta). Each of the first three divides by the root
// hg, so they are set to zero when it is tiny.
void width_derivs(float t, float hg, float cos_theta, float z, float& du, float& dv, float& dw, float& dz) {
    if (hg > 1.0e-4f) {
        du = 0.5f * t * t / hg;
        dv = 0.5f * t / hg;
        dw = 0.5f / hg;
    } else {
        du = dv = dw = 0.0f;
    }
    dz = z > 1.0e-6f ? 1.0f / cos_theta : 0.0f;
}

void peak_values(std::span<const float> p) {
    const int npa = peak_count(p.size());
    Peak_Values.resize(std::size_t(std::max(npa, 0)));
    const float R = p[0], U = p[3], V = p[4], W = p[5], Z = p[6], eta0 = p[7], X = p[8];
    const bool two = Peak_Fit_Setup.Jobt == 1 || Peak_Fit_Setup.Jobt == 3;
    const float ratio = Peak_Fit_Setup.lambda_ratio;
    for (int k = 0; k < npa; ++k) {
        const std::size_t j = std::size_t(9 + Peak_Fit_Setup.Nbac + 4 * k);
        const float pos = p[j], I = p[j + 1], sF = p[j + 2], sE = p[j + 3];
        Cw_Peak_Values& v = Peak_Values[std::size_t(k)];
        const float c1 = 1.0f / (1.0f + R);
        v.int1 = I * c1;
        v.pos1 = pos;
        const float theta = 0.5f * pos / 57.29578f;
        const float t = std::tan(theta), c = std::cos(theta);
        const float hg = std::sqrt((U * t + V) * t + W);
        v.fwhm1 = hg + Z / c + sF;
        v.eta1 = eta0 + X * pos + sE;
        width_derivs(t, hg, c, Z, v.du1, v.dv1, v.dw1, v.dz1);
        if (two) {
            // Bragg's law for the same lattice spacing at the second wavelength. For pos = 60 and
            // ratio = 1.0025, s2 = 0.50125 and pos2 is about 60.165 degrees.
            const float s2 = ratio * std::sin(theta);
            const float theta2 = std::asin(s2);
            v.pos2 = 114.59156f * theta2;
            const float t2 = std::tan(theta2);
            // 1/cos(theta2): reciprocal square root with one Newton step.
            const float a = 1.0f - s2 * s2;
            float r = 1.0f / std::sqrt(a);
            r = r * (1.5f - 0.5f * a * r * r);
            const float hg2 = std::sqrt((U * t2 + V) * t2 + W);
            v.fwhm2 = hg2 + Z * r + sF;
            v.eta2 = eta0 + X * v.pos2 + sE;
            v.int2 = v.int1 * R;
            // Differentiating sin(theta2) = ratio * sin(theta) gives ratio * cos(theta) /
            // cos(theta2); r is that last reciprocal.
            v.dpos2 = ratio * c * r;
            width_derivs(t2, hg2, 1.0f / r, Z, v.du2, v.dv2, v.dw2, v.dz2);
        } else {
            v.pos2 = pos;
            v.int2 = 0.0f;
            v.fwhm2 = 0.0f;
            v.eta2 = 0.0f;
            v.dpos2 = 1.0f;
            v.du2 = v.dv2 = v.dw2 = v.dz2 = 0.0f;
        }
    }
}

}  // namespace

float Cw_Profile_Value(int i, float x, odx::LSQ_State_Type& state, bool derivatives, float* peaks_sum) {
    const std::size_t np = std::size_t(std::max(state.npar, 0));
    const std::span<const float> p(state.value.data(), np);
    const std::span<float> d = derivatives ? std::span<float>(state.derivative.data(), np) : std::span<float>{};
    // Points with other indices read the cached values, so index 1 must be evaluated first after
    // any parameter change.
    if (i == 1) peak_values(p);
    const bool derivs = derivatives;
    if (derivs) std::fill(d.begin(), d.end(), 0.0f);
    const int nbac = Peak_Fit_Setup.Nbac;
    const bool two = Peak_Fit_Setup.Jobt == 1 || Peak_Fit_Setup.Jobt == 3;
    const float R = p[0], S_L = p[1], D_L = p[2];

    // Background: the first interval that holds x.
    float B = 0.0f;
    for (int j = 0; j < nbac - 1; ++j) {
        const float x0 = Picked_Background.x[j], x1 = Picked_Background.x[j + 1];
        // An x on a shared node takes the lower interval because of the break; outside the nodes B
        // stays zero.
        if (x >= x0 && x <= x1) {
            const float s = (x - x0) / (x1 - x0);
            B = p[9 + j] + s * (p[10 + j] - p[9 + j]);
            if (derivs) {
                d[9 + j] = 1.0f - s;
                d[10 + j] = s;
            }
            break;
        }
    }
    if (i >= 1 && std::size_t(i) <= Fit_Bkg.size()) Fit_Bkg[std::size_t(i - 1)] = B;

    float sum = 0.0f, sum_y1 = 0.0f, sum_y2 = 0.0f;
    const int npa = int(Peak_Values.size());
    for (int k = 0; k < npa; ++k) {
        const Cw_Peak_Values& v = Peak_Values[std::size_t(k)];
        const std::size_t j = std::size_t(9 + nbac + 4 * k);
        float y1 = 0.0f, y2 = 0.0f;
        float dp1 = 0, dh1 = 0, de1 = 0, ds1 = 0, dd1 = 0, o1 = 0;
        float dp2 = 0, dh2 = 0, de2 = 0, ds2 = 0, dd2 = 0, o2 = 0;
        bool first = false, second = false;
        // Skips the profile call beyond 40 full widths from the centre: a width of 0.1 reaches 4
        // degrees each way.
        if (std::fabs(2.0f * (x - v.pos1) / v.fwhm1) < 80.0f) {
            odx::Axial_Divergence_Profile_Derivs(std::max(v.eta1, 1.0e-6f), v.fwhm1, S_L, D_L, x, v.pos1, dp1, dh1,
                                                 de1, ds1, dd1, o1, asymmetry_on, dl_zero);
            y1 = v.int1 * o1;
            first = true;
        }
        // Testing two first matters: in single-line mode fwhm2 is zero and must not be a divisor.
        if (two && std::fabs(2.0f * (x - v.pos2) / v.fwhm2) <= 80.0f) {
            odx::Axial_Divergence_Profile_Derivs(v.eta2, v.fwhm2, S_L, D_L, x, v.pos2, dp2, dh2, de2, ds2, dd2, o2,
                                                 asymmetry_on, dl_zero);
            y2 = v.int2 * o2;
            second = true;
        }
        sum += y1 + y2;
        sum_y1 += y1;
        sum_y2 += y2;
        if (!derivs || (!first && !second)) continue;
        const float I1 = v.int1, I2 = v.int2;
        d[j] += I1 * dp1 + I2 * dp2 * v.dpos2;
        const float I = p[j + 1];
        // d/dI of I c1 (O1 + R O2).
        const float c1 = 1.0f / (1.0f + R);
        // Both forms are equal for nonzero I; the second avoids dividing by zero.
        d[j + 1] += I != 0.0f ? (y1 + y2) / I : c1 * (o1 + R * o2);
        d[j + 2] += I1 * dh1 + I2 * dh2;
        d[j + 3] += I1 * de1 + I2 * de2;
        d[1] += I1 * ds1 + I2 * ds2;
        d[2] += I1 * dd1 + I2 * dd2;
        const float gh1 = I1 * dh1, gh2 = I2 * dh2;
        d[3] += gh1 * v.du1 + gh2 * v.du2;
        d[4] += gh1 * v.dv1 + gh2 * v.dv2;
        d[5] += gh1 * v.dw1 + gh2 * v.dw2;
        d[6] += gh1 * v.dz1 + gh2 * v.dz2;
        d[7] += I1 * de1 + I2 * de2;
        d[8] += I1 * de1 * v.pos1 + I2 * de2 * v.pos2;
        if (two && R == 0.0f) d[0] += I * c1 * (o2 - c1 * (o1 + R * o2));
    }
    if (derivs && two && R != 0.0f) d[0] = sum_y2 / R - (1.0f / (1.0f + R)) * (sum_y1 + sum_y2);
    if (peaks_sum) *peaks_sum = sum;
    return B + sum;
}

void Cw_Fit_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec, odx::Matrix<float>& fjac,
                      int& iflag) {
    const zentrel::Peak_Fit_Arrays work{Fit_X, Fit_Obs, Fit_Sigma, Fit_Weight, Fit_Calc};
    // The lambda drops the optional peaks_sum argument to match the four-argument callback.
    zentrel::Peak_Fit_Residuals(
        [](int i, float xi, odx::LSQ_State_Type& state, bool derivatives) {
            return Cw_Profile_Value(i, xi, state, derivatives);
        },
        work, Best_Chi2_Shown, m, n, x, fvec, fjac, iflag);
}

}  // namespace kelpaz
