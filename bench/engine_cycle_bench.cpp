// Whole refinement runs of generated cases through korvcon's main routine, in process:
// time per least-squares cycle and its split (reflections with their structure factors,
// points with profiles and derivatives, normal-matrix build, solution) on one thread and
// on all threads. The engine's screen output goes to a file during the runs.
//   (a) constant wavelength, 20,000 points, 2 phases, 60 atoms, 150 refined parameters
//   (b) time of flight, 50,000 points, 1 phase of 32 atoms, 100 refined parameters
//   (c) 16 phases of 10 atoms, 60,000 points: the largest pattern of the standard
//       dimensions, whose 70,000 entries hold the points and the reflections together
//   (d) a sequential series of patterns of the size of (a), each refined from the
//       values of the one before: wall-clock time per pattern
//   (e) 10^5 simulated-annealing moves of a rigid ring (6 parameters) against 200
//       integrated intensities: time per move
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "peak_multiply_add.h"
#include "cycle_case_files.h"
#include "cycles/cycle_timing.h"
#include "cycles/normal_equations.h"
#include "runtime/format.h"
#include "runtime/system.h"
#include "state/engine_threads.h"
#include "support/last_lines.h"

namespace {

namespace fs = std::filesystem;

using bench_cases::Case;
using bench_cases::run_case;
using bench_cases::run_korvcon;
using bench_cases::write_case;

// Time of flight (back-to-back exponentials with a pseudo-Voigt, profile 9): parameter
// numbers in order: six background coefficients, the x, y, z of the first refined atoms,
// scale, Sig-2, Sig-1 and a, b, c, beta.
int write_tof_case(const fs::path& dir, const Case& c) {
    int next = 0;
    auto code = [&] { return 10.0 * (++next) + 1.0; };
    const float tof0 = 23000.0f, tof1 = tof0 + c.step * float(c.npts - 1);
    std::ofstream o(dir / (std::string(c.code) + ".pcr"));
    o << "Generated case " << c.code << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << rt::format("(a,i4,a)", "  -1   9", c.phases, "   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0") << "\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   1   0   1   0   0   0   0   0  10   0   0   0   0   0   0\n"
      << "!   Bkpos    Wdt   Iabscor\n"
      << "  50000.0   8.0   0\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl     TOF-min     <Step>     TOF-max    PSD    Sent0\n"
      << rt::format("(a,3f12.4,a)", "  2  0.10  1.00  1.00  1.00  1.00", tof0, c.step, tof1, "   0.000   0.000") << "\n";
    std::ostringstream body;
    body << "!  Zero    Code    Dtt1    Code    Dtt2     Code  2SinTh   Code MORE\n"
         << "    0.00    0.0 22581.63    0.0  -1.2100    0.0    1.4142   0.00   0\n"
         << "     105.23     -12.1    3.2    0.0    0.0   0.0\n";
    std::vector<double> bg;
    for (int i = 0; i < 6; ++i) bg.push_back(code());
    body << rt::format("(6f10.2)", bg) << "\n";
    for (int ph = 1; ph <= c.phases; ++ph) {
        body << "Phase " << ph << "\n"
             << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
             << rt::format("(i4,a)", c.atoms, "   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   9   0") << "\n"
             << "P 21/c                    <--Space group symbol\n";
        bench_cases::write_atoms(body, c, ph, code);  // refined_b is 0 for time of flight
        body << "!  Scale        Extinc      Bov      Str1      Str2      Str3   Strain-Model\n"
             << "     3400.00    0.0000   0.00000   0.00000   0.00000   0.00000       0\n"
             << rt::format("(f11.2,a)", code(), "     0.000     0.000     0.000     0.000     0.000") << "\n"
             << "!   Sig-2     Sig-1      Sig-0       Xt         Yt          Z1        Z0   Size-Model\n"
             << "   258.2950  10.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0\n";
        const double s2 = code(), s1 = code();
        body << rt::format("(2f11.3,a)", s2, s1, "      0.000      0.000      0.000      0.000      0.000") << "\n"
             << "!   Gam-2     Gam-1      Gam-0     LStr       LSiz\n"
             << "   0.000000    6.01471   0.000000   0.000000   0.000000\n";
        body << "      0.000      0.000      0.000      0.000      0.000\n";
        const double f = c.cell_scale;
        body << rt::format("(6f11.6)", f * (7.12 + 0.01 * ph), f * 9.45, f * 11.23, 90.0, 101.3, 90.0) << "\n";
        const double ca = code(), cb = code(), cc = code(), cbeta = code();
        body << rt::format("(6f11.5)", ca, cb, cc, 0.0, cbeta, 0.0) << "\n"
             << "!  Pref1    Pref2     alph0    beta0     alph1    beta1\n"
             << "  0.00000  0.00000  0.00000  0.09156  0.25746  0.01733\n"
             << "     0.00     0.00     0.00     0.00     0.00     0.00\n"
             << "!  Absorption correction parameters\n"
             << "  0.00000   0.00   0.00000   0.00\n";
    }
    body << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         << rt::format("(2f11.3,a)", tof0, tof1, "       1") << "\n";
    o << rt::format("(i5,a)", next, "    !Number of refined parameters") << "\n" << body.str();
    std::ofstream d(dir / (std::string(c.code) + ".dat"));
    for (int i = 0; i < 6; ++i) d << "! generated pattern\n";
    for (int i = 0; i < c.npts; ++i) {
        const double x = tof0 + c.step * i;
        const double y = 2000.0 + 800.0 * std::sin(0.0007 * x) * std::sin(0.0007 * x) + 400.0 * std::cos(0.0031 * x);
        d << rt::format("(f12.3,2f12.3)", x, y, std::sqrt(y)) << "\n";
    }
    return next;
}


void BM_RefinementCycle(benchmark::State& state, Case c) {
    const int threads = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("korvane_cycle_bench_" + std::string(c.code) + "_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int params = c.tof ? write_tof_case(dir, c) : write_case(dir, c);
    korvane::Set_Engine_Threads(threads);
    korvane::Cycle_Timing sum;
    double peak = 0.0, best_build = 1e30, best_cycle = 1e30;
    for (auto _ : state) {
        korvane::Cycle_Times = korvane::Cycle_Timing{};
        run_case(dir, c);
        // The peak loop on this thread right after the run: the machine as the run saw it.
        for (int k = 0; k < 5; ++k) {
            constexpr long steps = 200000;
            const double t0 = korvane::Timing_Clock();
            benchmark::DoNotOptimize(bench_peak::peak_chains(steps, bench_peak::peak_factor));
            peak = std::max(peak, bench_peak::peak_multiply_adds(steps) / (korvane::Timing_Clock() - t0));
        }
        const korvane::Cycle_Timing& t = korvane::Cycle_Times;
        if (t.cycles > 0 && t.normal_matrix > 0) best_build = std::min(best_build, t.normal_matrix / t.cycles);
        if (t.cycles > 0) best_cycle = std::min(best_cycle, (t.reflections + t.points + t.normal_matrix + t.solution) / t.cycles);
        sum.reflections += t.reflections;
        sum.points += t.points;
        sum.normal_matrix += t.normal_matrix;
        sum.solution += t.solution;
        sum.cycles += t.cycles;
    }
    korvane::Set_Engine_Threads(0);
    if (sum.cycles == 0) {
        state.SkipWithError(("no cycle ran: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    const double n = sum.cycles;
    const double cycle = (sum.reflections + sum.points + sum.normal_matrix + sum.solution) / n;
    state.counters["cycle_ms"] = 1e3 * cycle;
    state.counters["reflections_ms"] = 1e3 * sum.reflections / n;
    state.counters["points_ms"] = 1e3 * sum.points / n;
    state.counters["normal_matrix_ms"] = 1e3 * sum.normal_matrix / n;
    state.counters["solution_ms"] = 1e3 * sum.solution / n;
    state.counters["params"] = params;
    // Multiply-adds of the build: every point adds the upper triangle and the vector.
    const double madds = double(c.npts) * (params * (params + 1) / 2.0 + params);
    state.counters["nm_multiply_adds_per_s"] = sum.normal_matrix > 0 ? madds / (sum.normal_matrix / n) : 0.0;
    state.counters["peak_per_s"] = peak;
    state.counters["nm_share_of_peak"] = sum.normal_matrix > 0 ? madds / (sum.normal_matrix / n) / peak : 0.0;
    // The best run of several: the figures of the machine at its quietest.
    state.counters["best_cycle_ms"] = 1e3 * best_cycle;
    state.counters["nm_best_multiply_adds_per_s"] = madds / best_build;
    state.counters["nm_best_share_of_peak"] = madds / best_build / peak;
    fs::remove_all(dir);
}

// One sequential run (korvcon's "seq" mode) over patterns run1.dat .. runN.dat.
void run_series(const fs::path& dir, const std::string& code, int patterns) {
    run_korvcon(dir, {"seq", code, "run", "1", std::to_string(patterns), "n", "n", "n", "n", "n", "n"});
}

// Arguments: threads, patterns of the series.
void BM_SequentialSeries(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int patterns = static_cast<int>(state.range(1));
    const Case c{"cased", 2, 30, 20, 7, 20000, 0.006f, 1.0};
    const fs::path dir = fs::temp_directory_path() / ("korvane_series_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The observed patterns: the model's own calculated pattern (a simulation run, its
    // profile file), scaled a little from one pattern to the next.
    const fs::path sim = dir / "simulation";
    fs::create_directories(sim);
    write_case(sim, c, 2, 1);
    run_case(sim, c);
    std::vector<double> y;
    {
        std::ifstream in(sim / "cased.prf");
        std::string line;
        for (int i = 0; i < 5 && std::getline(in, line); ++i) {
        }
        double v = 0.0;
        while (static_cast<int>(y.size()) < c.npts && in >> v) y.push_back(v);
    }
    if (static_cast<int>(y.size()) < c.npts) {
        state.SkipWithError(("no simulated pattern: " + bench_support::last_lines(sim / "screen.txt")).c_str());
        return;
    }
    write_case(dir, c);
    for (int k = 1; k <= patterns; ++k) {
        std::ofstream d(dir / ("run" + std::to_string(k) + ".dat"));
        for (int i = 0; i < 6; ++i) d << "! simulated pattern\n";
        const double f = 1.0 + 0.002 * k;
        for (int i = 0; i < c.npts; ++i)
            d << rt::format("(f10.4,2f12.3)", 5.0 + c.step * i, f * y[i], std::sqrt(f * y[i])) << "\n";
    }
    korvane::Set_Engine_Threads(threads);
    double seconds = 0.0;
    for (auto _ : state) {
        // Every series starts from the same control file.
        fs::copy_file(dir / "cased.pcr", dir / "start.pcr", fs::copy_options::overwrite_existing);
        const double t0 = korvane::Timing_Clock();
        run_series(dir, "cased", patterns);
        seconds += korvane::Timing_Clock() - t0;
        fs::copy_file(dir / "start.pcr", dir / "cased.pcr", fs::copy_options::overwrite_existing);
    }
    korvane::Set_Engine_Threads(0);
    const std::string screen = [&] {
        std::ifstream in(dir / "screen.txt");
        std::stringstream t;
        t << in.rdbuf();
        return t.str();
    }();
    int done = 0;
    for (std::size_t at = screen.find("processing run"); at != std::string::npos; at = screen.find("processing run", at + 1)) ++done;
    if (done < patterns) {
        state.SkipWithError(("the series ran " + std::to_string(done) + " patterns: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    state.counters["patterns"] = patterns;
    state.counters["ms_per_pattern"] = 1e3 * seconds / (patterns * static_cast<double>(state.iterations()));
    fs::remove_all(dir);
}

// The annealing search of the rigid-body tests (a chloropyridine ring in P 21/c) made to
// run all its temperatures: 556 temperatures of 30 cycles over 6 parameters, 100,080
// moves, against intensities of a smooth made-up F^2.
void BM_AnnealingMoves(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("korvane_annealing_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string pcr;
    {
        // The source tree above the build folder (build/<preset>/bench/<program>).
        const fs::path source = fs::canonical("/proc/self/exe").parent_path() / ".." / ".." / "..";
        std::ifstream in(source / "engine" / "rigid_bodies" / "tests" / "data" / "ring_annealing.pcr");
        std::stringstream t;
        t << in.rdbuf();
        pcr = t.str();
    }
    auto replace = [&](const std::string& from, const std::string& to) {
        const auto at = pcr.find(from);
        if (at != std::string::npos) pcr.replace(at, from.size(), to);
        return at != std::string::npos;
    };
    if (!replace("   5.000   0.950    0.001      150        2       0       2",
                 "   5.000   0.950    0.000      556        2       0       2") ||
        !replace("     30      3     200       0      0", "     30      1     200       0      0")) {
        state.SkipWithError("the annealing control file of the rigid-body tests was not found");
        return;
    }
    std::ofstream(dir / "ring.pcr") << pcr;
    {
        // Reflections of the cell in order of 1/d^2 (monoclinic, b unique).
        const double a = 7.3, b = 9.1, c = 8.4, beta = 101.5 * 3.141592653589793 / 180.0;
        const double s2b = std::sin(beta) * std::sin(beta);
        struct Refl {
            int h, k, l;
            double q;
        };
        std::vector<Refl> list;
        for (int h = 0; h <= 6; ++h)
            for (int k = -8; k <= 8; ++k)
                for (int l = -7; l <= 7; ++l) {
                    if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                    if ((k == 0 && l % 2 != 0) || (h == 0 && l == 0 && k % 2 != 0)) continue;
                    const double q = h * h / (a * a * s2b) + k * k / (b * b) + l * l / (c * c * s2b) -
                                     2.0 * h * l * std::cos(beta) / (a * c * s2b);
                    if (std::sqrt(q) / 2.0 <= 0.42) list.push_back({h, k, l, q});
                }
        std::stable_sort(list.begin(), list.end(), [](const Refl& x, const Refl& y) { return x.q < y.q; });
        std::ofstream out(dir / "ring.int");
        out << "Made-up F^2 of a ring\n(3i4,2f12.2,i4,3f8.2)\n0.71073  0  0  0.0  0.0  0  0  0\n";
        for (const Refl& r : list) {
            const double f2 = 2000.0 * std::exp(-2.0 * r.q) * (1.2 + std::cos(0.7 * r.h + 1.3 * r.k + 2.1 * r.l));
            out << rt::format("(3i4,2f12.2,i4,3f8.2)", r.h, r.k, r.l, f2, 0.02 * f2 + 0.5, 1, 0.0, 0.0, 0.0) << "\n";
        }
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const double t0 = korvane::Timing_Clock();
        run_korvcon(dir, {"ring"});
        seconds += korvane::Timing_Clock() - t0;
    }
    std::string out;
    {
        std::ifstream in(dir / "ring.out");
        std::stringstream t;
        t << in.rdbuf();
        out = t.str();
    }
    const auto at = out.rfind("Num-RF-Evaluations: ");
    if (at == std::string::npos) {
        state.SkipWithError(("no annealing ran: " + bench_support::last_lines(dir / "ring.out")).c_str());
        return;
    }
    const double moves = std::stod(out.substr(at + 20, 10));
    state.counters["moves"] = moves;
    state.counters["us_per_move"] = 1e6 * seconds / (moves * static_cast<double>(state.iterations()));
    fs::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_RefinementCycle, a_cw_20000_points_150_parameters, Case{"casea", 2, 30, 20, 7, 20000, 0.006f, 1.0})
    ->Arg(1)->Arg(4)->Arg(8)->Arg(15)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RefinementCycle, b_tof_50000_points_100_parameters,
                  Case{"caseb", 1, 32, 29, 0, 50000, 1.5f, 1.0, true})
    ->Arg(1)->Arg(15)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RefinementCycle, c_16_phases_60000_points, Case{"casec", 16, 10, 3, 0, 60000, 0.0014f, 0.7})
    ->Arg(1)->Arg(15)->Unit(benchmark::kSecond)->Iterations(2);

// The solution of the cycle (Gauss-Jordan inversion in double precision) of a normal
// matrix of order n on the given threads. Arguments: n, threads.
void BM_NormalSolution(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    std::vector<float> m0(static_cast<std::size_t>(n) * n), v0(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        v0[i] = std::sin(0.3f * i);
        for (int j = 0; j < n; ++j)
            m0[i + static_cast<std::size_t>(n) * j] = (i == j ? 2.0f * n : 0.0f) + std::cos(0.01f * (i + 1) * (j + 1));
    }
    korvane::Set_Engine_Threads(threads);
    std::vector<float> m, v;
    for (auto _ : state) {
        state.PauseTiming();
        m = m0;
        v = v0;
        state.ResumeTiming();
        float condition = 0.0f;
        benchmark::DoNotOptimize(korvane::Gauss_Jordan_Inverse(m.data(), n, v.data(), n, condition));
    }
    korvane::Set_Engine_Threads(0);
}
BENCHMARK(BM_NormalSolution)->Args({150, 1})->Args({150, 15})->Args({400, 1})->Args({400, 15})->Args({1000, 1})->Args({1000, 15})
    ->Unit(benchmark::kMillisecond)->UseRealTime();


void BM_SingleCorePeak(benchmark::State& state) {
    constexpr long steps = 100000;
    for (auto _ : state) benchmark::DoNotOptimize(bench_peak::peak_chains(steps, bench_peak::peak_factor));
    state.counters["multiply_adds_per_s"] = benchmark::Counter(bench_peak::peak_multiply_adds(steps), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SingleCorePeak);

BENCHMARK(BM_AnnealingMoves)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SequentialSeries)->Args({1, 10})->Args({15, 10})->Args({15, 200})->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
