/*
 * Builds the factor of a reflection as a product of terms. Reflection_Intensity_Factor collects
 * the records of the 1-based pattern and the RMua values of phases 1 to phase, then passes them to
 * Intensity_Factor, which changes no run state. There pat.Uni picks the formula, and in the
 * angle-dispersive one pat.Ilo picks the absorption, Lorentz and polarisation terms. The
 * correction curve at x multiplies the result last, except in the Uni 2 form, which returns before
 * it.
 */
#include "data/intensity_factor.h"

#include <cmath>
#include <vector>

#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"

namespace korvane {

namespace {

bool xray_pattern(const Pattern_Record& pat) { return pat.Job == 0 || pat.Job == 2; }

// Debye-Scherrer cylinder absorption, type 4: series below muR 3, fitted form above.
float cylinder_type4(float mu, float s, float s2) {
    if (mu < 3.0f) {
        const float c1 = 0.109561f * std::sqrt(s) - 26.0456f +
                         (25.99978f - 0.01911f * std::pow(s, 0.25f)) * std::exp(-0.024514f * s);
        const float c2 = s * ((1.219077f + 0.871081f * s) * std::sqrt(s) - 0.39499f - 0.2327f * s * s);
        return std::exp(-mu * (1.697653f +
                               mu * (c1 + mu * (c2 - 0.02489f - 1.31268f * s2 +
                                                mu * (0.003045f - 0.03305f * s2 + 0.018167f * s)))));
    }
    const float t = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * s, 148.4202f);
    const float q = 0.01433902f + s * (0.11075504f + s * (-0.0877629f + s * (0.1002088f - 0.0336778f * s)));
    // At mu 3 the base b is exactly 1, so the fitted form starts at q; as mu grows, b rises and
    // the result decays towards t.
    const float b = 1.0f + (mu - 3.0f) * ((0.013869f - 0.01249f * s) * std::exp(3.27094f * s) +
                                          (0.337894f + 13.77317f * s) / std::pow(1.0f + 11.53544f * s, 1.555039f));
    const float e = 1.163198f - 0.13576f * std::sqrt(s) + 1.933433f / std::pow(1.0f + 23.12967f * s, 1.686715f);
    return t + (q - t) / std::pow(b, e);
}

// Cor 1 takes the table even when Polynomial is set; the polynomial is tried for other values of
// Cor.
float correction_curve(const Intensity_Correction_Record& corr, int cor, float x) {
    const int n = std::min(corr.N, Max_Correction_Points);  // a count past Max_Correction_Points would read past the correction table
    if (cor == 1) {
        // An interval needs two points: a single point acts as a constant, an empty table as no
        // correction.
        if (n < 2) return n == 1 ? corr.y[0] : 1.0f;
        // Interval j (1-based) of the table: x(j) < x <= x(j+1).
        int j = odx::Locate_In_Sorted(std::span<const float>(corr.x.data(), n), n, x) + 1;
        // A position before the first point extends the first interval downwards.
        if (j < 1) j = 1;
        // Beyond the last point the last interval is extended (the next pair does not exist).
        if (j > n - 1) j = n - 1;
        const float x1 = corr.x[j - 1], x2 = corr.x[j];
        const float y1 = corr.y[j - 1], y2 = corr.y[j];
        // Two points at the same x would divide by zero below.
        if (x2 == x1) return y1;
        // With points (10, 1.0) and (20, 1.2), x = 25 gives 1.0 + 15 * 0.2 / 10 = 1.3.
        return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
    }
    if (corr.Polynomial && n >= 1) {
        float sum = corr.y[0];
        float p = 1.0f;
        for (int i = 1; i < n; ++i) {
            // p holds x to the power i, so y = {1, 0.01} at x = 50 gives 1.5.
            p *= x;
            sum += corr.y[i] * p;
        }
        return sum;
    }
    return 1.0f;
}

}  // namespace

