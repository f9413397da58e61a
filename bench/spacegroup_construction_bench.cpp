// Construction of space groups from the settings table, beside the operator
// expansion of the same Hall symbols by gemmi (header-only, when installed).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#ifdef ODX_HAVE_GEMMI
#include <gemmi/symmetry.hpp>
#endif

#include "spacegroups/exact_operators.h"
#include "spacegroups/hall_symbols.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

namespace {

std::vector<std::string> table_column(bool hall) {
    odx::Fill_SpaceGroup_Settings_Table();
    std::vector<std::string> out;
    for (const auto& row : odx::SpaceGroup_Settings_Table) out.push_back(hall ? row.Hall : row.HM);
    return out;
}

// The first build of every setting in the process (the later builds of a
// tabulated setting copy the record of its first build). Registered first so
// that it runs before any other construction; one iteration per process, so
// run the program several times for a spread.
void BM_SetSpaceGroup_AllSettings_FirstBuild(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(false);
    odx::Fill_Wyckoff_Orbit_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_FirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

// The first build of every setting, each iteration in a fresh state: the
// settings table is refilled at another address before it, so that no row has
// a record or shared data from an earlier build.
void BM_SetSpaceGroup_AllSettings_FreshState(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(false);
    odx::Fill_Wyckoff_Orbit_Table();
    odx::Space_Group_Type g;
    std::vector<odx::SpaceGroup_Setting_Record> previous;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<odx::SpaceGroup_Setting_Record> fresh = odx::SpaceGroup_Settings_Table;
        odx::SpaceGroup_Settings_Table.swap(fresh);
        previous = std::move(fresh);  // alive until the next refill: the new table has another address
        state.ResumeTiming();
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_FreshState)->Unit(benchmark::kMillisecond);

// The exact closure alone: generators of each tabulated Hall symbol (with
// their centring translations) into a record's operators.
void BM_ExactClosure_AllSettings(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(true);
    std::vector<odx::Exact_Hall_Generators> gens(symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) odx::Read_Hall_Symbol(symbols[i], gens[i]);
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& hg : gens) {
            odx::Exact_Group_From_Generators({hg.Generators.data(), static_cast<std::size_t>(hg.Count)}, g, false);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_ExactClosure_AllSettings)->Unit(benchmark::kMillisecond);

// Set_SpaceGroup over all 612 settings rows, by Hermann-Mauguin symbol.
void BM_SetSpaceGroup_AllSettings(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(false);
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings)->Unit(benchmark::kMillisecond);

// The same rows by Hall symbol.
void BM_SetSpaceGroup_AllSettingsByHall(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(true);
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g, "HAL");
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettingsByHall)->Unit(benchmark::kMillisecond);

// One group at a time: P 1, P 21/c, F m -3 m (192 operators), R -3 c.
void BM_SetSpaceGroup_One(benchmark::State& state, const char* symbol) {
    odx::Fill_SpaceGroup_Settings_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        odx::Set_SpaceGroup(symbol, g);
        benchmark::DoNotOptimize(g.Multip);
    }
}
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P1, "P 1");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P21c, "P 1 21/c 1");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, Fm3m, "F m -3 m");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, R3cH, "R -3 c");

// A group from shuffled generators, identified against the table.
void BM_SetSpaceGroup_Generators(benchmark::State& state) {
    std::vector<std::string> gens{"-x,-y,-z", "x+1/2,y+1/2,z", "-x,y,-z+1/2"};
    odx::Space_Group_Type g;
    for (auto _ : state) {
        odx::Set_SpaceGroup(" ", g, gens, 3, "GEN");
        benchmark::DoNotOptimize(g.NumSpg);
    }
}
BENCHMARK(BM_SetSpaceGroup_Generators)->Unit(benchmark::kMicrosecond);

#ifdef ODX_HAVE_GEMMI
// gemmi: all operators (rotations times centring) of the same 612 Hall symbols.
void BM_Gemmi_SymopsFromHall_AllSettings(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(true);
    for (auto _ : state) {
        for (const auto& s : symbols) {
            gemmi::GroupOps ops = gemmi::symops_from_hall(s.c_str());
            benchmark::DoNotOptimize(ops.sym_ops.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_Gemmi_SymopsFromHall_AllSettings)->Unit(benchmark::kMillisecond);

// The same once, for a side-by-side with the first build of every setting:
// run each alone in a fresh process (--benchmark_filter=FirstBuild and
// --benchmark_filter=FirstPass) several times.
void BM_Gemmi_SymopsFromHall_AllSettings_FirstPass(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(true);
    for (auto _ : state) {
        for (const auto& s : symbols) {
            gemmi::GroupOps ops = gemmi::symops_from_hall(s.c_str());
            benchmark::DoNotOptimize(ops.sym_ops.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_Gemmi_SymopsFromHall_AllSettings_FirstPass)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Gemmi_One(benchmark::State& state, const char* hall) {
    for (auto _ : state) {
        gemmi::GroupOps ops = gemmi::symops_from_hall(hall);
        benchmark::DoNotOptimize(ops.sym_ops.data());
    }
}
BENCHMARK_CAPTURE(BM_Gemmi_One, P1, "P 1");
BENCHMARK_CAPTURE(BM_Gemmi_One, P21c, "-P 2ybc");
BENCHMARK_CAPTURE(BM_Gemmi_One, Fm3m, "-F 4 2 3");
BENCHMARK_CAPTURE(BM_Gemmi_One, R3cH, "-R 3 2\"c");
#endif

}  // namespace
