// Instrumental broadening of the powder spectrum with an angle-dependent pseudo-Voigt
// (Thompson-Cox-Hastings widths), optionally with a second wavelength.
#include <cmath>

#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {

// Builds the broadened spectrum from the raw one, with Engine_Model and two global arrays as the
// shared state. GOSPEC refreshes raw_spectrum through GETSPC when the recalculation flag is 1 or
// no cost evaluation has been counted, and stops if ok is false. It then looks for the end of the
// fall from the origin and hands that angle to PV, which spreads the raw points into
// broadened_spectrum. PV switches broadening off in the model when it finds its parameters
// unusable.
void GOSPEC(const std::string& input_name, const std::string& /*output_name*/, bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    if (recalc_raw_spectrum == 1 || cost_evaluations == 0) ok = GETSPC(AGLQ16, input_name);
    if (!ok) return;
    double cut_off = 0.0;
    if (m.th2_min == 0.0 && m.trim_origin) {
        const int n_high = int((m.th2_max - m.th2_min) / 2.0 / m.d_theta) + 1;
        int found = 0;
        // The search starts by comparing the third point with the second, so a rise right at the
        // origin is ignored. For 90, 40, 10, 25 the first rise is at i = 4 and cut_off becomes 3 *
        // d_theta.
        for (int i = 3; i <= n_high; ++i) {
            if (raw_spectrum[std::size_t(i - 1)] > raw_spectrum[std::size_t(i - 2)]) {
                found = i;
                break;
            }
        }
        if (found > 0) {
            cut_off = (found - 1) * m.d_theta;
        } else {
            rt::write(6, "(a)", " No peaks were found in spectrum.");
        }
        ok = true;
    }
    switch (m.broadening) {
        case 3:
        case 4:
        case 5: PV(cut_off); break;
        case 0: break;
        default: rt::write(6, "(a)", " Instrumental broadening type is undefined in GOSPEC."); return;
    }
}

void PV(double& cut_off) {
    Engine_Model_Type& m = Engine_Model;
    const auto not_added = [&] {
        rt::write(6, "(a)", "  pseudo-Voigt instrumental broadening not added");
        // The zero stays in the shared model, so later GOSPEC calls skip PV until broadening is
        // set again.
        m.broadening = 0;
    };
    if (m.u == 0.0 && m.v == 0.0 && m.w == 0.0) {
        rt::write(6, "(a)", "  pseudo-Voigt parameters are zero in PV()");
        not_added();
        return;
    }
    if (m.pv_gamma < 0.0f || m.pv_gamma > 1.0f) {
        rt::write(6, "(a)", "  Illegal pseudo-Voigt gamma value in PV()");
        not_added();
        return;
    }
    if (cut_off < 0.0 || cut_off >= m.th2_max) {
        rt::write(6, "(a,g12.5,a)", "  PV: Cut-off angle ", cut_off, " is out of bounds. Angle reset to zero.");
        cut_off = 0.0;
    }
    const int i_min = int(cut_off / 2.0 / m.d_theta) + 1;
    const int n = m.n_points;
    // Contributions are added with += below, so the old contents must go first; points before
    // i_min stay at zero.
    std::fill(broadened_spectrum.begin(), broadened_spectrum.begin() + std::min<std::ptrdiff_t>(n, spectrum_capacity), 0.0);
    const float four_ln2 = 2.7725887f;
    const float pi = float(m.pi);
    const float s = float(2.0 * m.d_theta * m.rad2deg);
    // G_size joins the squared Gaussian width and so goes as 1/Dg^2, while L_size joins the
    // Lorentzian width itself and goes as 1/Dl.
    const float G_size = float(four_ln2 * m.lambda1 * m.lambda1 * m.rad2deg * m.rad2deg / (m.pi * double(m.Dg) * m.Dg));
    const float L_size = float(2.0 * m.lambda1 * m.rad2deg / (m.pi * double(m.Dl)));
    const float th0 = float(0.5 * m.th2_min);
    const bool doublet = m.lambda2 != 0.0;
    float eta = 0.0f;
    for (int k = i_min; k <= n; ++k) {
        const float theta = th0 + float(k * m.d_theta);
        const float t = std::tan(theta), c = std::cos(theta);
        const float HG2 = float((m.u * t + m.v) * t + m.w) + G_size / (c * c);
        const float HG = std::sqrt(HG2);
        const float HL = m.x * t + L_size / c;
        const float H = std::pow(std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL +
                                     2.42843f * std::pow(HG, 3.0f) * HL * HL + 4.47163f * HG * HG * std::pow(HL, 3.0f) +
                                     0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f),
                                 0.2f);
        const float q = HL / H;
        // q = 0 gives the floor of 1e-6 (Gaussian), q = 0.5 about 0.578, and q = 1 exhausts the
        // polynomial at 1 (Lorentzian).
        eta = std::max(1.0e-6f, ((0.11116f * q - 0.47719f) * q + 1.36603f) * q);
        // Written as !(H > 0) so that a NaN from the root of a negative HG2 is caught as well as a
        // zero width.
        if (HG2 < 0.0f || !(H > 0.0f)) {
            m.pv_gamma = eta;
            rt::write(6, "(a,g12.5)", " ERROR: pseudo-Voigt spread function is complex at theta = ", k * m.d_theta);
            rt::write(6, "(a)", "   u, v, w parameters are illegal.");
            rt::write(6, "(a)", "   pseudo-Voigt instrumental broadening not added");
            m.broadening = 0;
            return;
        }
        // Both parts have unit area and carry the step s, so a point's intensity is redistributed
        // rather than scaled.
        const float G = std::sqrt(four_ln2 / pi) * (1.0f - eta) * s / H;
        const float L = (2.0f * eta / pi) * s / H;
        const float J = (s / H) * (s / H);
        const float y = float(raw_spectrum[std::size_t(k - 1)]);
        if (y == 0.0f) continue;
        // With t = 1 and wavelengths 1.00 and 1.01 the shift is -1.146 degrees, which centres the
        // second peak 1.146 degrees above the first.
        const float d = doublet ? float(-2.0 * m.rad2deg * t * std::abs(m.lambda2 - m.lambda1) / m.lambda1) : 0.0f;
        const float yr = float(y * m.ratio);
        for (int i = i_min; i <= n; ++i) {
            const float j = float(i - k);
            // jj is the squared distance in units of the full width: at half a width it is 0.25,
            // where both profile terms fall to one half.
            const float jj = J * j * j;
            double add = (G * std::exp(-four_ln2 * jj) + L / (1.0f + 4.0f * jj)) * y;
            if (doublet) {
                const float r = (j * s + d) / H;
                add += (G * std::exp(-four_ln2 * r * r) + L / (1.0f + 4.0f * r * r)) * yr;
            }
            broadened_spectrum[std::size_t(i - 1)] += add;
        }
    }
    m.pv_gamma = eta;
}

}  // namespace stackfold
