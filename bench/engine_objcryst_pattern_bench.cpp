// Case (a) of the cycle benchmark, a constant-wavelength pattern of 20,000 points
// (Cu Ka1/Ka2, 5 to 125 degrees, step 0.006) of two P 21/c phases of 30 atoms with
// 150 refined parameters, calculated with the derivatives of all 150 by the engine
// and, when libObjCryst is installed, by libObjCryst beside it, both on one thread.
//
// The engine: a korvcon run of the generated control file; per cycle, the time of the
// reflections (structure factors and profile parameters with their derivatives) and of
// the points (profile sums and the analytic derivatives at every point), without the
// normal-matrix build and the solution. The plain pattern is the same run with no
// refined parameter (no derivative anywhere).
//
// libObjCryst: the same phases, atoms, cell, wavelengths, range and step, with its
// pseudo-Voigt profile (it has no Thompson-Cox-Hastings function), an interpolated
// background of 6 points in place of the 6 polynomial coefficients, and the 150
// parameters that its model allows beside ours: per phase the x, y, z of 20 atoms,
// a, b, c, beta, U, V, W and the scale; the zero; 6 background points; 7 Biso (a
// scattering power per atom for the 7 atoms whose B we refine). Its least squares
// takes the derivatives from its own routine (LSQNumObj::GetLSQ_FullDeriv, numerical
// for the parameters without an analytic form), which is what is timed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cycle_case_files.h"
#include "cycles/cycle_timing.h"
#include "data/reflection_lists.h"
#include "state/engine_threads.h"
#include "support/last_lines.h"

namespace {

namespace fs = std::filesystem;
using bench_cases::Case;

const Case Case_A{"casea", 2, 30, 20, 7, 20000, 0.006f, 1.0};

// Reflections of the run's two phases in the pattern (both wavelengths).
int engine_reflections() { return korvane::NREFL[0][0] + korvane::NREFL[1][0]; }

// Per-cycle times of the engine on one thread; refined false gives the plain pattern.
void engine_case_a(benchmark::State& state, bool refined) {
    const fs::path dir =
        fs::temp_directory_path() / ("korvane_objcryst_bench_" + std::to_string(getpid()) + (refined ? "_d" : "_p"));
    fs::create_directories(dir);
    const int params = bench_cases::write_case(dir, Case_A, 0, 0, refined);
    korvane::Set_Engine_Threads(1);
    korvane::Cycle_Timing sum;
    for (auto _ : state) {
        korvane::Cycle_Times = korvane::Cycle_Timing{};
        bench_cases::run_case(dir, Case_A);
        const korvane::Cycle_Timing& t = korvane::Cycle_Times;
        sum.reflections += t.reflections;
        sum.points += t.points;
        sum.cycles += t.cycles;
    }
    korvane::Set_Engine_Threads(0);
    if (sum.cycles == 0) {
        state.SkipWithError(("no cycle ran: " + bench_support::last_lines(dir / "screen.txt")).c_str());
        return;
    }
    const double n = sum.cycles;
    state.counters["pattern_ms"] = 1e3 * (sum.reflections + sum.points) / n;
    state.counters["reflections_ms"] = 1e3 * sum.reflections / n;
    state.counters["points_ms"] = 1e3 * sum.points / n;
    state.counters["params"] = params;
    state.counters["reflections"] = engine_reflections();
    fs::remove_all(dir);
}
void BM_Engine_CaseA_PatternAndDerivatives(benchmark::State& s) { engine_case_a(s, true); }
void BM_Engine_CaseA_Pattern(benchmark::State& s) { engine_case_a(s, false); }
BENCHMARK(BM_Engine_CaseA_PatternAndDerivatives)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_Engine_CaseA_Pattern)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

#ifdef ODX_HAVE_OBJCRYST
#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/PowderPattern.h"
#include "ObjCryst/ObjCryst/ScatteringPower.h"
#include "ObjCryst/RefinableObj/LSQNumObj.h"

namespace {

constexpr double Rad = 3.14159265358979323846 / 180.0;

// Case (a) in libObjCryst; the objects live as long as the pattern (the library keeps
// pointers to them).
struct ObjCryst_Case {
    std::vector<ObjCryst::Crystal*> crystals;
    std::vector<ObjCryst::Atom*> refined_atoms;
    std::vector<ObjCryst::ScatteringPowerAtom*> refined_b;
    std::vector<ObjCryst::PowderPatternDiffraction*> phases;
    ObjCryst::PowderPatternBackground* background = nullptr;
    std::vector<ObjCryst::RefinablePar*> widths;  // W of each phase
    ObjCryst::PowderPattern pattern;
    ObjCryst::LSQNumObj lsq;
    int refined = 0;

