#include "single_crystal/laue_corrections.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/vector_utilities.h"
#include "runtime/format.h"
#include "single_crystal/extinction_correction.h"
#include "single_crystal/laue_reflection_lists.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/record_access.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_warnings.h"
#include "state/setup_state.h"

namespace korvane {

namespace {

constexpr int Max_Chebyshev_Flux = 60;
constexpr int Efficiency_Terms = 12;

float global_value(const Pattern_Record& p, int slot) {
    return p.Global_Parameters[static_cast<std::size_t>(slot - 1)];
}
int global_number(const Pattern_Record& p, int slot) {
    return p.Global_Numbers[static_cast<std::size_t>(slot - 1)];
}

void set_deriv(int number, float v) {
    if (number >= 1 && number <= static_cast<int>(DERIV.data.size()))
        DERIV.data[static_cast<std::size_t>(number - 1)] = v;
}

// Chebyshev polynomials by their cosine form on [-1, 1]; beyond it by the recurrence,
// which continues them smoothly. cos(j acos x) has no value there: a normalisation
// wavelength outside the band (or a stand-alone call at any wavelength) would turn the
// flux or the efficiency, and every intensity they multiply, into NaN.
float chebyshev(int j, float x) {
    if (std::fabs(x) <= 1.0f) return std::cos(static_cast<float>(j) * std::acos(x));
    float t0 = 1.0f, t1 = x;
    if (j == 0) return t0;
    for (int k = 2; k <= j; ++k) {
        const float t2 = 2.0f * x * t1 - t0;
        t0 = t1;
        t1 = t2;
    }
    return t1;
}

float band_variable(const Pattern_Record& p, float lambda) {
    const float width = p.Lambda_max - p.Lambda_min;
    // An empty band (Lambda_min = Lambda_max) would divide by 0 and turn the flux, the
    // efficiency and every intensity they multiply into NaN: all wavelengths are its middle.
    if (!(std::fabs(width) > 0.0f)) return 0.0f;
    return 2.0f * (lambda - 0.5f * (p.Lambda_min + p.Lambda_max)) / width;
}

// Number of leading Chebyshev flux coefficients whose magnitude exceeds 1e-10.
int flux_terms(const Pattern_Record& p) {
    int n = 0;
    while (n < Max_Chebyshev_Flux && std::fabs(global_value(p, Laue_First_Flux + n)) > 1.0e-10f) ++n;
    return n;
}

// Interval (0-based j, with a[j] <= x <= a[j+1]) of an ascending table of n >= 2 points.
int interval_of(std::span<const float> a, int n, float x) {
    return std::clamp(odx::Locate_In_Sorted(a, n, x), 0, n - 2);  // an index outside 0..n-2 would read past the table and its neighbour
}

void extinction_warning(const odx::Vec3& h) {
    std::string line = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                       rt::format("(3f8.2)", h[0], h[1], h[2]) + "  Check cell parameters !!!";
    line.resize(120, ' ');
    Ext_Warning_Buffer = line;
    Ext_Warning_Flag = true;
}

void set_factor(std::vector<float>& v, int entry, float x) {
    if (entry >= 1 && entry <= static_cast<int>(v.size())) v[static_cast<std::size_t>(entry - 1)] = x;
}

}  // namespace

void Chebyshev_Differences(int pattern, float lambda, int n, std::span<float> d) {
    const Pattern_Record& p = pattern_of(pattern);
    const float x = band_variable(p, lambda), xn = band_variable(p, p.Lambda_norm);
    for (int j = 1; j <= n && j <= static_cast<int>(d.size()); ++j)
        d[static_cast<std::size_t>(j - 1)] = chebyshev(j, x) - chebyshev(j, xn);
}

void Laue_Correction_Factors(int pattern, int row, int phase, const odx::Vec3& h, float s, float lambda,
                             float f2, int entry) {
    const int p = pattern - 1, r = row - 1, m = phase - 1;
    const Pattern_Record& pat = pattern_of(pattern);
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    auto& value = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const auto& number = Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    Laue_Observation_Factors_Record& lf = Laue_Observation_Factors;
    float& corr = CORR(r, p);

    // 1-2. Lorentz factor (none for a pattern with extinction alone); satellites of
    // +-k pairs count every arm when the effective moment is refined.
    const bool extinction_only = pat.Inc_Spect == 0 && pat.Abs_Model == 0 && pat.Det_Eff == 0;
    float lp = extinction_only ? 1.0f : REFS(r, 2, p);
    if (ph.Minus_K_Flag == "Y" && ph.EFF_MOMENT && IHKL(r, p) != 0) lp *= static_cast<float>(ph.Nvk);
    if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
        corr = lp;
        return;
    }

