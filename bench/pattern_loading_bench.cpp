// Loading a pattern of 10^6 points in the XYSIGMA layout, as the XYSIGMA writer makes it, and
// the engine's read of a GSAS bank.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "patterns/pattern_loading.h"
#include "patterns/pattern_writers.h"
#include "data/observed_data.h"
#include "runtime/channels.h"
#include "state/dimensions.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/resolution_records.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace {

// The name is kept in a static and doubles as the mark that the file exists: the first call writes
// the file, later calls return the name at once whatever their n. The one size registered below
// keeps name and contents in step.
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
        // Each x comes from the index, not from adding the step repeatedly, so rounding does not
        // pile up. The last one is near 101000, where neighbouring floats lie about 0.008 apart,
        // still well under the step of 0.1.
        p.x[i] = p.xmin + p.step * static_cast<float>(i);
        p.y[i] = 1000.0f + static_cast<float>(i % 977);
        p.sigma[i] = p.y[i];
    }
    // Taken from the stored array, so that the limit carries the same rounding as the last point;
    // n must be at least 1.
    p.xmax = p.x[n - 1];
    odx::Write_Pattern_XYSigma(name, p);
    return name;
}

void BM_LoadXYSigmaMillionPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Called ahead of the loop, so that writing the file is not timed.
    const std::string& file = xysigma_file(n);
    for (auto _ : state) {
        // A new pattern in each pass makes the load allocate its arrays again, as a first load
        // would.
        odx::Diffraction_Pattern p;
        odx::Load_Diffraction_Pattern(file, p, "XYSIGMA");
        if (odx::Pattern_Error_Flag || p.npts != n) state.SkipWithError("pattern not read");
        benchmark::DoNotOptimize(p.y.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LoadXYSigmaMillionPoints)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The engine's read of a GSAS bank of standard data, 10^5 points: counter and count pairs
// (10(I2,F6.0)), as an X-ray bank with counters, and counts alone (10F8.0).
struct Engine_Gsas_File {
    std::string name;
    // Goes to the Job of the pattern's record: 0 for the bank with counters, -1 for counts alone.
    int job;
};

// Makes each of the two files on its first request and keeps its name, one slot a layout. The name
// has no extension: ".gsa" is added on writing here, and through Data_Extension on reading.
const Engine_Gsas_File& engine_gsas_file(bool counters) {
    static Engine_Gsas_File files[2];
    Engine_Gsas_File& f = files[counters ? 1 : 0];
    if (!f.name.empty()) return f;
    constexpr int n = 100000;
    f.name = counters ? "bench_engine_counters" : "bench_engine_counts";
    f.job = counters ? 0 : -1;
    // The header promises n / 10 records, 10000 here, which the line break after every tenth field
    // below must match.
    std::string text = "benchmark bank\nBANK 1 " + std::to_string(n) + " " + std::to_string(n / 10) +
                       " CONST 1000.0 5.0 0 0 STD\n";
    char field[16];
    for (int i = 0; i < n; ++i) {
        // Counts run from 200 to 99199, at most five digits, so they fit the six columns left by
        // the counter. The largest product, 99999 * 7919, still fits an int.
        const int count = 200 + (i * 7919) % 99000;
        if (counters)
            std::snprintf(field, sizeof field, "%2d%6d", 1 + i % 3, count);
        else
            std::snprintf(field, sizeof field, "%8d", count);
        text += field;
        if (i % 10 == 9) text += '\n';
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its name is returned.
    std::ofstream(f.name + ".gsa", std::ios::binary) << text;
    return f;
}

// Fills in the shape by hand beside the data, as a rows by 1 array marked allocated; assign also
// clears what an earlier run left.
template <class T>
void allocate_points(korvane::Dyn_Array<T>& a, int rows) {
    a.allocated = true;
    a.rank = 2;
    a.n1 = rows;
    a.n2 = 1;
    a.data.assign(static_cast<std::size_t>(rows), T{});
}

void BM_EngineGsasBank(benchmark::State& state) {
    using namespace korvane;
    const Engine_Gsas_File& file = engine_gsas_file(state.range(0) != 0);
    // The units and records are globals shared by both runs, so each run closes all units and sets
    // its state anew.
    rt::close_all();
    Run_Flags = Run_Flags_Record{};
    Run_Flags.NPATT = 1;
    MaxPOINT = 100000;
    for (auto* a : {&TXV, &Y, &VAR, &YC, &BK}) allocate_points(*a, MaxPOINT);
    allocate_points(IWW, MaxPOINT);
    if (!rt::open_write(34, "bench_engine_gsas.log").ok() || !rt::open_write(7, "bench_engine_gsas.out").ok()) {
        state.SkipWithError("no log");
        return;
    }
    const int saved = Output_Unit;
    Output_Unit = 34;
    for (auto _ : state) {
        // The reader and the records are reset in every pass, so that each one reads the bank from
        // its beginning; this small cost is inside the timing.
        Reset_Observed_Data_Reader();
        Pattern_Records = {};
        Resolution_Records = {};
        // CODFIL counts patterns from 1, while the extension and the records of the same pattern
        // count from 0.
        CODFIL[1] = file.name;
        Data_Extension[0] = ".gsa";
        Pattern_Records[0].Ins = 12;
        Pattern_Records[0].Job = file.job;
        Read_Profile_Data(1);
        if (Observed_Patterns[0].NPTS != MaxPOINT) state.SkipWithError("bank not read");
        benchmark::DoNotOptimize(Y.data.data());
    }
    Output_Unit = saved;
    rt::close_all();
    state.SetItemsProcessed(state.iterations() * MaxPOINT);
}
BENCHMARK(BM_EngineGsasBank)->ArgName("counters")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
