// Construction of space groups from the settings table, beside the operator
// expansion of the same Hall symbols by gemmi (header-only, when installed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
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

// The first build of every setting in the process (tables filled before).
// Registered first so that it runs before any other construction; one
// iteration per process, so run the program several times for a spread
// (--benchmark_filter=AllSettings_FirstBuild$ beside
// --benchmark_filter=AllSettings_FirstPass). Tabulated settings take the
// closures stored for their rows.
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

// The same settings by their Hall symbols in lower case: the rows are found,
// their operators come from the closure of the symbol's generators.
std::vector<std::string> lower_case_hall_symbols() {
    std::vector<std::string> symbols = table_column(true);
    for (auto& s : symbols)
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return symbols;
}

void BM_SetSpaceGroup_AllSettings_FirstBuild_Closure(benchmark::State& state) {
    const std::vector<std::string> symbols = lower_case_hall_symbols();
    odx::Fill_Wyckoff_Orbit_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g, "HAL");
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_FirstBuild_Closure)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetSpaceGroup_AllSettings_Closure(benchmark::State& state) {
    const std::vector<std::string> symbols = lower_case_hall_symbols();
    odx::Fill_Wyckoff_Orbit_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g, "HAL");
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_Closure)->Unit(benchmark::kMillisecond);

// The first build of one common group in a fresh process (tables filled
// before): run each alone, --benchmark_filter=FirstBuild_One/P1$ and so on,
// beside --benchmark_filter=Gemmi_FirstPass_One/P1$.
void BM_SetSpaceGroup_FirstBuild_One(benchmark::State& state, const char* symbol) {
    odx::Fill_SpaceGroup_Settings_Table();
    odx::Fill_Wyckoff_Orbit_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        odx::Set_SpaceGroup(symbol, g);
        benchmark::DoNotOptimize(g.Multip);
    }
}
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, P1, "P 1")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, P-1, "P -1")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, P21c, "P 1 21/c 1")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, Pnma, "P n m a")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, Fm3m, "F m -3 m")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, R3cH, "R -3 c")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_SetSpaceGroup_FirstBuild_One, P63mmc, "P 63/m m c")->Iterations(1)->Unit(benchmark::kNanosecond);

// Every setting, each iteration after the tables have been removed and filled
// again (the refill not timed).
void BM_SetSpaceGroup_AllSettings_FreshState(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(false);
    odx::Space_Group_Type g;
    for (auto _ : state) {
        state.PauseTiming();
        odx::Remove_SpaceGroup_Settings_Table();
        odx::Remove_Wyckoff_Orbit_Table();
        odx::Fill_SpaceGroup_Settings_Table();
        odx::Fill_Wyckoff_Orbit_Table();
        state.ResumeTiming();
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_FreshState)->Unit(benchmark::kMillisecond);

// Every setting from a copy of the settings table at another address: the
// rows are searched through an index of the copy's own.
void BM_SetSpaceGroup_AllSettings_TableElsewhere(benchmark::State& state) {
    const std::vector<std::string> symbols = table_column(false);
    odx::Fill_Wyckoff_Orbit_Table();
    std::vector<odx::SpaceGroup_Setting_Record> copy = odx::SpaceGroup_Settings_Table;
    odx::SpaceGroup_Settings_Table.swap(copy);
    odx::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto& s : symbols) {
            odx::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multip);
        }
    }
    odx::SpaceGroup_Settings_Table.swap(copy);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_SetSpaceGroup_AllSettings_TableElsewhere)->Unit(benchmark::kMillisecond);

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

// One group at a time, built again and again into the same record.
void BM_SetSpaceGroup_One(benchmark::State& state, const char* symbol) {
    odx::Fill_SpaceGroup_Settings_Table();
    odx::Space_Group_Type g;
    for (auto _ : state) {
        odx::Set_SpaceGroup(symbol, g);
        benchmark::DoNotOptimize(g.Multip);
    }
}
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P1, "P 1");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P-1, "P -1");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P21c, "P 1 21/c 1");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, Pnma, "P n m a");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, Fm3m, "F m -3 m");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, R3cH, "R -3 c");
BENCHMARK_CAPTURE(BM_SetSpaceGroup_One, P63mmc, "P 63/m m c");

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