    ObjCryst_Case() {
        const Case& c = Case_A;
        const int npts = c.npts;
        pattern.SetWavelength("Cu", 0.5);
        // Its wavelength is the Ka1/Ka2 mean; that of lambda1 1.54056 and lambda2 1.54439.
        pattern.GetRadiation().GetPar("Wavelength").SetValue((1.540560 + 0.5 * 1.544390) / 1.5);
        pattern.SetPowderPatternPar(5.0 * Rad, c.step * Rad, npts);
        CrystVector_REAL obs(npts), sigma(npts);
        for (int i = 0; i < npts; ++i) {
            const double x = 5.0 + c.step * i;
            obs(i) = 200.0 + 80.0 * std::sin(0.7 * x) * std::sin(0.7 * x) + 40.0 * std::cos(3.1 * x);
        }
        pattern.SetPowderPatternObs(obs);
        background = new ObjCryst::PowderPatternBackground;
        CrystVector_REAL tx(6), ty(6);
        for (int i = 0; i < 6; ++i) {
            tx(i) = (5.0 + 24.0 * i) * Rad;
            ty(i) = 200.0;
        }
        background->SetInterpPoints(tx, ty);
        pattern.AddPowderPatternComponent(*background);
        for (int ph = 1; ph <= c.phases; ++ph) {
            const double f = c.cell_scale;
            auto* cryst = new ObjCryst::Crystal(f * (7.12 + 0.01 * ph), f * 9.45, f * 11.23, 90.0 * Rad, 101.3 * Rad,
                                                90.0 * Rad, "P 1 21/c 1");
            crystals.push_back(cryst);
            ObjCryst::ScatteringPowerAtom* species[3];
            const char* el[3] = {"O", "C", "N"};
            for (int s = 0; s < 3; ++s) {
                species[s] = new ObjCryst::ScatteringPowerAtom(el[s] + std::to_string(ph), el[s], 1.2);
                cryst->AddScatteringPower(species[s]);
            }
            for (int a = 1; a <= c.atoms; ++a) {
                const double x = 0.05 + 0.9 * std::fmod(0.6180339887 * (a + 7 * ph), 1.0);
                const double y = 0.05 + 0.9 * std::fmod(0.4142135624 * (a + 3 * ph), 1.0);
                const double z = 0.05 + 0.9 * std::fmod(0.7320508076 * (a + 5 * ph), 1.0);
                ObjCryst::ScatteringPowerAtom* power = species[a % 3];
                if (ph == 1 && a <= c.refined_b) {
                    power = new ObjCryst::ScatteringPowerAtom("B" + std::to_string(a), el[a % 3], 1.2);
                    cryst->AddScatteringPower(power);
                    refined_b.push_back(power);
                }
                auto* atom = new ObjCryst::Atom(x, y, z, "A" + std::to_string(a), power, 1.0);
                cryst->AddScatterer(atom);
                if (a <= c.refined_atoms) refined_atoms.push_back(atom);
            }
            auto* diff = new ObjCryst::PowderPatternDiffraction;
            diff->SetCrystal(*cryst);
            pattern.AddPowderPatternComponent(*diff);
            // U, V, W of the engine's Gaussian width (deg^2), an even mixing.
            diff->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, 0.005 * Rad * Rad, 0.01 * Rad * Rad,
                                          -0.005 * Rad * Rad, 0.5, 0.0);
            phases.push_back(diff);
        }
        pattern.SetMaxSinThetaOvLambda(std::sin(0.5 * 126.0 * Rad) / 1.5405);
        pattern.Prepare();

        // Every parameter fixed, then the 150 of case (a) free.
        auto free = [&](ObjCryst::RefinablePar& p) {
            p.SetIsFixed(false);
            ++refined;
        };
        pattern.FixAllPar();
        background->FixAllPar();
        for (auto* cr : crystals) cr->FixAllPar();
        for (auto* d : phases) {
            d->FixAllPar();
            d->GetProfile().FixAllPar();
        }
        for (auto* a : refined_atoms) {
            a->FixAllPar();
            for (const char* n : {"x", "y", "z"}) free(a->GetPar(n));
        }
        for (auto* p : refined_b) {
            p->FixAllPar();
            free(p->GetPar("Biso"));
        }
        for (auto* cr : crystals)
            for (const char* n : {"a", "b", "c", "beta"}) free(cr->GetPar(n));
        for (auto* d : phases) {
            for (const char* n : {"U", "V", "W"}) free(d->GetProfile().GetPar(n));
            widths.push_back(&d->GetProfile().GetPar("W"));
        }
        for (long i = 0; i < pattern.GetNbPar(); ++i)
            if (pattern.GetPar(i).GetName().rfind("Scale", 0) == 0) free(pattern.GetPar(i));
        free(pattern.GetPar("Zero"));
        for (int i = 0; i < 6; ++i) free(background->GetPar("Background_Point_" + std::to_string(i)));
        lsq.SetRefinedObj(pattern, 0, true, true);
        lsq.PrepareRefParList(false);
        lsq.GetCompiledRefinedObj().PrepareForRefinement();
        lsq.BeginOptimization(false, false);
    }
};

