// Intensities along chosen rods (streaks), integrated over consecutive l intervals and
// spread with Thompson-Cox-Hastings pseudo-Voigt profiles within each streak.
#include <cmath>

#include "math/profiles/peak_profile_functions.h"
#include "runtime/format.h"
#include "stackfold/stacking_engine.h"

namespace stackfold {

// Fills the raw intensities and the two-theta values, one point per l interval, with each streak
// starting at its own entry of streak_start. The integrator is passed in, so one loop serves both
// quadratures. The flag ok is lowered when an integration fails but is never set to true here, so
// the caller must do that beforehand.
void Scan_Streaks(L_Integrator integrator, bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    for (int s = 0; s < m.streak_count; ++s) {
        const int h = m.streak_h[std::size_t(s)], k = m.streak_k[std::size_t(s)];
        const double l0 = m.streak_l0[std::size_t(s)], l1 = m.streak_l1[std::size_t(s)];
        double dl = m.streak_dl[std::size_t(s)];
        if (l1 == l0) {
            rt::write(6, "(a)", " => Illegal input: l0 equals l1");
            rt::write(6, "(a,f10.5)", " => ERROR encountered in streak integration at l = ", l0);
            return;
        }
        // A zero step would divide by zero in the interval count, so the range is cut into 500
        // steps: l from 0 to 5 gives 0.01. The quotient carries the sign of the range, so it suits
        // a downward scan too.
        if (dl == 0.0) {
            rt::write(6, "(a)", " => Illegal zero value of dl entered");
            rt::write(6, "(a,f10.5,a)", " => A value of ", (l1 - l0) / 500.0, " is assumed");
            dl = (l1 - l0) / 500.0;
        } else if (l1 > l0 && dl < 0.0) {
            rt::write(6, "(a)", " => l1 is greater than l0. +ve dl assumed");
            dl = -dl;
        } else if (l0 > l1 && dl > 0.0) {
            rt::write(6, "(a)", " => l0 is greater than l1. -ve dl assumed");
            dl = -dl;
        }
        // Only announces the skip; the interval holding the origin is given zero intensity in the
        // loop below.
        if (h == 0 && k == 0 && l0 * l1 <= 0.0 && m.radiation == 2) {
            rt::write(6, "(a)", " => Cannot scan the origin with electron radiation");
            rt::write(6, "(a)", " => Origin will be skipped.");
        }
        for (double l : {l0, l1}) {
            // The limit is sin(theta) = 1, that is q2 = 4 / lambda^2. Only the two ends are
            // tested, and the scan goes on after the message.
            if (q2_of(h, k, l) > 4.0 / (m.lambda1 * m.lambda1)) {
                rt::write(6, "(1x,2i3,f10.5,a)", h, k, l, " exceeds 180 degree scattering angle!");
            }
        }
        // h and k stay fixed along a streak, so the rod is prepared once, before the integrator is
        // first called for it.
        Prepare_Rod(h, k);
        Calc_HK_Pair_Factors(h, k);
        // The added 1 counts both ends as starting points: l from 0 to 1 in steps of 0.1 gives 11
        // intervals, starting at 0.0 up to 1.0. Rounding absorbs the small error of the division.
        const int n = nint((l1 - l0) / dl + 1.0);
        for (int i = 0; i < n; ++i) {
            const int p = m.streak_start[std::size_t(s)] + i;
            // Points are numbered from 1. Running out of room ends this streak only; the loop then
            // turns to the next one.
            if (p < 1 || p > spectrum_capacity) break;
            double lo = l0 + i * dl, hi = lo + dl;
            const double lm = lo + 0.5 * dl;
            const double q2 = q2_of(h, k, lm);
            // The electron form factors diverge at the origin: an interval holding it is left out.
            const bool origin = m.radiation == 2 && h == 0 && k == 0 && std::min(lo, hi) <= 0.0 && std::max(lo, hi) >= 0.0;
            // A downward scan (negative dl) integrates each interval from its lower end: the
            // integrators refuse a reversed interval.
            bool iok = true;
            double y = origin ? 0.0 : integrator(h, k, std::min(lo, hi), std::max(lo, hi), iok);
            if (!iok) {
                rt::write(6, "(a,f10.5)", " => ERROR encountered in streak integration at l = ", lo);
                ok = false;
                return;
            }
            // The angle belongs to the middle of the interval. Capping the sine at 1 keeps asin
            // defined for points beyond the 180 degree limit.
            const double st = std::min(1.0, 0.5 * m.lambda1 * std::sqrt(q2));
            const double theta = std::asin(st);
            if (m.radiation == 0) {
                const double c2 = std::cos(2.0 * theta);
                // Polarisation factor for X-rays: 1 at zero angle, and one half at 2theta = 90
                // degrees, where the cosine vanishes.
                y *= (1.0 + c2 * c2) / 2.0;
            }
            raw_spectrum[std::size_t(p - 1)] = y;
            point_two_theta[std::size_t(p - 1)] = float(2.0 * theta * m.rad2deg);
        }
    }
}

void Spread_Streak_Profiles(std::span<const double> raw, std::span<const float> two_theta, std::span<double> result,
                            double u, double v, double w, float x, float Dg, float Dl, std::span<const int> starts,
                            int count, bool unbroadened) {
    Engine_Model_Type& m = Engine_Model;
    if (unbroadened) {
        std::copy(raw.begin(), raw.end(), result.begin());
        return;
    }
    // The profiles are summed into the result, so it has to start from zero.
    std::fill(result.begin(), result.begin() + std::min<std::ptrdiff_t>(m.n_points, std::ptrdiff_t(result.size())), 0.0);
    const double four_ln2 = 4.0 * std::log(2.0);
    const float G_size = float(four_ln2 * m.lambda1 * m.lambda1 * m.rad2deg * m.rad2deg / (double(Dg) * Dg * m.pi));
    const float L_size = float(2.0 * m.lambda1 * m.rad2deg / (m.pi * double(Dl)));
    for (int s = 0; s < count; ++s) {
        const int first = starts[std::size_t(s)];
        // The starts need count + 1 entries, and the last one is read as the last point itself,
        // not as one past it. For two streaks, starts of 1, 101 and 200 give the points 1 to 100
        // and 101 to 200.
        const int last = s + 1 < count ? starts[std::size_t(s + 1)] - 1 : starts[std::size_t(s + 1)];
        for (int j = first; j <= last; ++j) {
            const double theta = two_theta[std::size_t(j - 1)] * m.deg2rad / 2.0;
            const float c = float(std::cos(theta)), t = float(std::tan(theta));
            // The Gaussian width is built from squares, in degrees squared, with the size term
            // growing as 1 / cos^2. The sum must not be negative, or the root is not a number.
            const float HG = std::sqrt(float((u * t + v) * t + w) + G_size / (c * c));
            const float HL = x * t + L_size / c;
            const float H = std::pow(std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL + 2.42843f * std::pow(HG, 3.0f) * HL * HL +
                                         4.47163f * HG * HG * std::pow(HL, 3.0f) + 0.07842f * HG * std::pow(HL, 4.0f) + std::pow(HL, 5.0f),
                                     0.2f);
            const float q = HL / H;
            // The mixing share runs from Gaussian to Lorentzian: with HL = 0 it would be 0 and is
            // raised to 1.0e-6, and with HG = 0, q is 1 and the polynomial gives 1.36603 - 0.47719
            // + 0.11116 = 1.
            const float eta = std::max(1.0e-6f, ((0.11116f * q - 0.47719f) * q + 1.36603f) * q);
            m.tch_HG = HG;
            m.tch_HL = HL;
            m.tch_H = H;
            m.tch_eta = eta;
            const std::array<float, 2> par{H, eta};
            // Each point spreads its intensity only over its own streak, so neighbouring streaks
            // don't mix even where their angles overlap.
            for (int p = first; p <= last; ++p) {
                result[std::size_t(p - 1)] +=
                    odx::Pseudo_Voigt_Profile(two_theta[std::size_t(p - 1)] - two_theta[std::size_t(j - 1)], par) * raw[std::size_t(j - 1)];
            }
        }
    }
}

void Calc_Spectrum_TCH(const std::string& /*input_name*/, const std::string& /*output_name*/, bool& ok) {
    Engine_Model_Type& m = Engine_Model;
    rt::write(6, "(a)", " ");
    // The scan must come first: it fills the intensities and angles that the spreading reads.
    Scan_Streaks(m.adaptive_integration == 1 ? AGLQ16 : GLQ16, ok);
    Spread_Streak_Profiles(raw_spectrum, point_two_theta, broadened_spectrum, m.u, m.v, m.w, m.x, m.Dg, m.Dl,
                           m.streak_start, m.streak_count, m.unbroaden);
}

}  // namespace stackfold
