// Construction of space groups from the settings table.
#include <benchmark/benchmark.h>

#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spacegroup_tables.h"

namespace {

// Set_SpaceGroup over all 612 settings rows, by Hermann-Mauguin symbol.
void BM_SetSpaceGroup_AllSettings(benchmark::State& state) {
    odx::Fill_SpaceGroup_Settings_Table();
    std::vector<std::string> symbols;
    for (const auto& row : odx::SpaceGroup_Settings_Table) symbols.push_back(row.HM);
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

}  // namespace