ObjCryst_Case& objcryst_case() {
    static ObjCryst_Case* c = new ObjCryst_Case;
    return *c;
}

// The calculated pattern after one atom moves (its profiles kept) or, with moving
// widths, after W changes too (every profile again).
void objcryst_pattern(benchmark::State& st, bool move_widths) {
    ObjCryst_Case& c = objcryst_case();
    ObjCryst::Atom* atom = c.refined_atoms[0];
    const double x0 = atom->GetX(), w0 = c.widths[0]->GetValue();
    int it = 0;
    for (auto _ : st) {
        const int m = 1 + it++ % 7;
        atom->SetX(x0 + 1.0e-4 * m);
        if (move_widths) {
            for (auto* w : c.widths) w->SetValue(w0 * (1.0 + 1.0e-3 * m));
        }
        const CrystVector_REAL& calc = c.pattern.GetPowderPatternCalc();
        benchmark::DoNotOptimize(calc(5));
    }
    atom->SetX(x0);
    for (auto* w : c.widths) w->SetValue(w0);
    long nref = 0;
    for (auto* d : c.phases) nref += d->GetNbRefl();
    st.counters["reflections"] = static_cast<double>(nref);
    st.counters["points"] = c.pattern.GetNbPoint();
}

// The pattern and the derivatives of the 150 free parameters after one atom moves:
// full, from the pattern's derivative routine for a set of parameters (the one its
// least squares calls); one by one, from the derivative of one parameter at a time.
void objcryst_pattern_and_derivatives(benchmark::State& st, bool one_by_one) {
    ObjCryst_Case& c = objcryst_case();
    ObjCryst::RefinableObj& obj = c.lsq.GetCompiledRefinedObj();
    std::set<ObjCryst::RefinablePar*> free;
    for (long i = 0; i < obj.GetNbParNotFixed(); ++i) free.insert(&obj.GetParNotFixed(i));
    ObjCryst::Atom* atom = c.refined_atoms[0];
    const double x0 = atom->GetX();
    int it = 0;
    double vectors = 0, points = 0;
    for (auto _ : st) {
        atom->SetX(x0 + 1.0e-4 * (1 + it++ % 7));
        vectors = points = 0;
        if (one_by_one) {
            benchmark::DoNotOptimize(c.pattern.GetLSQCalc(0)(5));
            for (ObjCryst::RefinablePar* p : free) {
                const CrystVector_REAL& d = c.pattern.GetLSQDeriv(0, *p);
                vectors += 1;
                points += d.numElements();
            }
        } else {
            const auto& d = c.pattern.GetLSQ_FullDeriv(0, free);
            for (const auto& [par, v] : d) {
                vectors += par != nullptr;
                points += par != nullptr ? v.numElements() : 0;
            }
        }
    }
    atom->SetX(x0);
    st.counters["params"] = static_cast<double>(free.size());
    st.counters["derivative_vectors"] = vectors;
    st.counters["derivative_points"] = points;
}

void BM_ObjCryst_CaseA_Pattern(benchmark::State& st) { objcryst_pattern(st, false); }
void BM_ObjCryst_CaseA_Pattern_MovingWidths(benchmark::State& st) { objcryst_pattern(st, true); }
BENCHMARK(BM_ObjCryst_CaseA_Pattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjCryst_CaseA_Pattern_MovingWidths)->Unit(benchmark::kMillisecond);
void BM_ObjCryst_CaseA_PatternAndDerivatives(benchmark::State& st) { objcryst_pattern_and_derivatives(st, false); }
void BM_ObjCryst_CaseA_PatternAndDerivatives_OneByOne(benchmark::State& st) { objcryst_pattern_and_derivatives(st, true); }
BENCHMARK(BM_ObjCryst_CaseA_PatternAndDerivatives)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_ObjCryst_CaseA_PatternAndDerivatives_OneByOne)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
#endif
