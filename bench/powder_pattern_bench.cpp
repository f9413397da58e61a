// A whole constant-wavelength powder pattern of a 48-atom P2_1/c structure (Cu Ka1,
// 5-100 degrees 2theta, 9500 points, pseudo-Voigt peaks): every structure factor
// after one atom moves, every reflection's profile set-up and the profile sum at every
// point. With libObjCryst installed the same pattern is computed by it beside ours.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "cell/cell_type.h"
#include "profiles/contributing_reflections.h"
#include "profiles/fast_profiles.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"
#include "reflections/reflection_generation.h"
#include "spacegroups/set_spacegroup.h"
#include "structure_factors/nuclear_kernel.h"

namespace {

using namespace korvane;

constexpr float Lambda = 1.540562f;
constexpr float Two_Theta_Min = 5.0f, Step = 0.01f;
constexpr int N_Points = 9500;
// A wider range puts more reflections on each point and so lengthens the profile sum.
constexpr float Wdt = 8.0f;  // peak range in FWHM
constexpr float U = 0.02f, V = -0.01f, W = 0.005f, Eta = 0.5f;  // deg^2
constexpr float Cell[6] = {10.3f, 11.7f, 12.9f, 90.0f, 98.4f, 90.0f};
constexpr int N_Atoms = 48;
const char* const Elements[] = {"Fe", "O", "C"};

// Cromer-Mann coefficients a1 b1 .. a4 b4 c of the three elements.
Chemical_Species species(int e) {
    // The rows follow the order of Elements, so that index e means the same element in both
    // programs.
    static const float cm[3][9] = {
        {11.7695f, 4.7611f, 7.3573f, 0.3072f, 3.5222f, 15.3535f, 2.3045f, 76.8805f, 1.0369f},
        {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f},
        {2.31f, 20.8439f, 1.02f, 10.2075f, 1.5886f, 0.5687f, 0.865f, 51.6512f, 0.2156f}};
    Chemical_Species s;
    for (int i = 0; i < 9; ++i) s.Form[static_cast<std::size_t>(i)] = cm[e][i];
    return s;
}

// Scattered but reproducible fractional coordinates, wrapped into 0 to 1, shared by both libraries
// so that they compute the same structure. Atom 1, for example, lies at (0.05, 0.139, 0.323), its
// z being 1.323 less 1.
odx::Vec3 position(int i) {
    const float f = static_cast<float>(i);
    return {std::fmod(0.037f * f + 0.013f, 1.0f), std::fmod(0.11f + 0.029f * f, 1.0f),
            std::fmod(0.7f + 0.623f * f, 1.0f)};
}

// Holds all that the engine needs for the pattern. The atoms point into sp and in.Par points into
// par, so an object must stay where it was built: a copy would still refer to the arrays of the
// first.
struct Engine_Pattern {
    odx::Cell_Type cell;
    odx::Space_Group_Type group;
    std::vector<odx::Reflection_Type> refl;
    std::array<Chemical_Species, 3> sp{species(0), species(1), species(2)};
    Nuclear_Phase phase;
    std::array<float, 97> par{};
    Reflection_Setup_Inputs in;
    Engine_Pattern() {
        odx::Define_Cell({Cell[0], Cell[1], Cell[2]}, {Cell[3], Cell[4], Cell[5]}, cell);
        odx::Set_SpaceGroup("P 1 21/c 1", group);
        // The limits are sin(theta) / lambda, with half of 2theta turned into radians: 100 degrees
        // gives 0.766 / 1.5406 = 0.497.
        const float smax = std::sin(0.5f * 100.0f * 0.017453292f) / Lambda;
        // Starts at 4 degrees, one below the first point, so that a peak centred just before the
        // pattern can still reach into it.
        const float smin = std::sin(0.5f * 4.0f * 0.017453292f) / Lambda;
        // Room for the generator to fill; n then tells how many were found and the list is cut to
        // it.
        refl.resize(20000);
        int n = 0;
        odx::Unique_Reflections(cell, group, true, smin, smax, "s", n, refl);
        refl.resize(static_cast<std::size_t>(n));
        // The operators without the centre; the kernel adds it for a centric phase.
        for (int g = 0; g < group.NumOps; ++g) {
            SF_Operator op;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) op.R[i][j] = group.SymOp[g].Rot[i][j];
            op.t = group.SymOp[g].Tr;
            phase.Operators.push_back(op);
        }
        phase.Centric = group.Centred == 2 ? 2 : 1;
        for (int i = 0; i < N_Atoms; ++i) {
            Nuclear_Atom a;
            a.x = position(i);
            a.Biso = 0.5f;
            a.Occ = 1.0f;
            a.N_t = 1;
            // The species cycle Fe, O, C, giving 16 atoms of each; the libObjCryst model uses the
            // same i % 3.
            a.Species = &sp[static_cast<std::size_t>(i % 3)];
            phase.Atoms.push_back(a);
        }
        phase.Scale_Factor = static_cast<float>(group.Multip) / static_cast<float>(group.NumOps);
        // The slot numbers count from 1 and the array from 0, hence the - 1.
        par[slot::Scale - 1] = 1.0f;
        par[slot::U - 1] = U;
        par[slot::V - 1] = V;
        par[slot::W - 1] = W;
        par[slot::Shape1 - 1] = Eta;
        // The cell enters as the six coefficients of a quadratic form in h, k, l, in the order hh,
        // kk, ll, kl, hl, hk. The off-diagonal terms are doubled because a symmetric matrix
        // contributes each of them twice.
        const auto& G = cell.GR;
        par[5] = G[0][0];
        par[6] = G[1][1];
        par[7] = G[2][2];
        par[8] = 2 * G[1][2];
        par[9] = 2 * G[0][2];
        par[10] = 2 * G[0][1];
        in.Npr = Npr_Pseudo_Voigt;
        in.Par = par.data();
        in.Lambda1 = Lambda;
    }
};

