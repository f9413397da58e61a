// Reflection generation to sin(theta)/lambda = 1 and the 3-D transform of a
// 64^3 grid; cctbx's unique set with multiplicities beside it when libcctbx
// is installed (tools/reflections_peer times its Python interface).
#include <benchmark/benchmark.h>

#ifdef ODX_HAVE_CCTBX
#include <cctbx/miller/index_generator.h>
#include <cctbx/sgtbx/space_group_type.h>
#include <cctbx/uctbx.h>
#endif

#include <complex>
#include <vector>

#include "reflections/fourier_transforms.h"
#include "reflections/reflection_generation.h"
#include "spacegroups/set_spacegroup.h"

namespace {

// Times the listing of unique reflections for a 20 x 20 x 20 right-angled cell in a high and a low
// symmetry, and a 3-D Fourier transform. Group, cell and output buffer are prepared before the
// timed loop, and each pass writes into the same buffer. The number of reflections found is
// published as a counter, so runs by different routes can be checked for equal work as well as
// compared for time. When cctbx is available, the same cell and symbols go through its own
// generator.
void unique_reflections(benchmark::State& state, const char* symbol) {
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup(symbol, g);
    odx::Cell_Type cell;
    odx::Define_Cell({20.0f, 20.0f, 20.0f}, {90.0f, 90.0f, 90.0f}, cell);
    std::vector<odx::Reflection_Type> r(static_cast<std::size_t>(odx::Estimate_Reflection_Count(1.0f, cell.volume)));
    int n = 0;
    for (auto _ : state) {
        odx::Unique_Reflections(cell, g, true, 0.0f, 1.0f, "s", n, r);
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["reflections"] = n;
}

void BM_UniqueReflections_Fm3m(benchmark::State& state) { unique_reflections(state, "F m -3 m"); }
// With the same cell and limit, the inversion centre alone merges only pairs, so this list is far
// longer than the F m -3 m one: about 268,000 lattice points lie in the sphere, hence roughly
// 134,000 pairs.
void BM_UniqueReflections_P1bar(benchmark::State& state) { unique_reflections(state, "P -1"); }

void BM_UniqueReflectionsInRange_Fm3m(benchmark::State& state) {
    odx::Space_Group_Type g;
    odx::Set_SpaceGroup("F m -3 m", g);
    odx::Cell_Type cell;
    odx::Define_Cell({20.0f, 20.0f, 20.0f}, {90.0f, 90.0f, 90.0f}, cell);
    // A fixed size in place of the estimate used above; it has to stay above the count for this
    // cell and limit if either is changed.
    std::vector<odx::Reflection_Type> r(100000);
    int n = 0;
    for (auto _ : state) {
        odx::Unique_Reflections_In_Range(cell, g, true, 0.0f, 1.0f, n, r);
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["reflections"] = n;
}

#ifdef ODX_HAVE_CCTBX
// The same sets by cctbx: index generator (d >= 0.5 A, no anomalous pairs) and
// the multiplicity of every index.
void cctbx_unique_set(benchmark::State& state, const char* symbol) {
    const cctbx::uctbx::unit_cell uc(scitbx::af::double6(20, 20, 20, 90, 90, 90));
    const cctbx::sgtbx::space_group_type type(symbol);
    const cctbx::sgtbx::space_group group = type.group();
    std::size_t n = 0;
    for (auto _ : state) {
        // The limit is the same as sin(theta)/lambda = 1, because that quantity equals 1/(2d) and
        // d = 0.5 gives 1. The generator is built inside the loop since to_array runs it to its
        // end.
        cctbx::miller::index_generator gen(uc, type, false, 0.5);
        const auto indices = gen.to_array();
        long total = 0;
        // The sum makes each multiplicity count towards a result that is kept, so the lookups
        // cannot be optimised away.
        for (std::size_t i = 0; i < indices.size(); ++i) total += group.multiplicity(indices[i], false);
        n = indices.size();
        benchmark::DoNotOptimize(total);
    }
    state.counters["reflections"] = static_cast<double>(n);
}
void BM_Cctbx_UniqueSet_Fm3m(benchmark::State& state) { cctbx_unique_set(state, "F m -3 m"); }
void BM_Cctbx_UniqueSet_P1bar(benchmark::State& state) { cctbx_unique_set(state, "P -1"); }
BENCHMARK(BM_Cctbx_UniqueSet_Fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cctbx_UniqueSet_P1bar)->Unit(benchmark::kMillisecond);
#endif

void BM_FFT3D_64(benchmark::State& state) {
    const int n = 64;
    // The cast comes first so that the product is formed in std::size_t; 64 cubed is 262,144
    // complex values, or 2 MiB.
    std::vector<std::complex<float>> grid(static_cast<std::size_t>(n) * n * n);
    // A repeatable, non-constant pattern; element 20, for example, becomes (3, 0).
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = {static_cast<float>(i % 17), static_cast<float>(i % 5)};
    int err = 0;
    int direction = 1;
    for (auto _ : state) {
        // Alternate so that the values stay of one size.
        odx::Fast_Fourier_Transform_3D(grid, n, n, n, direction, err);
        direction = -direction;
        benchmark::DoNotOptimize(grid.data());
    }
}

}  // namespace

BENCHMARK(BM_UniqueReflections_Fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueReflections_P1bar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueReflectionsInRange_Fm3m)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFT3D_64)->Unit(benchmark::kMillisecond);
