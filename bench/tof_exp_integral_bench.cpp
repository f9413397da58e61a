// exp(z) E1(z) over the arguments of the Lorentzian parts of the time-of-flight
// profiles (x = +-alpha delta over the peak windows, y = alpha H / 2): the plan of the
// upper half plane against the general path, which the conjugate arguments take and
// which is the earlier evaluation (forward fraction, tail-first fraction, power series).
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK(BM_ExpIntegral_UpperHalfPlanePlan);
BENCHMARK(BM_ExpIntegral_GeneralPath);