// gemmi's first expansion of one Hall symbol in a fresh process.
void BM_Gemmi_FirstPass_One(benchmark::State& state, const char* hall) {
    for (auto _ : state) {
        gemmi::GroupOps ops = gemmi::symops_from_hall(hall);
        benchmark::DoNotOptimize(ops.sym_ops.data());
    }
}
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, P1, "P 1")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, P-1, "-P 1")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, P21c, "-P 2ybc")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, Pnma, "-P 2ac 2n")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, Fm3m, "-F 4 2 3")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, R3cH, "-R 3 2\"c")->Iterations(1)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Gemmi_FirstPass_One, P63mmc, "-P 6c 2c")->Iterations(1)->Unit(benchmark::kNanosecond);

// Every setting on its own, ours (by its symbol) beside gemmi (its Hall
// symbol): the median of 7 timings of 200 builds each, per setting. Counters:
// the settings where ours takes longer, the largest and the median ratio
// ours/gemmi, and the setting of the largest.
void BM_PerGroup_Ratio_To_Gemmi(benchmark::State& state) {
    const std::vector<std::string> hm = table_column(false), hall = table_column(true);
    odx::Fill_Wyckoff_Orbit_Table();
    using clock = std::chrono::steady_clock;
    auto median_of = [](auto&& run) {
        std::array<double, 7> t{};
        for (auto& v : t) {
            const auto a = clock::now();
            for (int k = 0; k < 200; ++k) run();
            v = std::chrono::duration<double, std::nano>(clock::now() - a).count() / 200.0;
        }
        std::sort(t.begin(), t.end());
        return t[3];
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        ratios.clear();
        odx::Space_Group_Type g;
        for (std::size_t r = 0; r < hm.size(); ++r) {
            const double ours = median_of([&] {
                odx::Set_SpaceGroup(hm[r], g);
                benchmark::DoNotOptimize(g.Multip);
            });
            const double theirs = median_of([&] {
                gemmi::GroupOps ops = gemmi::symops_from_hall(hall[r].c_str());
                benchmark::DoNotOptimize(ops.sym_ops.data());
            });
            ratios.push_back(ours / theirs);
        }
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const auto worst = std::max_element(ratios.begin(), ratios.end()) - ratios.begin();
    state.counters["slower"] = static_cast<double>(std::count_if(ratios.begin(), ratios.end(), [](double x) { return x > 1.0; }));
    state.counters["worst"] = sorted.back();
    state.counters["median"] = sorted[sorted.size() / 2];
    state.counters["worst_row"] = static_cast<double>(worst + 1);
}
BENCHMARK(BM_PerGroup_Ratio_To_Gemmi)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Gemmi_One(benchmark::State& state, const char* hall) {
    for (auto _ : state) {
        gemmi::GroupOps ops = gemmi::symops_from_hall(hall);
        benchmark::DoNotOptimize(ops.sym_ops.data());
    }
}
BENCHMARK_CAPTURE(BM_Gemmi_One, P1, "P 1");
BENCHMARK_CAPTURE(BM_Gemmi_One, P-1, "-P 1");
BENCHMARK_CAPTURE(BM_Gemmi_One, P21c, "-P 2ybc");
BENCHMARK_CAPTURE(BM_Gemmi_One, Pnma, "-P 2ac 2n");
BENCHMARK_CAPTURE(BM_Gemmi_One, Fm3m, "-F 4 2 3");
BENCHMARK_CAPTURE(BM_Gemmi_One, R3cH, "-R 3 2\"c");
BENCHMARK_CAPTURE(BM_Gemmi_One, P63mmc, "-P 6c 2c");
#endif

}  // namespace
