// The bundled garnet refinement (D1A neutrons, 1.909 A, 24-157.9 degrees, 2679 points,
// Ia-3d Y3(Fe,Al)5O12) from the bundled start to convergence, as korvcon runs it on one
// thread and on all, and, when libObjCryst is installed, the same pattern refined by it
// beside ours.
//
// The engine: korvcon's main routine on a fresh copy of examples/korvcon/garnet.pcr and
// garnet.raw, every file written as in a run (the copy is outside the timing).
//
// libObjCryst: the same pattern as objcryst_garnet_case.h models it; its least squares
// (LSQNumObj::Refine, Levenberg-Marquardt) runs until chi^2 changes by less than 1e-3
// between cycles, at most 20. The whole processes side by side: engine_process_bench.
// BM_Garnet_Plain_Ratios prints the plain patterns' ratios, ours over the peer's, of the
// benchmarks run before it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cycle_case_files.h"
#include "cycles/cycle_state.h"
#include "cycles/cycle_timing.h"
#include "data/reflection_lists.h"
#include "profiles/contributing_reflections.h"
#include "run/cycle_calculations.h"
#include "profiles/profile_slots.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/engine_threads.h"
#include "state/pattern_point_arrays.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/run_flags.h"
#include "support/last_lines.h"

namespace {

namespace fs = std::filesystem;

const fs::path Examples = fs::path(ODX_SOURCE_DIR) / "examples" / "korvcon";

// The best time an iteration (ms) of each plain-pattern benchmark in this run, ours and
// the peer's, for BM_Garnet_Plain_Ratios, which runs after them.
std::map<std::string, double>& best_ms() {
    static std::map<std::string, double> best;
    return best;
}
// Times the loop of a plain-pattern benchmark for best_ms().
class Best_Of {
  public:
    Best_Of(std::string name, const benchmark::State& state)
        : name_(std::move(name)), state_(state), t0_(std::chrono::steady_clock::now()) {}
    ~Best_Of() {
        if (state_.iterations() == 0 || state_.error_occurred()) return;
        const double ms = 1e3 *
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count() /
                          static_cast<double>(state_.iterations());
        auto [at, fresh] = best_ms().emplace(name_, ms);
        if (!fresh) at->second = std::min(at->second, ms);
    }

  private:
    std::string name_;
    const benchmark::State& state_;
    std::chrono::steady_clock::time_point t0_;
};

// korvcon on the bundled garnet files, threads given (0: all).
void BM_Engine_Garnet_WholeRefinement(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("korvane_garnet_bench_" + std::to_string(getpid()));
    korvane::Set_Engine_Threads(threads);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : {"garnet.pcr", "garnet.raw"}) fs::copy_file(Examples / f, dir / f);
        state.ResumeTiming();
        bench_cases::run_korvcon(dir, {"garnet", "garnet.raw"});
    }
    korvane::Set_Engine_Threads(0);
    std::ifstream sum(dir / "garnet.sum");
    if (!sum) state.SkipWithError(("no summary: " + bench_support::last_lines(dir / "screen.txt")).c_str());
    fs::remove_all(dir);
    state.counters["threads"] = threads > 0 ? threads : static_cast<double>(std::thread::hardware_concurrency());
}
// The bundled garnet file with every code 0 but, when atoms_only, those of the O
// position (x, y, z: parameters 1 to 3); false when the file has another layout.
bool write_garnet_codes(const fs::path& dir, bool atoms_only) {
    // Lines (1-based) of the bundled file that hold codes.
    const std::vector<int> code_lines = {15, 18, 30, 32, 34, 36, 38, 40, 44, 47, 50, 53};
    std::ifstream in(Examples / "garnet.pcr");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() != 55 || lines[12].find("!Number of refined parameters") == std::string::npos) return false;
    lines[12] = atoms_only ? "    3    !Number of refined parameters" : "    0    !Number of refined parameters";
    for (int n : code_lines) {
        std::string& l = lines[static_cast<std::size_t>(n - 1)];
        if (n == 15) {
            l = "  0.0000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0";
            continue;
        }
        if (n == 40 && atoms_only) {
            l = "               11.00    21.00    31.00     0.00      0.00";
            continue;
        }
        std::stringstream t(l);
        std::string out;
        for (std::string w; t >> w;) out += "    0.00";
        l = (n >= 30 && n <= 40 ? "        " : "") + out;
    }
    std::ofstream pcr(dir / "garnet.pcr");
    for (const auto& l : lines) pcr << l << "\n";
    return static_cast<bool>(pcr);
}