// The flag picks both the profile set-up and the point sum, so that the fast sum runs on profiles
// made by the fast set-up and the plain one on plain ones. All else is the same for the two.
void engine_pattern(benchmark::State& st, bool fast) {
    Engine_Pattern e;
    Point_Pattern_Inputs pat;
    pat.Wdt = Wdt;
    pat.Refined = false;
    const int nref = static_cast<int>(e.refl.size());
    std::vector<Reflection_Profile> prof(static_cast<std::size_t>(nref));
    std::vector<Peak_Range> ranges(static_cast<std::size_t>(nref));
    std::vector<float> x(N_Points), yc(N_Points);
    for (int i = 0; i < N_Points; ++i) x[static_cast<std::size_t>(i)] = Two_Theta_Min + Step * static_cast<float>(i);
    // Computes reflection j, counted from 0, in full: structure factor from the present atoms,
    // then profile, then intensity factor, all left in prof[j] for the point sum. It runs once for
    // each reflection before the timing and again inside every sweep.
    auto prepare = [&](int j) {
        const auto& r = e.refl[static_cast<std::size_t>(j)];
        const odx::Vec3 h{float(r.Hkl[0]), float(r.Hkl[1]), float(r.Hkl[2])};
        Nuclear_SF_Result f;
        Nuclear_SF_Kernel(e.phase, h, r.S * r.S, 0.0f, 0.0f, f, {});
        int g = 0, l = 0;
        Reflection_Profile& p = prof[static_cast<std::size_t>(j)];
        if (fast)
            Calc_Reflection_Profiles_Fast(e.in, pat, {h[0], h[1], h[2]}, 1, 0, 0, f.Value, 1.0f, 0, {}, p, g, l);
        else
            Calc_Reflection_Profiles(e.in, {h[0], h[1], h[2]}, 1, 0, 0, 0, 0, 0, f.Value, 1.0f, 0, {}, p, g, l);
        // Lorentz-polarisation factor times the multiplicity.
        const float th = p.Two_Theta * 0.017453292f;
        // Needs the Two_Theta that the profile call above has just set. The list starts at 4
        // degrees and ends at 100, so neither the sine nor the cosine of theta comes near zero. At
        // 2theta = 90 degrees the factor is 1 / (0.5 * 0.707) = 2.83 before the multiplicity.
        const float s = std::sin(0.5f * th);
        p.Intensity_Factor = static_cast<float>(r.Mult) * (1.0f + std::cos(th) * std::cos(th)) /
                             (s * s * std::cos(0.5f * th));
    };
    // The peak ranges need positions and widths, so every profile is set up once here. They stay
    // valid through the timed loop, where only an atom moves: that changes intensities, not
    // positions or widths.
    for (int j = 0; j < nref; ++j) {
        prepare(j);
        ranges[static_cast<std::size_t>(j)] =
            CW_Peak_Range(prof[static_cast<std::size_t>(j)].Two_Theta, prof[static_cast<std::size_t>(j)].Fwhm,
                          prof[static_cast<std::size_t>(j)].Fwhm, Wdt, 0.0f);
    }
    Point_Grid grid;
    grid.Thmin = Two_Theta_Min;
    grid.Step = Step;
    const int max_reflx = 20000;
    // Finds, from the ranges, the reflections that reach each point. The sweep below must be given
    // the same max_reflx as this call.
    const auto runs = Contributing_Runs(grid, N_Points, ranges, {}, max_reflx, 2024);
    Point_Phase_Inputs ph;
    ph.Npr = Npr_Pseudo_Voigt;
    ph.Par = e.par.data();
    const odx::Vec3 x0 = e.phase.Atoms[0].x;
    int it = 0;
    for (auto _ : st) {
        // Moved from the saved start, so the shifts do not add up: they cycle through 0 to 6e-4 in
        // seven steps. Each pass thus has a structure different from the last, and the structure
        // factors must be computed again.
        e.phase.Atoms[0].x[0] = x0[0] + 1.0e-4f * static_cast<float>(it++ % 7);
        // The sweep hands out reflections, points and the run n1 to n2 counted from 1, while the
        // arrays here count from 0; hence each - 1 in the two callbacks. The first callback
        // refreshes a reflection, the second sums the profiles at one point.
        Sweep_Pattern(
            std::span<const int>(runs.KR), max_reflx, false, [&](int k) { prepare(k - 1); },
            [&](int i, int n1, int n2) {
                const auto none = [](int) { return static_cast<const float*>(nullptr); };
                const float xi = x[static_cast<std::size_t>(i - 1)];
                const std::span<const Point_Phase_Inputs> phs(&ph, 1);
                yc[static_cast<std::size_t>(i - 1)] =
                    fast ? Calc_Yi_Point_Fast(xi, pat, phs, prof, n1 - 1, n2 - 1, none, 0, std::span<float>())
                         : Calc_Yi_Point(xi, pat, phs, prof, n1 - 1, n2 - 1, none, 0, std::span<float>());
            });
        benchmark::DoNotOptimize(yc.data());
    }
    st.counters["reflections"] = nref;
    st.counters["points"] = N_Points;
}
void BM_Engine_PowderPattern_48Atoms(benchmark::State& st) { engine_pattern(st, false); }
void BM_Engine_PowderPattern_48Atoms_FastPair(benchmark::State& st) { engine_pattern(st, true); }
BENCHMARK(BM_Engine_PowderPattern_48Atoms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_PowderPattern_48Atoms_FastPair)->Unit(benchmark::kMillisecond);

}  // namespace

