// Normal-matrix build of a refinement cycle: 20,000 points x 150 refined parameters,
// each point adding its weighted derivative vector to the upper triangle of RJAC.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "cycles/normal_equations.h"

namespace {

void BM_NormalMatrixBuild(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int params = static_cast<int>(state.range(1));
    const int ld = 500;  // leading dimension of RJAC in a standard run
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    std::vector<float> deriv(static_cast<std::size_t>(points) * params), resid(points), weight(points);
    for (int i = 0; i < points; ++i) {
        resid[i] = std::sin(0.01f * i);
        weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k)
            deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        for (int i = 0; i < points; ++i)
            korvane::Accumulate_Normal_Point(
                std::span<const float>(deriv.data() + static_cast<std::size_t>(i) * params, params), resid[i],
                weight[i], rjac.data(), ld, vx.data());
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    // Multiply-adds of one build: the upper triangle and the vector for each point.
    const double per_build = static_cast<double>(points) * (params * (params + 1) / 2.0 + params);
    state.counters["multiply_adds_per_s"] =
        benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuild)->Args({20000, 150})->Unit(benchmark::kMillisecond);

// The same build with the points handed over in blocks of 64.
void BM_NormalMatrixBuildBlocked(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int params = static_cast<int>(state.range(1));
    const int ld = 500;
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    std::vector<float> deriv(static_cast<std::size_t>(points) * params), resid(points), weight(points);
    for (int i = 0; i < points; ++i) {
        resid[i] = std::sin(0.01f * i);
        weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k)
            deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        for (int i = 0; i < points; i += 64) {
            const int count = points - i < 64 ? points - i : 64;
            korvane::Accumulate_Normal_Points(params, count, deriv.data() + static_cast<std::size_t>(i) * params,
                                              resid.data() + i, weight.data() + i, rjac.data(), ld, vx.data());
        }
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = static_cast<double>(points) * (params * (params + 1) / 2.0 + params);
    state.counters["multiply_adds_per_s"] =
        benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuildBlocked)->Args({20000, 150})->Unit(benchmark::kMillisecond);

}  // namespace
