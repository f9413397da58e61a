// Construction of space groups from the settings table, beside the operator
// expansion of the same Hall symbols by gemmi (header-only, when installed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef ODX_HAVE_GEMMI
#include <sys/wait.h>
#include <unistd.h>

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

// Every setting on its own, ours (by its Hermann-Mauguin symbol) beside
// gemmi's expansion of its Hall symbol, in the same run.
//  - cold: the first build of each setting in a process. Forked children
//    (tables filled, both libraries warmed on one other setting: the last row,
//    or the first for the last row itself) time each setting's first build and
//    gemmi's first expansion of the same Hall symbol, one call each, in table
//    order; one set of children builds into one record kept through the pass,
//    another into a fresh record per build (its construction and release
//    timed, as gemmi's result is). Medians over the children of each set.
//  - warm: the median of 7 timings of 200 builds each, per setting, into one
//    record, after one untimed pass of both over all settings.
// Printed: per kind the count of settings where ours takes longer, the median
// and worst ratio ours/gemmi, and the 10 slowest settings by ratio.
using bench_clock = std::chrono::steady_clock;

double clock_overhead_ns() {
    std::array<double, 101> t{};
    for (auto& v : t) {
        const auto a = bench_clock::now();
        const auto b = bench_clock::now();
        v = std::chrono::duration<double, std::nano>(b - a).count();
    }
    std::sort(t.begin(), t.end());
    return t[50];
}

struct Setting_Times {
    std::vector<double> ours, theirs;
};

// One child's pass over rows [first, last): per setting the time of our first
// build and gemmi's, after both have built row `warm` once.
void cold_pass(const std::vector<std::string>& hm, const std::vector<std::string>& hall, std::size_t warm,
               std::size_t first, std::size_t last, bool fresh, bool gemmi_first, double* out) {
    {
        odx::Space_Group_Type w;
        odx::Set_SpaceGroup(hm[warm], w);
        benchmark::DoNotOptimize(w.Multip);
        gemmi::GroupOps ops = gemmi::symops_from_hall(hall[warm].c_str());
        benchmark::DoNotOptimize(ops.sym_ops.data());
    }
    const double overhead = clock_overhead_ns();
    odx::Space_Group_Type kept;
    auto ours = [&](std::size_t r) {
        const auto a = bench_clock::now();
        if (fresh) {
            odx::Space_Group_Type g;
            odx::Set_SpaceGroup(hm[r], g);
            benchmark::DoNotOptimize(g.Multip);
        } else {
            odx::Set_SpaceGroup(hm[r], kept);
            benchmark::DoNotOptimize(kept.Multip);
        }
        return std::chrono::duration<double, std::nano>(bench_clock::now() - a).count() - overhead;
    };
    auto theirs = [&](std::size_t r) {
        const auto a = bench_clock::now();
        {
            gemmi::GroupOps ops = gemmi::symops_from_hall(hall[r].c_str());
            benchmark::DoNotOptimize(ops.sym_ops.data());
        }
        return std::chrono::duration<double, std::nano>(bench_clock::now() - a).count() - overhead;
    };
    for (std::size_t r = first; r < last; ++r) {
        if (gemmi_first) {
            out[2 * r + 1] = theirs(r);
            out[2 * r] = ours(r);
        } else {
            out[2 * r] = ours(r);
            out[2 * r + 1] = theirs(r);
        }
    }
}

