/*
 * Works out the factor CORR that multiplies a reflection's calculated intensity, and the DERIV
 * entries of its refined extinction parameters. A base factor a is formed first; a zero vector or
 * an |Ipow| of 2 or more then ends the work early, and otherwise a is multiplied by the y of the
 * model in Ext_Model. FF and REFS of the row are inputs and have to be filled before the call.
 */
#include "single_crystal/extinction_correction.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "data/integrated_intensity_file.h"
#include "runtime/format.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/refinement_arrays.h"
#include "state/run_warnings.h"

namespace korvane {

namespace {

// Only the latest message survives, since each call overwrites the buffer; the text is padded or
// cut to 120 characters.
void fail(const odx::Vec3& h) {
    std::string line = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                       rt::format("(3f8.2)", h[0], h[1], h[2]) + "  Check cell parameters !!!";
    line.resize(120, ' ');
    Ext_Warning_Buffer = line;
    Ext_Warning_Flag = true;
}

// Parameter numbers count from 1, so number 5 goes to DERIV.data[4], and numbers outside the array
// are dropped. The value is assigned, not added, and replaces what the entry held.
void add_deriv(int number, float value) {
    if (number >= 1 && number <= static_cast<int>(DERIV.data.size())) DERIV.data[static_cast<std::size_t>(number - 1)] = value;
}

}  // namespace

void Extinction_Correction(int pattern, int row, int phase, const odx::Vec3& h, float s2, float lambda) {
    const int p = pattern - 1, r = row - 1, m = phase - 1;
    Phase_Record& ph = Phase_Records[static_cast<std::size_t>(m)];
    const Phase_Pattern_Record& pp = ph.Pattern[static_cast<std::size_t>(p)];
    auto& value = Phase_Pattern_Parameters[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Value;
    const auto& number = Phase_Pattern_Numbers[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)];
    const int ipow = Intensity_Summaries[static_cast<std::size_t>(m)][static_cast<std::size_t>(p)].Ipow;
    const float c0 = pp.Jtyp == 0 || pp.Jtyp == 2 ? 1.0e-6f : 1.0e-3f;

    float a = 1.0f;
    if (ph.Minus_K_Flag == "Y" && ph.EFF_MOMENT && IHKL(r, p) != 0) a = static_cast<float>(ph.Nvk);
    if (pp.Jtyp == -1 && REFS(r, 5, p) > 0.0f) a *= REFS(r, 5, p);
    float& corr = CORR(r, p);
    // For a zero vector the models would divide by sin(2 theta) = 0; DERIV is left untouched on
    // this way out.
    if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
        corr = a;
        return;
    }
    if (std::abs(ipow) >= 2) {
        corr = REFS(r, 0, p);
        return;
    }
    const float f2 = FF(r, p);
    const float sint = std::sqrt(s2) * lambda;
    auto ext = [&](int k) -> float& { return value[static_cast<std::size_t>(Slot_Ext1 - 1 + k)]; };
    auto ext_number = [&](int k) { return number[static_cast<std::size_t>(Slot_Ext1 - 1 + k)]; };
    switch (ph.Ext_Model) {
        case 1: {
            if (std::fabs(sint) > 1.0f) {
                corr = a;
                fail(h);
                return;
            }
            const float sin2t = std::sin(2.0f * std::asin(sint));
            const float x = 0.001f * lambda * lambda * lambda * f2 / sin2t;
            // Writes through the reference into the phase's parameters, so the reset value stays
            // for later calls. A negative one could make the argument of the root below negative.
            if (ext(0) < 0.0f) ext(0) = 1.0e-5f;
            const float y0 = 1.0f / std::sqrt(1.0f + ext(0) * x);
            corr = a * y0;
            // dy/dExt1 is -x y^3 / 2, here times f2 and divided by corr. With Ext1 x = 3, y0 is
            // 0.5 and its cube 0.125.
            if (ext_number(0) != 0) add_deriv(ext_number(0), -0.5f * x * y0 * y0 * y0 * f2 / corr);
            return;
        }
        case 4: {
            if (std::fabs(sint) > 1.0f) {
                corr = a;
                fail(h);
                return;
            }
            const float sin2t = std::sin(2.0f * std::asin(sint));
            // 4 s2 is 1/d^2, so the division cancels the length of h in the quadratic form q and
            // leaves the dependence on its direction.
            const float x = c0 * lambda * lambda * lambda * f2 / sin2t / (4.0f * s2);
            // The order of the products fixes which of Ext1 to Ext6 belongs to which term, for the
            // sum and for the derivatives alike.
            const float t[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
            float q = 0.0f;
            for (int k = 0; k < 6; ++k) q += ext(k) * t[k];
            const float y0 = 1.0f / std::sqrt(1.0f + x * q);
            corr = a * y0;
            const float g = -0.5f * x * y0 * y0 * y0;
            for (int k = 0; k < 6; ++k)
                if (ext_number(k) != 0) add_deriv(ext_number(k), t[k] * g * f2 / corr);
            return;
        }
        case 2:
        case 3: {
            const float theta = std::asin(sint);
            // sint is sqrt(s2) lambda, so for Jtyp -1 this is 1/s2 whatever the wavelength, 4 for
            // s2 = 0.25.
            const float L = pp.Jtyp == -1 ? (lambda / sint) * (lambda / sint) : lambda / std::sin(2.0f * theta);
            const float tbar = REFS(r, 0, p), A = REFS(r, 1, p), B = REFS(r, 2, p);
            const float rstar = ext(0), g = ext(1);
            const float rho = 1.5f * rstar / L;
            float phi, psi;
            // psi is defined so that in both models d(rho phi)/d rho = phi (1 - rho phi psi) and d
            // phi/d g = rho phi^2 psi / g; one pair of derivative lines below then serves both.
            // For model 3 with rho = 1.5 and g = 1, phi is 0.5.
            if (ph.Ext_Model == 2) {
                phi = 1.0f / std::sqrt(1.0f + rho * rho / (2.0f * g * g));
                psi = rho * phi / (2.0f * g * g);
            } else {
                phi = 1.0f / (1.0f + rho / (1.5f * g));
                psi = 1.0f / (1.5f * g);
            }
            const float x = rho * phi * tbar * f2 / 1.5f;
            const float y = 1.0f / std::sqrt(1.0f + 2.0f * x + A * x * x / (1.0f + B * x));
            corr = a * y;
            if (ext_number(0) != 0 || ext_number(1) != 0) {
                const float bx = 1.0f + B * x;
                const float dydx = -y * y * y * (1.0f + A * x * (1.0f + B * x / 2.0f) / (bx * bx));
                if (ext_number(0) != 0)
                    add_deriv(ext_number(0), (x / rstar) * (1.0f - rho * phi * psi) * dydx * f2 / corr);
                if (ext_number(1) != 0) add_deriv(ext_number(1), (x * rho * phi * psi / g) * dydx * f2 / corr);
            }
            return;
        }
        default:
            corr = a;
            return;
    }
}

}  // namespace korvane
