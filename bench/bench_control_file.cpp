// Reading a whole control file of many phases and atoms (X-rays, one pattern), generated
// once in the system's temporary folder. The atom table of a run holds 830 atoms, so 16
// phases of 100 atoms are refused at the ninth phase; the largest files that fit are
// read: 16 phases of 51 atoms and 8 phases of 100 atoms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "control_file/reset_run_arrays.h"
#include "state/dimensions.h"
#include "state/refinement_arrays.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "text/findfmt.h"

#include "generated_control_file.h"

namespace {

std::string bench_file() {
    return (std::filesystem::temp_directory_path() / ("korvane_pcr_bench_" + std::to_string(::getpid()) + ".pcr"))
        .string();
}

void BM_ReadControlFile(benchmark::State& state) {
    const std::string path = bench_file();
    bench::write_generated_control_file(path, "Phases and atoms for timing the reader", true,
                                        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    korvane::CODFIL[0] = "bench";
    korvane::CODFIL[1] = "bench";
    for (auto _ : state) {
        rt::open_read(korvane::Pcr_Unit, path);
        korvane::Read_Control_File();
        rt::close(korvane::Pcr_Unit);
        if (odx::FindFMT_Status != 0) {
            state.SkipWithError(odx::FindFMT_Message_Lines.line[0].c_str());
            break;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadControlFile)
    ->ArgNames({"phases", "atoms"})
    ->Args({16, 51})
    ->Args({8, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

// The fixed part of every reading: the run arrays made again for the dimensions and
// the model set to its starting values.
void BM_RemakeAndResetRunArrays(benchmark::State& state) {
    for (auto _ : state) {
        korvane::Deallocate_Refinement_Arrays();
        korvane::Read_Dimension_File();
        korvane::Allocate_Refinement_Arrays();
        korvane::Reset_Run_Arrays();
    }
}
BENCHMARK(BM_RemakeAndResetRunArrays)->Unit(benchmark::kMillisecond);

}  // namespace
