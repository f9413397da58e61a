// Writing a whole control file back from the run state: the state is read once from a
// generated file of many phases and atoms, then written in each iteration to a file of
// the system's temporary folder. The atom table of a run holds 830 atoms, so 16 phases
// of 100 atoms cannot be held; the largest states that fit are timed: 16 phases of 51
// atoms and 8 phases of 100 atoms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "control_file/pcr_lines.h"
#include "control_file/read_control_file.h"
#include "control_file/write_control_file.h"
#include "runtime/channels.h"
#include "runtime/format.h"
#include "state/pattern_records.h"
#include "text/findfmt.h"

#include "generated_control_file.h"

namespace {

std::string temp_file(const std::string& tail) {
    return (std::filesystem::temp_directory_path() / ("korvane_pcr_write_" + std::to_string(::getpid()) + tail)).string();
}

void BM_WriteControlFile(benchmark::State& state) {
    const std::string input = temp_file(".pcr"), output = temp_file("_out.pcr");
    bench::write_generated_control_file(input, "COMM Phases and atoms for timing the writer", false,
                                        static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    korvane::CODFIL[0] = "bench";
    korvane::CODFIL[1] = "bench";
    rt::open_read(korvane::Pcr_Unit, input);
    korvane::Read_Control_File();
    rt::close(korvane::Pcr_Unit);
    if (odx::FindFMT_Status != 0) {
        state.SkipWithError(odx::FindFMT_Message_Lines.line[0].c_str());
        return;
    }
    constexpr int unit = 41;
    for (auto _ : state) {
        rt::open_write(unit, output);
        korvane::Write_Control_File_To_Unit(unit);
        rt::close(unit);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(output));
    std::filesystem::remove(input);
    std::filesystem::remove(output);
}
BENCHMARK(BM_WriteControlFile)
    ->ArgNames({"phases", "atoms"})
    ->Args({16, 51})
    ->Args({8, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond);

}  // namespace