// A fresh folder with garnet.raw and the garnet file coded by write_garnet_codes; empty
// (the benchmark skipped) when the file has another layout.
fs::path garnet_folder(benchmark::State& state, const std::string& tag, bool atoms_only) {
    const fs::path dir = fs::temp_directory_path() / ("korvane_garnet_" + tag + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(Examples / "garnet.raw", dir / "garnet.raw");
    if (!write_garnet_codes(dir, atoms_only)) {
        state.SkipWithError("garnet.pcr has another layout");
        return {};
    }
    return dir;
}

// The plain pattern as a cycle without derivatives makes it: the ordering of the
// reflections (the file asks for it every cycle), the background, the reflections
// (structure factors and profiles) and the points.
void plain_pattern(const korvane::Cycle_Calculations& calc, korvane::Cycle_Pattern_Record& cp, int nref,
                   std::vector<korvane::Point_Call>& calls) {
    if (korvane::Run_Flags.Ias == 1 && calc.order_reflections) calc.order_reflections(1, cp.NPTS);
    if (cp.Bkg_Recalc && calc.background) calc.background(1);
    calls.clear();
    const int npts = cp.NPTS, excluded = korvane::MaxREFLX;
    const bool all_points = cp.Bkg_Recalc;
    const korvane::KR_Decoder decode(excluded);
    const int* const kr = &korvane::KR(0, 0);
    const float* const txv = &korvane::TXV(0, 0);
    calls.reserve(static_cast<std::size_t>(std::max(npts, 0)));
    for (int i = 1; i <= npts; ++i) {
        const int code = kr[i - 1];
        if (code == excluded) continue;
        const int first = decode.First(code), last = decode.Last(code);
        if ((first == 0 || last == 0) && !all_points) continue;
        calls.push_back({i, first, last, txv[i - 1]});
    }
    bool neg_g = false, neg_l = false;
    calc.reflections(1, nref, 1, neg_g, neg_l);
    calc.points(1, calls);
}

// The reflections of the points' ranges, summed over the points.
double peaks_at_points(const std::vector<korvane::Point_Call>& calls) {
    double n = 0.0;
    for (const auto& c : calls)
        if (c.first > 0 && c.last >= c.first) n += c.last - c.first + 1;
    return n;
}

// The index of the run's atom of that label, -1 when there is none.
int atom_index(const std::string& label) {
    for (int a = 0; a < korvane::NATS; ++a)
        if (korvane::Atom_Records[static_cast<std::size_t>(a)].Atom == label) return a;
    return -1;
}

// Standard output sent to a file while it lives (the screen lines of the cycles).
struct Screen_To_File {
    explicit Screen_To_File(const fs::path& file) {
        std::fflush(stdout);
        saved = dup(1);
        sink = open(file.c_str(), O_WRONLY | O_APPEND);
        if (sink >= 0) dup2(sink, 1);
    }
    ~Screen_To_File() {
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        if (sink >= 0) close(sink);
    }
    Screen_To_File(const Screen_To_File&) = delete;
    Screen_To_File& operator=(const Screen_To_File&) = delete;
    int saved = -1, sink = -1;
};

// The plain pattern of the engine: the garnet run with every code 0 (no derivative
// anywhere, every profile calculated: as after a width change), per cycle the time of
// the reflections (structure factors and profiles) and of the points.
void BM_Engine_Garnet_Pattern(benchmark::State& state) {
    const fs::path dir = garnet_folder(state, "plain", false);
    if (dir.empty()) return;
    korvane::Set_Engine_Threads(1);
    korvane::Cycle_Timing sum;
    for (auto _ : state) {
        korvane::Cycle_Times = korvane::Cycle_Timing{};
        bench_cases::run_korvcon(dir, {"garnet", "garnet.raw"});
        sum.reflections += korvane::Cycle_Times.reflections;
        sum.points += korvane::Cycle_Times.points;
        sum.cycles += korvane::Cycle_Times.cycles;
    }
    korvane::Set_Engine_Threads(0);
    if (sum.cycles == 0) {
        state.SkipWithError(("no cycle ran: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    state.counters["pattern_ms"] = 1e3 * (sum.reflections + sum.points) / sum.cycles;
    state.counters["reflections_ms"] = 1e3 * sum.reflections / sum.cycles;
    state.counters["points_ms"] = 1e3 * sum.points / sum.cycles;
    fs::remove_all(dir);
}
// The pattern after an atom move: the garnet run refining the O position alone, per
// cycle after the first (the atom moved by the cycle before, the profiles as they
// were) the time of the reflections (structure factors with their derivatives and
// profiles) and of the points (the profile sums and the three derivatives), without
// the normal-matrix build.
void BM_Engine_Garnet_Pattern_AtomMove(benchmark::State& state) {
    const fs::path dir = garnet_folder(state, "atoms", true);
    if (dir.empty()) return;
    korvane::Set_Engine_Threads(1);
    double later = 0.0;
    int cycles = 0;
    for (auto _ : state) {
        // From the bundled start every time (the run writes its refined values back).
        write_garnet_codes(dir, true);
        korvane::Cycle_Times = korvane::Cycle_Timing{};
        bench_cases::run_korvcon(dir, {"garnet", "garnet.raw"});
        const korvane::Cycle_Timing& t = korvane::Cycle_Times;
        if (t.cycles < 2) continue;
        later += t.reflections + t.points - t.first_calculation;
        cycles += t.cycles - 1;
    }
    korvane::Set_Engine_Threads(0);
    if (cycles == 0) {
        state.SkipWithError(("no second cycle ran: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    state.counters["pattern_ms"] = 1e3 * later / cycles;
    state.counters["cycles"] = static_cast<double>(cycles) / static_cast<double>(state.iterations());
    fs::remove_all(dir);
}
// The plain pattern after an atom move, as libObjCryst's is measured below: the garnet
// run set up once in process (korvcon on the file with every code 0: one cycle, no
// refined parameter), then per iteration the O x moved by a small step and the pattern
// calculated again by the engine's cycle calculations as a cycle without derivatives
// makes it: the ordering of the reflections (the file asks for it every cycle), the
// background, the reflections (structure factors and profiles) and the points.
void BM_Engine_Garnet_Plain_AtomMove(benchmark::State& state) {
    const fs::path dir = garnet_folder(state, "plain_move", false);
    if (dir.empty()) return;
    korvane::Set_Engine_Threads(1);
    korvane::Cycle_Times = korvane::Cycle_Timing{};
    bench_cases::run_korvcon(dir, {"garnet", "garnet.raw"});
    const int oxygen = atom_index("O6");
    if (korvane::Cycle_Times.cycles < 1 || korvane::Run_Flags.NPATT != 1 || korvane::NREFPAR != 0 || oxygen < 0) {
        korvane::Set_Engine_Threads(0);
        state.SkipWithError(("the garnet run did not set up: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    const korvane::Cycle_Calculations calc = korvane::Engine_Cycle_Calculations();
    korvane::Cycle_Pattern_Record& cp = korvane::Cycle_Patterns[0];
    int nref = 0;
    for (int k = 1; k <= korvane::Run_Flags.Nph; ++k) nref += korvane::NREFL[static_cast<std::size_t>(k - 1)][0];
    float& x = korvane::Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0];
    const float x0 = x;
    const Screen_To_File screen(dir / "screen.txt");  // the cycle calculations' screen lines
    std::vector<korvane::Point_Call> calls;
    int it = 0;
    {
        const Best_Of timing("ours_atom", state);
        for (auto _ : state) {
            x = x0 + 1.0e-4f * static_cast<float>(1 + it++ % 7);
            plain_pattern(calc, cp, nref, calls);
            benchmark::DoNotOptimize(korvane::YC(5, 0));
        }
    }
    x = x0;
    korvane::Set_Engine_Threads(0);
    state.counters["reflections"] = nref;
    state.counters["points"] = static_cast<double>(calls.size());
    state.counters["peaks_at_points"] = peaks_at_points(calls);
    fs::remove_all(dir);
}
BENCHMARK(BM_Engine_Garnet_Plain_AtomMove)->Unit(benchmark::kMillisecond);
// The plain pattern after a width change, as libObjCryst's with moving widths: set up as
// BM_Engine_Garnet_Plain_AtomMove, then per iteration the O x moved and the Caglioti W
// of the phase in the pattern changed by the same relative step as the peer's (every
// peak takes a new shape: no value kept at a point serves it, which the benchmark
// checks), and the pattern calculated again as a cycle without derivatives makes it.
void BM_Engine_Garnet_Plain_WidthMove(benchmark::State& state) {
    const fs::path dir = garnet_folder(state, "plain_width", false);
    if (dir.empty()) return;
    korvane::Set_Engine_Threads(1);
    korvane::Cycle_Times = korvane::Cycle_Timing{};
    bench_cases::run_korvcon(dir, {"garnet", "garnet.raw"});
    const int oxygen = atom_index("O6");
    if (korvane::Cycle_Times.cycles < 1 || korvane::Run_Flags.NPATT != 1 || korvane::Run_Flags.Nph != 1 ||
        korvane::NREFPAR != 0 || oxygen < 0) {
        korvane::Set_Engine_Threads(0);
        state.SkipWithError(("the garnet run did not set up: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    const korvane::Cycle_Calculations calc = korvane::Engine_Cycle_Calculations();
    korvane::Cycle_Pattern_Record& cp = korvane::Cycle_Patterns[0];
    const int nref = korvane::NREFL[0][0];
    float& x = korvane::Atom_Records[static_cast<std::size_t>(oxygen)].Atom_Parameter_Table[0];
    float& w = korvane::Phase_Pattern_Parameters[0][0].Value[korvane::slot::W - 1];
    const float x0 = x, w0 = w;
    const Screen_To_File screen(dir / "screen.txt");
    std::vector<korvane::Point_Call> calls;
    int it = 0, fewest_new = nref;
    {
        const Best_Of timing("ours_width", state);
        for (auto _ : state) {
            const int m = 1 + it++ % 7;
            x = x0 + 1.0e-4f * static_cast<float>(m);
            w = static_cast<float>(static_cast<double>(w0) * (1.0 + 1.0e-3 * m));
            const int shapes = korvane::Peak_Shapes_Made(1);
            plain_pattern(calc, cp, nref, calls);
            fewest_new = std::min(fewest_new, korvane::Peak_Shapes_Made(1) - shapes);
            benchmark::DoNotOptimize(korvane::YC(5, 0));
        }
    }
    x = x0;
    w = w0;
    korvane::Set_Engine_Threads(0);
    if (fewest_new != nref) state.SkipWithError("a peak kept its shape: its values were not calculated again");
    state.counters["reflections"] = nref;
    state.counters["new_shapes"] = fewest_new;
    state.counters["points"] = static_cast<double>(calls.size());
    fs::remove_all(dir);
}
BENCHMARK(BM_Engine_Garnet_Plain_WidthMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Garnet_Pattern_AtomMove)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Engine_Garnet_Pattern)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_Engine_Garnet_WholeRefinement)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

#ifdef ODX_HAVE_OBJCRYST
#include "objcryst_garnet_case.h"

namespace {

using ObjCryst_Garnet = objcryst_garnet::Garnet;

// The calculated pattern after the O atom moves (the profiles kept) or, with moving
// widths, after W changes too (every profile again), from the bundled start.
void objcryst_garnet_pattern(benchmark::State& state, bool move_widths) {
    static ObjCryst_Garnet* g = new ObjCryst_Garnet(Examples / "garnet.raw");
    static ObjCryst::LSQNumObj* lsq = new ObjCryst::LSQNumObj;
    static bool started = false;
    if (!g->ok) {
        state.SkipWithError("garnet.raw not read");
        return;
    }
    if (!started) g->start(*lsq);
    started = true;
    ObjCryst::RefinablePar& w = g->diff->GetProfile().GetPar("W");
    const double x0 = g->oxygen->GetX(), w0 = w.GetValue();
    int it = 0;
    {
        const Best_Of timing(move_widths ? "peer_width" : "peer_atom", state);
        for (auto _ : state) {
            const int m = 1 + it++ % 7;
            g->oxygen->SetX(x0 + 1.0e-4 * m);
            if (move_widths) w.SetValue(w0 * (1.0 + 1.0e-3 * m));
            benchmark::DoNotOptimize(g->pattern.GetPowderPatternCalc()(5));
        }
    }
    g->oxygen->SetX(x0);
    w.SetValue(w0);
    state.counters["reflections"] = static_cast<double>(g->diff->GetNbRefl());
}
void BM_ObjCryst_Garnet_Pattern(benchmark::State& s) { objcryst_garnet_pattern(s, false); }
void BM_ObjCryst_Garnet_Pattern_MovingWidths(benchmark::State& s) { objcryst_garnet_pattern(s, true); }
BENCHMARK(BM_ObjCryst_Garnet_Pattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjCryst_Garnet_Pattern_MovingWidths)->Unit(benchmark::kMillisecond);

// The ratios of the plain-pattern benchmarks above, ours over the peer's, each from the
// best time an iteration of this run (run them together: --benchmark_filter=Plain|Pattern).
void BM_Garnet_Plain_Ratios(benchmark::State& state) {
    for (auto _ : state) {
    }
    const auto& best = best_ms();
    for (const char* what : {"atom", "width"}) {
        const auto ours = best.find(std::string("ours_") + what),
                   peer = best.find(std::string("peer_") + what);
        if (ours == best.end() || peer == best.end()) continue;
        state.counters[std::string(what) + "_ours_ms"] = ours->second;
        state.counters[std::string(what) + "_peer_ms"] = peer->second;
        state.counters[std::string(what) + "_ratio"] = ours->second / peer->second;
    }
}
BENCHMARK(BM_Garnet_Plain_Ratios)->Iterations(1);

// Each run on objects of its own, set up outside the timing (the library keeps pointers
// to them, so they live to the end of the program).
void BM_ObjCryst_Garnet_WholeRefinement(benchmark::State& state) {
    double rw = 0.0, params = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* g = new ObjCryst_Garnet(Examples / "garnet.raw");
        auto* lsq = new ObjCryst::LSQNumObj;
        if (!g->ok) {
            state.SkipWithError("garnet.raw not read");
            return;
        }
        g->start(*lsq);
        state.ResumeTiming();
        objcryst_garnet::refine(*lsq);
        rw = g->pattern.GetRw();
        params = static_cast<double>(lsq->GetCompiledRefinedObj().GetNbParNotFixed());
    }
    state.counters["Rw_percent"] = 100.0 * rw;
    state.counters["params"] = params;
    // The same work as korvcon's garnet: its 20 parameters, its Rwp (5.12 %) within 0.2 %.
    if (params != 20.0 || std::abs(100.0 * rw - 5.12) > 0.2)
        state.SkipWithError("the peer does not refine the engine's 20 parameters to its fit");
}
BENCHMARK(BM_ObjCryst_Garnet_WholeRefinement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
#endif