    // 4. Extinction.
    const float sint = s * lambda;
    auto ext = [&](int k) -> float& { return value[static_cast<std::size_t>(Slot_Ext1 - 1 + k)]; };
    auto ext_number = [&](int k) { return number[static_cast<std::size_t>(Slot_Ext1 - 1 + k)]; };
    float y = 1.0f;
    corr = lp;
    if (ph.Ext_Model == 1) {
        if (std::fabs(sint) <= 1.0f) {
            const float x = 0.001f * lambda * lambda * lambda * f2 / std::sin(2.0f * std::asin(sint));
            if (ext(0) < 0.0f) ext(0) = 1.0e-5f;
            y = 1.0f / std::sqrt(1.0f + ext(0) * x);
            corr = lp * y;
            if (ext_number(0) != 0) set_deriv(ext_number(0), y < 1.0e-10f ? 0.0f : -0.5f * x * y * y);
        } else {
            extinction_warning(h);
        }
    } else if (ph.Ext_Model == 4) {
        if (std::fabs(sint) > 1.0f) {
            extinction_warning(h);
            return;
        }
        const float k0 = (pp.Jtyp & ~2) != 0 ? 0.001f : 1.0e-6f;
        const float x =
            k0 * lambda * lambda * lambda * f2 / (4.0f * std::sin(2.0f * std::asin(sint)) * s * s);
        const float t[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
        float q = 0.0f;
        for (int k = 0; k < 6; ++k) q += ext(k) * t[k];
        y = 1.0f / std::sqrt(1.0f + x * q);
        corr = lp * y;
        for (int k = 0; k < 6; ++k)
            if (ext_number(k) != 0) set_deriv(ext_number(k), -0.5f * x * y * y * t[k]);
    }
    if (ph.Ext_Model == 1 || ph.Ext_Model == 4) set_factor(lf.Laue_Ext, entry, y);
    if (extinction_only) return;

    // 5. Incident spectrum.
    float flux = 1.0f;
    if (pat.Inc_Spect == 1) {
        const int n = flux_terms(pat);
        if (n > 0) {
            std::array<float, Max_Chebyshev_Flux> d{};
            Chebyshev_Differences(pattern, lambda, n, d);
            float sum = 0.0f;
            for (int j = 1; j <= n; ++j)
                sum += global_value(pat, Laue_First_Flux + j - 1) * d[static_cast<std::size_t>(j - 1)];
            flux = std::exp(-sum);
            for (int j = 1; j <= n; ++j)
                if (global_number(pat, Laue_First_Flux + j - 1) != 0)
                    set_deriv(global_number(pat, Laue_First_Flux + j - 1),
                              -d[static_cast<std::size_t>(j - 1)]);
        }
    } else if (pat.Inc_Spect == 2) {
        // The table as the set-up read it (wavelengths, and the fluxes in BK). A table of
        // one point, or two equal wavelengths, leaves no interval: dividing by its width of
        // 0 would make the flux infinite, so the flux is the point's; a pattern without a
        // table keeps 1 rather than reading past the arrays.
        const std::vector<float>* w = static_cast<std::size_t>(p) < Histogram_Wavelengths.size()
                                          ? &Histogram_Wavelengths[static_cast<std::size_t>(p)]
                                          : nullptr;
        const int nf = w ? std::min<int>(static_cast<int>(w->size()), BK.allocated ? BK.n1 : 0) : 0;  // more entries than BK holds would read past its rows
        if (nf >= 2 && p < BK.columns()) {
            const int j = interval_of(*w, nf, lambda);
            const float w1 = (*w)[static_cast<std::size_t>(j)], w2 = (*w)[static_cast<std::size_t>(j + 1)];
            const float f1 = BK(j, p), f2n = BK(j + 1, p);
            flux = w2 > w1 ? f1 + (lambda - w1) * (f2n - f1) / (w2 - w1) : f1;
        } else if (nf == 1) {
            flux = BK(0, p);
        }
    } else if (pat.Inc_Spect >= 3) {
        int c1 = 0, c2 = 0;
        float d1 = 0.0f, d2 = 0.0f;
        bool ok = false;
        Incident_Spectrum_Interpolate(pattern, lambda, flux, c1, d1, c2, d2, ok);
        if (!ok) {
            rt::write_list(6, "  Error in Incident_Spectrum_Interpolate");
        } else {
            if (c1 != 0) set_deriv(c1, flux < 1.0e-10f ? 0.0f : d1 / flux);
            if (c2 != 0) set_deriv(c2, flux < 1.0e-10f ? 0.0f : d2 / flux);
        }
    }
    set_factor(lf.Laue_Flux, entry, flux);
    float total = corr * flux;

    // 6. Detector efficiency.
    const float c = std::cos(BETI(r, p));
    float eff = 1.0f;
    if (pat.Det_Eff == 0) {
        eff = 1.0f / c;
    } else if (pat.Det_Eff == 1) {
        std::array<float, Efficiency_Terms> d{};
        Chebyshev_Differences(pattern, lambda, Efficiency_Terms, d);
        float sum = 0.0f;
        for (int j = 1; j <= Efficiency_Terms; ++j)
            sum += global_value(pat, Laue_First_Efficiency + j - 1) * d[static_cast<std::size_t>(j - 1)];
        eff = 1.0f + sum / c;
        for (int j = 1; j <= Efficiency_Terms; ++j) {
            const int code = global_number(pat, Laue_First_Efficiency + j - 1);
            if (code != 0)
                set_deriv(code, eff < 1.0e-10f ? 0.0f : (d[static_cast<std::size_t>(j - 1)] / c) / eff);
        }
    }
    set_factor(lf.Laue_Eff, entry, eff);
    if (entry >= 1 && entry <= static_cast<int>(lf.Laue_HKL.size()))
        lf.Laue_HKL[static_cast<std::size_t>(entry - 1)] = {static_cast<int>(std::lround(h[0])),
                                                            static_cast<int>(std::lround(h[1])),
                                                            static_cast<int>(std::lround(h[2]))};
    corr = total * eff;
}

void Incident_Spectrum_Interpolate(int pattern, float lambda, float& flux, int& code_1, float& d_1,
                                   int& code_2, float& d_2, bool& ok) {
    const Pattern_Record& pat = pattern_of(pattern);
    const int n = std::clamp(pat.Inc_Spect, 0, Max_Spectrum_Points);  // a count past Max_Spectrum_Points would read past the spectrum table
    flux = 1.0f;
    code_1 = code_2 = 0;
    d_1 = d_2 = 0.0f;
    ok = false;
    if (n < 2) return;
    const std::span<const float> x(pat.Spectrum_Wavelength.data(), static_cast<std::size_t>(n));
    if (lambda < x[0] || lambda > x[static_cast<std::size_t>(n - 1)]) return;
    const int j = interval_of(x, n, lambda);
    const float x1 = x[static_cast<std::size_t>(j)], x2 = x[static_cast<std::size_t>(j + 1)];
    // Two equal histogram wavelengths: t would be 0/0 and the flux NaN; the first counts.
    const float t = x2 > x1 ? (lambda - x1) / (x2 - x1) : 0.0f;
    const float f1 = global_value(pat, Laue_First_Flux + j), f2 = global_value(pat, Laue_First_Flux + j + 1);
    flux = f1 + t * (f2 - f1);
    code_1 = global_number(pat, Laue_First_Flux + j);
    code_2 = global_number(pat, Laue_First_Flux + j + 1);
    d_1 = code_1 != 0 ? 1.0f - t : 0.0f;
    d_2 = code_2 != 0 ? t : 0.0f;
    ok = true;
}

void Chebyshev_Difference_Sum(int pattern, float lambda, int n, std::span<const float> c, int stride,
                              float& sum, std::span<float> deriv, int deriv_stride) {
    sum = 0.0f;
    if (n < 1) return;
    std::vector<float> d(static_cast<std::size_t>(n));
    Chebyshev_Differences(pattern, lambda, n, d);
    for (int j = 0; j < n; ++j) {
        const std::size_t at = static_cast<std::size_t>(j * stride);
        if (at < c.size()) sum += c[at] * d[static_cast<std::size_t>(j)];
        const std::size_t to = static_cast<std::size_t>(j * deriv_stride);
        if (to < deriv.size()) deriv[to] = d[static_cast<std::size_t>(j)];
    }
}

void Incident_Spectrum_Chebyshev(int pattern, float lambda, int n, std::span<const float> c, int stride,
                                 float& flux, std::span<float> deriv, int deriv_stride) {
    flux = 1.0f;
    if (n < 1) return;
    float sum = 0.0f;
    Chebyshev_Difference_Sum(pattern, lambda, n, c, stride, sum, deriv, deriv_stride);
    flux = std::exp(-sum);
    for (int j = 0; j < n; ++j) {
        const std::size_t to = static_cast<std::size_t>(j * deriv_stride);
        if (to < deriv.size()) deriv[to] *= -flux;
    }
}

}  // namespace korvane