#ifdef ODX_HAVE_OBJCRYST
#include "ObjCryst/ObjCryst/Atom.h"
#include "ObjCryst/ObjCryst/Crystal.h"
#include "ObjCryst/ObjCryst/PowderPattern.h"
#include "ObjCryst/ObjCryst/ScatteringPower.h"

namespace {

// The same structure, range, step and peak widths in libObjCryst (double precision).
// It keeps every reflection's profile while only the structure moves; a refinement
// cycle also moves the widths, which the second form does (W changes each time).
void objcryst_pattern(benchmark::State& st, bool move_widths) {
    // The library takes angles in radians, so cell angles, range and step are multiplied by this,
    // and the squared widths by its square.
    const double rad = 3.14159265358979323846 / 180.0;
    // The crystal and the objects added to it are made with new and left alive, since the library
    // keeps pointers to them.
    auto* cryst = new ObjCryst::Crystal(Cell[0], Cell[1], Cell[2], Cell[3] * rad, Cell[4] * rad, Cell[5] * rad,
                                        "P 1 21/c 1");
    std::vector<ObjCryst::ScatteringPowerAtom*> powers;
    for (const char* el : Elements) {
        // The 0.5 is the Biso that the engine's atoms have too.
        powers.push_back(new ObjCryst::ScatteringPowerAtom(el, el, 0.5));
        cryst->AddScatteringPower(powers.back());
    }
    std::vector<ObjCryst::Atom*> atoms;
    for (int i = 0; i < N_Atoms; ++i) {
        const odx::Vec3 p = position(i);
        atoms.push_back(new ObjCryst::Atom(p[0], p[1], p[2], "A" + std::to_string(i), powers[i % 3], 1.0));
        cryst->AddScatterer(atoms.back());
    }
    ObjCryst::PowderPattern pattern;
    pattern.SetWavelength(Lambda);
    pattern.SetPowderPatternPar(Two_Theta_Min * rad, Step * rad, N_Points);
    CrystVector_REAL obs(N_Points);
    // A flat pattern is enough, as nothing is fitted to it here.
    obs = 1.0;
    pattern.SetPowderPatternObs(obs);
    auto* diff = new ObjCryst::PowderPatternDiffraction;
    diff->SetCrystal(*cryst);
    pattern.AddPowderPatternComponent(*diff);
    // The arguments go W, U, V, then the mixing and its slope with angle, which is zero to match
    // the engine's constant Eta. W = 0.005 deg^2 becomes about 1.52e-6 rad^2.
    diff->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, W * rad * rad, U * rad * rad, V * rad * rad, Eta,
                                  0.0);
    pattern.Prepare();
    const double x0 = atoms[0]->GetX();
    int it = 0;
    for (auto _ : st) {
        // The same step m drives both the atom and, when asked, W, which then runs from 0.005 to
        // 0.0056 deg^2.
        const int m = it++ % 7;
        atoms[0]->SetX(x0 + 1.0e-4 * static_cast<double>(m));
        if (move_widths)
            diff->SetReflectionProfilePar(ObjCryst::PROFILE_PSEUDO_VOIGT, (W + 1.0e-4 * m) * rad * rad, U * rad * rad,
                                          V * rad * rad, Eta, 0.0);
        // The setters above only mark things as changed; the library recalculates when the pattern
        // is asked for, so this call is where the timed work happens.
        const CrystVector_REAL& calc = pattern.GetPowderPatternCalc();
        benchmark::DoNotOptimize(calc(5));
    }
    // Reported by both programs, so that the times can be compared knowing how many reflections
    // each one summed.
    st.counters["reflections"] = static_cast<double>(diff->GetNbRefl());
    st.counters["points"] = N_Points;
}
void BM_ObjCryst_PowderPattern_48Atoms(benchmark::State& st) { objcryst_pattern(st, false); }
void BM_ObjCryst_PowderPattern_48Atoms_MovingWidths(benchmark::State& st) { objcryst_pattern(st, true); }
BENCHMARK(BM_ObjCryst_PowderPattern_48Atoms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjCryst_PowderPattern_48Atoms_MovingWidths)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
