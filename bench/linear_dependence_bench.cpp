// The rank test of the representation analysis: a complex function of 8 atoms (24
// components) against 16 held ones, as a 48 x 34 real matrix; beside it, the whole
// decomposition of that matrix, which the rank does not need.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "math/linear_dependence.h"
#include "math/singular_value_decomposition.h"

namespace {

constexpr int components = 24;
constexpr int held = 16;

// A closed formula gives irregular but repeatable entries, so no random generator or stored data
// is needed. The function also takes indices beyond the held rows, which the callers below use.
std::complex<float> element(int r, int c) {
    return {static_cast<float>(std::cos(0.7 * (r + 1) * (c + 3))), static_cast<float>(std::sin(0.3 * (r + 2) * (c + 1)))};
}

void BM_Linear_DependentC_24_Components_16_Held(benchmark::State& state) {
    odx::Matrix<std::complex<float>> b(held, components);
    for (int r = 0; r < held; ++r)
        for (int c = 0; c < components; ++c) b(r, c) = element(r, c);
    std::vector<std::complex<float>> a(components);
    // Row index 16 is one past the held rows 0 to 15, so the tested vector follows the same
    // formula without being a copy of one of them.
    for (int c = 0; c < components; ++c) a[c] = element(held, c);
    for (auto _ : state) {
        bool dependent = true;
        odx::Linear_DependentC(a, components, b, held, components, dependent);
        benchmark::DoNotOptimize(dependent);
    }
}
BENCHMARK(BM_Linear_DependentC_24_Components_16_Held);

void BM_SVDcmp_48_By_34(benchmark::State& state) {
    // A complex number counts as two reals, which gives 2 * 24 = 48 rows and 2 * 16 + 2 = 34
    // columns, the last two for the tested vector. The entries are the real parts of element over
    // this larger index range.
    odx::Matrix<double> w(2 * components, 2 * held + 2);
    for (int i = 0; i < w.rows(); ++i)
        for (int j = 0; j < w.cols(); ++j) w(i, j) = element(i, j).real();
    std::vector<double> values(static_cast<std::size_t>(w.cols()));
    odx::Matrix<double> v(w.cols(), w.cols());
    for (auto _ : state) {
        // Works on a fresh copy so that each iteration starts from the same matrix; the copy is
        // part of the measured time.
        odx::Matrix<double> u = w;
        odx::SVDcmp_dp(u, values, v);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_SVDcmp_48_By_34);

// The same matrix and the same copy as in the full decomposition, but with no matrix v to fill, so
// the two times can be compared directly.
void BM_Singular_Values_48_By_34(benchmark::State& state) {
    odx::Matrix<double> w(2 * components, 2 * held + 2);
    for (int i = 0; i < w.rows(); ++i)
        for (int j = 0; j < w.cols(); ++j) w(i, j) = element(i, j).real();
    std::vector<double> values(static_cast<std::size_t>(w.cols()));
    for (auto _ : state) {
        odx::Matrix<double> u = w;
        odx::Singular_Values_dp(u, values);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_Singular_Values_48_By_34);

}  // namespace
