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

namespace {

std::string bench_file() {
    return (std::filesystem::temp_directory_path() / ("korvane_pcr_bench_" + std::to_string(::getpid()) + ".pcr"))
        .string();
}

void write_control_file(const std::string& path, int n_phases, int n_atoms) {
    std::ofstream o(path);
    o << "Phases and atoms for timing the reader\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rt::format("(a,i4,a)", "   0   7", n_phases, "   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0")
      << "\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   0   0   0   1  10   0   0   0   0   0   0\n"
         "! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
         " 1.540560 1.544390  0.50000   60.000  8.0000  0.9100  0.0000   40.00    0.0000  0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
         " 10  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000   0.000   0.000\n"
         "       0.00       10.00\n"
         "   40    !Number of refined parameters\n"
         " -0.0121   11.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
         "     105.23     -12.1    3.2    0.0    0.0   0.0\n"
         "      21.00     31.00   0.00   0.00   0.00  0.00\n";
    for (int ph = 1; ph <= n_phases; ++ph) {
        o << "!-------------------------------------------------------------------------------\n"
          << "Phase " << ph << "\n"
          << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
          << rt::format("(i4,a)", n_atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0") << "\n"
          << "P 21/c                    <--Space group symbol\n"
          << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
        for (int a = 1; a <= n_atoms; ++a) {
            const double x = 0.001 * ((a * 37 + ph * 11) % 1000);
            const double y = 0.001 * ((a * 53 + ph * 7) % 1000);
            const double z = 0.001 * ((a * 71 + ph * 3) % 1000);
            o << rt::format("(a,i3.3,a,5f10.5,4i4)", "C", a, "    C   ", x, y, z, 1.2, 1.0, 0, 0, 0, 0) << "\n"
              << "                0.00     0.00     0.00     0.00      0.00\n";
        }
        o << "!-------> Profile Parameters for Pattern #  1\n"
             "  0.12E-02    0.5000   0.00000   0.00000   0.00000   0.00000       0\n"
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

void BM_ReadControlFile(benchmark::State& state) {
    const std::string path = bench_file();
    write_control_file(path, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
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