float Intensity_Factor(const Pattern_Record& pat, const Intensity_Correction_Record& corr,
                       std::span<const float> rmua, int phase, float u, float sint, float cost, float x, int iw) {
    float f_out;
    if (pat.Uni == 1) {
        const float d = u;
        f_out = 0.5f * pat.Global_Parameters[Global_Lambda - 1] * d * d * d * d;
    } else if (pat.Uni == 2) {
        return u * u;
    } else {
        const float s = sint, s2 = sint * sint, c = cost;
        const float c2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);  // cos^2(2theta)
        const float mu = iw == 2 ? pat.Second_muR : pat.muR;
        const float psi = pat.PSD;
        const float sigma = 0.5f * pat.Sent0;
        const int ilo = pat.Ilo;
        const bool xray = xray_pattern(pat);

        float f_low = 1.0f;
        if (pat.Sent0 > 0.0f && (ilo == 0 || ilo == 3 || ilo == -1) && xray) {
            const float ss = odx::Sin_Deg_sp(sigma);
            // Falls linearly in sin(theta) below the half angle sigma and is 1 above it.
            if (s <= ss) f_low = s / ss;
        }
        float g = 1.0f;
        // At x = 2 psi both sines are equal and g is 2, which halves the Lorentz term below.
        if (ilo == 1) g = 1.0f + odx::Sin_Deg_sp(psi) / odx::Sin_Deg_sp(x - psi);

        float a = 1.0f;
        if (ilo == 5 || ilo == 6) {
            if (xray) {
                // Phases are layers in number order: each one before this phase attenuates the
                // beam by its own RMua, so renumbering phases changes the result.
                for (int i = 1; i < phase && i <= static_cast<int>(rmua.size()); ++i)
                    a *= std::exp(-2.0f * rmua[i - 1] / s);
                const float own = phase >= 1 && phase <= static_cast<int>(rmua.size()) ? rmua[phase - 1] : 0.0f;
                // Absorption within the layer itself; own = 0.5 and s = 0.5 give 0.5 * (1 -
                // exp(-2)) / 0.5 = 0.865. The threshold avoids 0/0.
                if (own > 1.0e-5f) a *= 0.5f * (1.0f - std::exp(-2.0f * own / s)) / own;
            }
        } else if (mu >= 1.0e-6f) {
            if (ilo == 0 || ilo == 3 || ilo == -2) {
                if (pat.Iabscor == 2)
                    a = std::exp(-(1.7133f - 0.0368f * s2) * mu + (0.0927f + 0.375f * s2) * mu * mu);
                else if (pat.Iabscor == 4)
                    a = cylinder_type4(mu, s, s2);
            } else if (ilo == 2) {
                a = std::exp(-mu / c) / c;
            } else if (ilo == 4) {
                const float sp = odx::Sin_Deg_sp(psi), sxp = odx::Sin_Deg_sp(x + psi);
                // With mu 0 both exponentials would be 1 and the factor 0, hence the enclosing
                // test on mu.
                a = (std::exp(-mu / sxp) - std::exp(-mu / sp)) / (1.0f - sp / sxp);
            }
        }

        if (ilo == 1)
            f_out = a / (2.0f * s2 * c * g);
        else if (ilo == -1)
            f_out = a;
        else
            f_out = a / (2.0f * s2 * c);

        if (pat.Job == 0 || (pat.Job == 2 && ilo != -1)) {
            const float k = pat.Rpolarz, cm = pat.Cthm;
            // Ins 4 is tested first, so it overrides the geometry's polarisation form and leaves
            // f_low out.
            if (pat.Ins == 4) {
                f_out *= (1.0f - k) + k * c2;
            } else if (ilo == 0 || ilo == 1 || ilo == 6) {
                f_out *= f_low * (1.0f + cm * c2);
            } else if (ilo == 2 || ilo == 4) {
                const float rc = std::sqrt(cm);
                // k weights two polarisation forms, one in cm and one in its square root, each
                // normalised to 1 at c2 = 1.
                f_out *= f_low * (k * (1.0f + cm * c2) / (1.0f + cm) + (1.0f - k) * (1.0f + rc * c2) / (1.0f + rc));
            } else if (ilo == 3 || ilo == -2) {
                f_out *= (1.0f - k) + k * c2;
            }
        }
        if (ilo == 6) {
            const float t = odx::Tan_Deg_sp(sigma);
            // Tends to 1 as sigma becomes small, since 0.5 * x is theta and the two reciprocal
            // sines then approach 2 / s.
            f_out *= (2.0f * s * t / (s2 - t * t * c * c)) /
                     ((1.0f / odx::Sin_Deg_sp(0.5f * x + sigma) + 1.0f / odx::Sin_Deg_sp(0.5f * x - sigma)) *
                      odx::Sin_Deg_sp(sigma));
        }
    }
    return f_out * correction_curve(corr, pat.Cor, x);
}

void Reflection_Intensity_Factor(int phase, int pattern, float u, float sint, float cost, float x, float& factor,
                                 int iw) {
    thread_local std::vector<float> rmua;   // made for every reflection: no allocation each time
    // Zero filling matters because the vector keeps its values between calls; entries past NPHT
    // stay 0 and so do not attenuate.
    rmua.assign(static_cast<std::size_t>(phase > 0 ? phase : 0), 0.0f);
    for (int i = 1; i <= phase && i <= NPHT; ++i) rmua[i - 1] = Phase_Records[i - 1].Pattern[pattern - 1].RMua;
    factor = Intensity_Factor(Pattern_Records[pattern - 1], Intensity_Corrections[pattern - 1], rmua, phase, u, sint,
                              cost, x, iw);
}

}  // namespace korvane
