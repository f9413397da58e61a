// Normalised powder peak shapes over 10^6 points: the pseudo-Voigt value as the
// pattern calculators spread reflections, and the value-and-derivative routines.
#include <benchmark/benchmark.h>

#include <array>

#include "math/profiles/peak_profile_functions.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kPointsPerPeak = 1000;

// 1000 reflections of 1000 points each, from -10 to +10 widths.
void BM_PseudoVoigtValue(benchmark::State& state) {
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            // The first parameter, the width, grows from 0.05 to about 0.15 and the second from
            // 0.3 to about 0.5, so no two reflections share a shape.
            const std::array<float, 2> par{0.05f + 0.0001f * r, 0.3f + 0.0002f * r};
            for (int i = 0; i < kPointsPerPeak; ++i) {
                // Scaled by the width, so every peak is sampled over the same relative range
                // whatever its reflection.
                const float x = par[0] * (-10.0f + 20.0f * i / kPointsPerPeak);
                sum += odx::Pseudo_Voigt_Profile(x, par);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PseudoVoigtValue)->Unit(benchmark::kMillisecond);

void BM_TchPseudoVoigtDerivatives(benchmark::State& state) {
    std::array<float, 3> d{};
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            const std::array<float, 2> par{0.04f + 0.0001f * r, 0.02f + 0.0001f * r};
            for (int i = 0; i < kPointsPerPeak; ++i) {
                // Here x runs from -1 to nearly +1 for every reflection, while both parameters
                // grow with r, so the range in widths shrinks along the loop.
                const float x = 0.1f * (-10.0f + 20.0f * i / kPointsPerPeak);
                float v;
                odx::TCH_Pseudo_Voigt_Derivatives(x, par, v, d);
                // One derivative joins the value in the sum, so that the result depends on both
                // outputs of the routine.
                sum += v + d[1];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_TchPseudoVoigtDerivatives)->Unit(benchmark::kMillisecond);

}  // namespace
