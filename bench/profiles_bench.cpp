// Peak shapes of the profile calculation, with their derivatives, over 10^6 points:
// the time-of-flight shapes and the axial-divergence profile.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "math/profiles/axial_divergence.h"
#include "math/profiles/tof_peak_shapes.h"

namespace {

// Times peak-shape calls on a fixed load, so that the cost per point can be compared between
// shapes and between ways of calling them. Each pass walks peaks in an outer loop and points in an
// inner one, with widths and positions drifting from peak to peak so that no two peaks share their
// arguments. Results are folded into a float sum that is handed to the benchmark library, which
// keeps the compiler from dropping the work. The time-of-flight cases switch a global Lorentzian
// flag, while the axial cases first fill quadrature tables outside the timed loop.
constexpr int kPoints = 1000000;
// Must divide kPoints exactly, since the peak count is the integer quotient and the reported rate
// assumes kPoints evaluations per pass. It must also stay a multiple of 8 for the blocks of
// BM_AxialDivergencePointLanes.
constexpr int kPointsPerPeak = 1000;

// Time-of-flight: 1000 reflections of 1000 points each, from -6 to +12 widths.
void BM_TofBackToBackPseudoVoigt(benchmark::State& state) {
    // The flag is global to the library, so it is set before the timed loop and put back to false
    // after it; otherwise the setting would carry over into later benchmarks.
    odx::TOF_Lorentzian_On = state.range(0) != 0;
    std::array<float, 6> d{};
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            // Over the 1000 peaks H runs from 15 to 34.98 and alpha from 0.2 to 0.6995, while beta
            // stays fixed.
            const float H = 15.0f + 0.02f * r, alpha = 0.2f + 0.0005f * r, beta = 0.03f;
            for (int i = 0; i < kPointsPerPeak; ++i) {
                // The float factor comes first, so i / kPointsPerPeak is never an integer
                // division. For r = 0, H = 15: i = 0 gives -90, i = 500 gives 45 and i = 999 gives
                // 179.73; the +12 end itself is not reached.
                const float delta = H * (-6.0f + 18.0f * i / kPointsPerPeak);
                float v;
                odx::TOF_BackToBack_PseudoVoigt(delta, alpha, beta, H, 0.3f, v, d);
                sum += v + d[2];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    odx::TOF_Lorentzian_On = false;
}
// Arg(0) and Arg(1) arrive as state.range(0), giving one run with the Lorentzian flag off and one
// with it on.
BENCHMARK(BM_TofBackToBackPseudoVoigt)->Arg(0)->Arg(1)->ArgName("lorentzian")->Unit(benchmark::kMillisecond);

void BM_TofModeratorProfile(benchmark::State& state) {
    odx::TOF_Lorentzian_On = state.range(0) != 0;
    std::array<float, 7> d{};
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            const float H = 20.0f + 0.02f * r, alpha = 0.15f + 0.0002f * r, beta = 0.03f;
            for (int i = 0; i < kPointsPerPeak; ++i) {
                const float delta = H * (-6.0f + 18.0f * i / kPointsPerPeak);
                float v;
                odx::TOF_Moderator_Profile(delta, 1.2f, alpha, beta, H, 0.3f, 20.0f, 1.5f, v, d);
                sum += v + d[2];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    odx::TOF_Lorentzian_On = false;
}
BENCHMARK(BM_TofModeratorProfile)->Arg(0)->Arg(1)->ArgName("lorentzian")->Unit(benchmark::kMillisecond);

// Constant wavelength: 1000 reflections from 10 to 130 degrees, 1000 points each
// over +-20 widths; the set-up is rebuilt once per reflection.
void BM_AxialDivergenceProfileDerivs(benchmark::State& state) {
    odx::Init_Profile_Quadrature_Tables();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            const float tt0 = 10.0f + 0.12f * r, H = 0.08f + 0.0001f * r;
            for (int i = 0; i < kPointsPerPeak; ++i) {
                // At i = 500 the offset is zero, so x falls on tt0. For r = 0 the range starts at
                // 10 - 20 * 0.08 = 8.4.
                const float x = tt0 + H * (-20.0f + 40.0f * i / kPointsPerPeak);
                float dp, dh, de, ds, dd, v;
                odx::Axial_Divergence_Profile_Derivs(0.4f, H, 0.02f, 0.015f, x, tt0, dp, dh, de, ds, dd, v, true,
                                                     false);
                sum += v + dp + ds;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_AxialDivergenceProfileDerivs)->Unit(benchmark::kMillisecond);

void BM_AxialDivergenceProfileValues(benchmark::State& state) {
    odx::Init_Profile_Quadrature_Tables();
    // Allocated once and reused for each peak, so the timing holds the filling of x but no
    // allocation.
    std::vector<float> x(kPointsPerPeak), y(kPointsPerPeak);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            const float tt0 = 10.0f + 0.12f * r, H = 0.08f + 0.0001f * r;
            for (int i = 0; i < kPointsPerPeak; ++i) x[i] = tt0 + H * (-20.0f + 40.0f * i / kPointsPerPeak);
            odx::Axial_Divergence_Profile(x, y, tt0, 0.4f, H, 0.02f, 0.015f);
            // Index 500 is the point where x equals tt0. One value per peak is enough here because
            // a single call fills the whole of y.
            sum += y[kPointsPerPeak / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_AxialDivergenceProfileValues)->Unit(benchmark::kMillisecond);

// The derivatives from each peak's set-up, point by point or eight points side by side
// (arg lanes), all columns; arg strong: S_L, D_L = 0.02, 0.015 (many nodes) or 0.001
// (the six nodes of a small asymmetry).
void BM_AxialDivergencePointLanes(benchmark::State& state) {
    odx::Init_Profile_Quadrature_Tables();
    const bool lanes = state.range(0) != 0, strong = state.range(1) != 0;
    const float S = strong ? 0.02f : 0.001f, D = strong ? 0.015f : 0.001f;
    std::vector<float> x(kPointsPerPeak);
    odx::Axial_Point_Derivs out;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int r = 0; r < kPoints / kPointsPerPeak; ++r) {
            const float tt0 = 10.0f + 0.12f * r, H = 0.08f + 0.0001f * r;
            odx::Axial_Cache_Type s;
            // The order matters: the set-up is made from S, D and the peak position, then given
            // its width, and only then used for points. The record is new for each peak, so this
            // cost is part of the timing.
            odx::Axial_Divergence_Set_Up(s, S, D, tt0, true, false);
            odx::Axial_Set_Width(s, H);
            for (int i = 0; i < kPointsPerPeak; ++i) x[i] = tt0 + H * (-20.0f + 40.0f * i / kPointsPerPeak);
            // 1000 points make 125 full blocks with no remainder. There is no tail handling, so a
            // count that is not a multiple of 8 would read past the end of x.
            for (int i = 0; i < kPointsPerPeak; i += 8) {
                if (lanes) {
                    odx::Axial_Divergence_Points_Derivs(s, 0.4f, H, std::span<const float>(x.data() + i, 8),
                                                        odx::Axial_Columns_All, out);
                } else {
                    for (int k = 0; k < 8; ++k)
                        odx::Axial_Divergence_Profile_Derivs(s, 0.4f, H, x[i + k], out.d_two_theta0[k], out.d_H[k],
                                                             out.d_eta[k], out.d_S_L[k], out.d_D_L[k], out.value[k]);
                }
                // Both branches write the same arrays of out, so one sum serves both; it samples a
                // different lane from each of three columns.
                sum += out.value[3] + out.d_two_theta0[5] + out.d_S_L[7];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
// The product gives four runs, with lanes as range(0) and strong as range(1), in the order of the
// names.
BENCHMARK(BM_AxialDivergencePointLanes)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"lanes", "strong"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