// Times of rows [first, last) from `children` forked processes, into runs.
bool cold_runs(const std::vector<std::string>& hm, const std::vector<std::string>& hall, std::size_t warm,
               std::size_t first, std::size_t last, bool fresh, int children, std::vector<std::vector<double>>& runs) {
    const std::size_t n = hm.size();
    for (int c = 0; c < children; ++c) {
        int fd[2];
        if (pipe(fd) != 0) return false;
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            close(fd[0]);
            std::vector<double> out(2 * n, 0.0);
            cold_pass(hm, hall, warm, first, last, fresh, c % 2 == 1, out.data());
            const char* p = reinterpret_cast<const char*>(out.data());
            std::size_t left = out.size() * sizeof(double);
            while (left > 0) {
                const ssize_t w = write(fd[1], p, left);
                if (w <= 0) _exit(1);
                p += w;
                left -= static_cast<std::size_t>(w);
            }
            _exit(0);
        }
        close(fd[1]);
        std::vector<double> in(2 * n);
        char* p = reinterpret_cast<char*>(in.data());
        std::size_t left = in.size() * sizeof(double);
        while (left > 0) {
            const ssize_t r = read(fd[0], p, left);
            if (r <= 0) break;
            p += r;
            left -= static_cast<std::size_t>(r);
        }
        close(fd[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (left != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        runs.push_back(std::move(in));
    }
    return true;
}

// Medians per setting over `children` processes for every row.
bool cold_times(const std::vector<std::string>& hm, const std::vector<std::string>& hall, bool fresh, int children,
                Setting_Times& times) {
    const std::size_t n = hm.size();
    std::vector<std::vector<double>> most, last;
    if (!cold_runs(hm, hall, n - 1, 0, n - 1, fresh, children, most) ||
        !cold_runs(hm, hall, 0, n - 1, n, fresh, children, last))
        return false;
    times.ours.assign(n, 0.0);
    times.theirs.assign(n, 0.0);
    std::vector<double> v(static_cast<std::size_t>(children));
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const auto& runs = k / 2 == n - 1 ? last : most;
        for (std::size_t c = 0; c < runs.size(); ++c) v[c] = runs[c][k];
        std::sort(v.begin(), v.end());
        (k % 2 == 0 ? times.ours : times.theirs)[k / 2] = v[v.size() / 2];
    }
    return true;
}

void warm_times(const std::vector<std::string>& hm, const std::vector<std::string>& hall, Setting_Times& times) {
    auto median_of = [](auto&& run) {
        std::array<double, 7> t{};
        for (auto& v : t) {
            const auto a = bench_clock::now();
            for (int k = 0; k < 200; ++k) run();
            v = std::chrono::duration<double, std::nano>(bench_clock::now() - a).count() / 200.0;
        }
        std::sort(t.begin(), t.end());
        return t[3];
    };
    times.ours.clear();
    times.theirs.clear();
    odx::Space_Group_Type g;
    // one pass of both first, so that the first settings timed find the code as warm as the last
    for (std::size_t r = 0; r < hm.size(); ++r) {
        odx::Set_SpaceGroup(hm[r], g);
        gemmi::GroupOps ops = gemmi::symops_from_hall(hall[r].c_str());
        benchmark::DoNotOptimize(ops.sym_ops.data());
    }
    for (std::size_t r = 0; r < hm.size(); ++r) {
        times.ours.push_back(median_of([&] {
            odx::Set_SpaceGroup(hm[r], g);
            benchmark::DoNotOptimize(g.Multip);
        }));
        times.theirs.push_back(median_of([&] {
            gemmi::GroupOps ops = gemmi::symops_from_hall(hall[r].c_str());
            benchmark::DoNotOptimize(ops.sym_ops.data());
        }));
    }
}

void report_ratios(benchmark::State& state, const char* kind, const std::vector<std::string>& hm,
                   const Setting_Times& t) {
    const std::size_t n = hm.size();
    std::vector<double> ratio(n);
    for (std::size_t r = 0; r < n; ++r) ratio[r] = t.ours[r] / t.theirs[r];
    std::vector<std::size_t> order(n);
    for (std::size_t r = 0; r < n; ++r) order[r] = r;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ratio[a] > ratio[b]; });
    std::vector<double> sorted = ratio;
    std::sort(sorted.begin(), sorted.end());
    const long slower = std::count_if(ratio.begin(), ratio.end(), [](double x) { return x > 1.0; });
    double sum_ours = 0.0, sum_theirs = 0.0;
    for (std::size_t r = 0; r < n; ++r) {
        sum_ours += t.ours[r];
        sum_theirs += t.theirs[r];
    }
    std::printf("%s: %ld of %zu settings slower than gemmi; ratio median %.3f, worst %.3f (row %zu %s); "
                "sum %.1f us against %.1f us\n",
                kind, slower, n, sorted[n / 2], sorted.back(), order[0] + 1, hm[order[0]].c_str(), sum_ours / 1000.0,
                sum_theirs / 1000.0);
    std::printf("  %-5s %-12s %10s %10s %7s\n", "row", "symbol", "ours ns", "gemmi ns", "ratio");
    for (std::size_t k = 0; k < 10 && k < n; ++k) {
        const std::size_t r = order[k];
        std::printf("  %-5zu %-12s %10.1f %10.1f %7.3f\n", r + 1, hm[r].c_str(), t.ours[r], t.theirs[r], ratio[r]);
    }
    std::fflush(stdout);
    const std::string key(kind);
    state.counters[key + "_slower"] = static_cast<double>(slower);
    state.counters[key + "_worst"] = sorted.back();
    state.counters[key + "_median"] = sorted[n / 2];
}

void BM_PerSetting_Versus_Gemmi(benchmark::State& state) {
    const std::vector<std::string> hm = table_column(false), hall = table_column(true);
    odx::Fill_Wyckoff_Orbit_Table();
    Setting_Times cold, fresh, warm;
    bool forked = true;
    for (auto _ : state) {
        std::fflush(stdout);
        forked = cold_times(hm, hall, false, 7, cold) && cold_times(hm, hall, true, 7, fresh);
        warm_times(hm, hall, warm);
    }
    if (!forked) {
        state.SkipWithError("the cold passes could not run in child processes");
        return;
    }
    report_ratios(state, "cold", hm, cold);
    report_ratios(state, "cold_fresh", hm, fresh);
    report_ratios(state, "warm", hm, warm);
}
BENCHMARK(BM_PerSetting_Versus_Gemmi)->Iterations(1)->Unit(benchmark::kMillisecond);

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
