// Loading a pattern of 10^6 points in the XYSIGMA layout, as the XYSIGMA writer makes it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "patterns/pattern_loading.h"
#include "patterns/pattern_writers.h"

namespace {

const std::string& xysigma_file(int n) {
    static std::string name;
    if (!name.empty()) return name;
    name = "bench_pattern_" + std::to_string(n) + ".xys";
    odx::Diffraction_Pattern p;
    odx::Allocate_Diffraction_Pattern(p, n);
    p.title = "benchmark pattern";
    p.scattering_variable = "TOF";
    p.xmin = 1000.0f;
    p.step = 0.1f;
    p.constant_step = true;
    for (int i = 0; i < n; ++i) {
        p.x[i] = p.xmin + p.step * static_cast<float>(i);
        p.y[i] = 1000.0f + static_cast<float>(i % 977);
        p.sigma[i] = p.y[i];
    }
    p.xmax = p.x[n - 1];
    odx::Write_Pattern_XYSigma(name, p);
    return name;
}

void BM_LoadXYSigmaMillionPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& file = xysigma_file(n);
    for (auto _ : state) {
        odx::Diffraction_Pattern p;
        odx::Load_Diffraction_Pattern(file, p, "XYSIGMA");
        if (odx::Pattern_Error_Flag || p.npts != n) state.SkipWithError("pattern not read");
        benchmark::DoNotOptimize(p.y.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadXYSigmaMillionPoints)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
