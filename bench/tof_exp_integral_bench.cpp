// exp(z) E1(z) over the arguments of the Lorentzian parts of the time-of-flight
// profiles (x = +-alpha delta over the peak windows, y = alpha H / 2), and at their
// conjugates (the same fraction and series); and the back-to-back exponential
// pseudo-Voigt at the points of a reflection, value alone and with its derivatives, as
// the two-phase time-of-flight example spans them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "math/profiles/tof_peak_shapes.h"

namespace {

std::vector<std::complex<double>> profile_arguments(bool conjugate) {
    std::vector<std::complex<double>> z;
    std::uint64_t s = 35;
    auto uniform = [&s]() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) * (1.0 / 9007199254740992.0);
    };
    for (int i = 0; i < 4096; ++i) {
        const double x = -130.0 + 260.0 * uniform();
        const double y = 1.8 + 11.5 * uniform() * uniform();
        z.emplace_back(x, conjugate ? -y : y);
    }
    return z;
}

void run(benchmark::State& state, bool conjugate) {
    const auto z = profile_arguments(conjugate);
    for (auto _ : state) {
        double sum = 0.0;
        for (const auto& v : z) sum += odx::Exp_Integral_E1(v).imag();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(z.size()));
}

void BM_ExpIntegral_UpperHalfPlanePlan(benchmark::State& state) { run(state, false); }
void BM_ExpIntegral_GeneralPath(benchmark::State& state) { run(state, true); }

// Reflections of d from 0.5 to 3 A with the example's widths and exponentials
// (alpha = 0.25746/d, beta = 0.09156 + 0.01733/d^4, sigma^2 = 258.295 d^4 + 10 d^2,
// gamma = 6.01471 d), each over its window of 8 (H + ln 4/alpha) below and
// 8 (H + ln 4/beta) above the peak, 400 points.
void point_run(benchmark::State& state, bool derivatives) {
    struct Peak {
        float alpha, beta, H, eta;
    };
    std::vector<Peak> peaks;
    for (int i = 0; i < 12; ++i) {
        const float d = 0.5f + 2.5f * static_cast<float>(i) / 11.0f;
        const float s2 = 258.295f * d * d * d * d + 10.0f * d * d;
        const float HG = 2.35482f * std::sqrt(s2), HL = 6.01471f * d;
        // The pseudo-Voigt widths of the mixing, as the profile set-up forms them.
        const float H = std::pow(std::pow(HG, 5.0f) + 2.69269f * std::pow(HG, 4.0f) * HL +
                                     2.42843f * std::pow(HG, 3.0f) * HL * HL +
                                     4.47163f * HG * HG * HL * HL * HL + 0.07842f * HG * std::pow(HL, 4.0f) +
                                     std::pow(HL, 5.0f),
                                 0.2f);
        const float q = HL / H;
        peaks.push_back({0.25746f / d, 0.09156f + 0.01733f / (d * d * d * d), H,
                         1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q});
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (const Peak& p : peaks) {
            odx::tof_detail::Back_To_Back_Shape s;
            odx::tof_detail::prepare_back_to_back(p.alpha, p.beta, p.H, p.eta, true, s);
            const double lo = -8.0 * (p.H + 1.3862944 / p.alpha), hi = 8.0 * (p.H + 1.3862944 / p.beta);
            double dv[6];
            for (int k = 0; k < 400; ++k) {
                const double delta = lo + (hi - lo) * k / 399.0;
                sum += odx::tof_detail::back_to_back_pseudo_voigt_at(s, delta, derivatives ? dv : nullptr);
                if (derivatives) sum += dv[0] + dv[2] + dv[4];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 12 * 400);
}

void BM_TOF_BackToBack_Point_Value(benchmark::State& state) { point_run(state, false); }
void BM_TOF_BackToBack_Point_Derivatives(benchmark::State& state) { point_run(state, true); }

}  // namespace

BENCHMARK(BM_ExpIntegral_UpperHalfPlanePlan);
BENCHMARK(BM_ExpIntegral_GeneralPath);
BENCHMARK(BM_TOF_BackToBack_Point_Value);
BENCHMARK(BM_TOF_BackToBack_Point_Derivatives);
