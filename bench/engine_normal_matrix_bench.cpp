// Normal-matrix build of a refinement cycle: 20,000 points x 150 refined parameters,
// each point adding its weighted derivative vector to the upper triangle of RJAC.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "cycles/normal_equations.h"
#include "cycles/normal_matrix_builder.h"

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

// The builder of the cycles (blocks of points, whole columns per thread); the thread
// count is the second argument.
void BM_NormalMatrixBuilder(benchmark::State& state) {
    const int points = 20000, params = 150, ld = 500;
    const int threads = static_cast<int>(state.range(0));
    std::vector<float> rjac(static_cast<std::size_t>(ld) * ld), vx(ld);
    std::vector<float> deriv(static_cast<std::size_t>(points) * params), resid(points), weight(points);
    for (int i = 0; i < points; ++i) {
        resid[i] = std::sin(0.01f * i);
        weight[i] = 1.0f / (1.0f + 0.001f * i);
        for (int k = 0; k < params; ++k) deriv[static_cast<std::size_t>(i) * params + k] = std::cos(0.37f * k + 0.001f * i);
    }
    for (auto _ : state) {
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        std::fill(vx.begin(), vx.end(), 0.0f);
        {
            korvane::Normal_Matrix_Builder b(params, rjac.data(), ld, vx.data(), threads);
            for (int i = 0; i < points; ++i)
                b.Add_Point(std::span<const float>(deriv.data() + static_cast<std::size_t>(i) * params, params), resid[i], weight[i]);
        }
        benchmark::DoNotOptimize(rjac.data());
        benchmark::ClobberMemory();
    }
    const double per_build = static_cast<double>(points) * (params * (params + 1) / 2.0 + params);
    state.counters["multiply_adds_per_s"] = benchmark::Counter(per_build, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NormalMatrixBuilder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The single-core peak of the same operation (col[j] += a * d[j], separate multiply and
// add) on data that stays in the first-level cache.
void BM_PeakMultiplyAdd(benchmark::State& state) {
    const int n = 150;
    std::vector<float> col(n, 0.0f), d(n);
    for (int j = 0; j < n; ++j) d[j] = 1.0f + 1e-7f * j;
    float a = 1e-9f;
    for (auto _ : state) {
        for (int rep = 0; rep < 1000; ++rep) {
            for (int j = 0; j < n; ++j) col[j] += a * d[j];
            a += 1e-12f;
        }
        benchmark::DoNotOptimize(col.data());
        benchmark::ClobberMemory();
    }
    state.counters["multiply_adds_per_s"] = benchmark::Counter(1000.0 * n, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PeakMultiplyAdd);

}  // namespace
