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

namespace {

std::string temp_file(const std::string& tail) {
    return (std::filesystem::temp_directory_path() / ("korvane_pcr_write_" + std::to_string(::getpid()) + tail)).string();
}

void generated_control_file(const std::string& path, int n_phases, int n_atoms) {
    std::ofstream o(path);
    o << "COMM Phases and atoms for timing the writer\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rt::format("(a,i4,a)", "   0   7", n_phases, "   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0")
      << "\n"
         "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0\n"
         " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n"
         " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n"
         "       0.00       10.00\n"
         "   40    !Number of refined parameters\n"
         " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "     105.23     -12.1    3.2    0.0    0.0   0.0\n"
         "      21.00     31.00   0.00   0.00   0.00  0.00\n";
    for (int ph = 1; ph <= n_phases; ++ph) {
        o << "Phase " << ph << "\n"
          << rt::format("(i4,a)", n_atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0") << "\n"
          << "P 21/c                    <--Space group symbol\n";
        for (int a = 1; a <= n_atoms; ++a) {
            const double x = 0.001 * ((a * 37 + ph * 11) % 1000);
            const double y = 0.001 * ((a * 53 + ph * 7) % 1000);
            const double z = 0.001 * ((a * 71 + ph * 3) % 1000);
            o << rt::format("(a,i3.3,a,5f10.5,4i4)", "C", a, "    C   ", x, y, z, 1.2, 1.0, 0, 0, 0, 0) << "\n"
              << "                0.00     0.00     0.00     0.00      0.00\n";
        }
        o << "  0.12E-02    0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
             "     0.0000     0.000     0.000     0.000     0.000     0.000\n"
             "   0.010000  -0.005000   0.005000   0.000000   0.020000   0.000000   0.000000    0\n"
             "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
             "   7.120000   9.450000  11.230000  90.000000 101.300000  90.000000\n"
             "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
             "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
             "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    o << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n     10.000     120.000       1\n";
}

void BM_WriteControlFile(benchmark::State& state) {
    const std::string input = temp_file(".pcr"), output = temp_file("_out.pcr");
    generated_control_file(input, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
