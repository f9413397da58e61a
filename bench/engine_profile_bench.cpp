// One cycle's profile work on a constant-wavelength pattern: 10^4 points, 50 refined
// parameters, every reflection prepared once, intensities and derivatives at every
// point and the normal-equation update.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "profiles/contributing_reflections.h"
#include "profiles/peak_shapes.h"
#include "profiles/point_intensity.h"
#include "profiles/profile_slots.h"
#include "profiles/reflection_profile_parameters.h"

namespace {

using namespace korvane;

// A cubic model is built for one of three profile functions, its reflections are sorted by angle
// and given the range of points each one reaches, and the timed loop then sweeps the pattern.
// During the sweep one callback fills a reflection's profile data and its row of dersto, and the
// other reads those rows at a point and adds the result to vx and rjac. Reflection and point
// numbers coming from the sweep start at 1, while the vectors here are indexed from 0.
constexpr int MaxREFLX = 20000;
constexpr int N_Points = 10000;
constexpr int N_Par = 50;

// par_num and glb_num give the parameter number of each value, counted from 1, and stay 0 for a
// value that is not refined. The slot and glb constants also count from 1, hence the - 1 at each
// access.
struct Pattern_Model {
    int npr;
    std::array<float, 97> par{};
    std::array<int, 97> par_num{};
    std::array<int, 9> glb_num{};
    std::vector<std::array<float, 3>> hkl;
    std::vector<float> x;
    std::vector<float> y;
    std::vector<Param_Role> roles;
    Reflection_Setup_Inputs in;
};

Pattern_Model make_model(int npr) {
    Pattern_Model m;
    m.npr = npr;
    auto& p = m.par;
    p[slot::Scale - 1] = 1.0f;
    p[slot::U - 1] = 0.02f;
    p[slot::V - 1] = -0.01f;
    p[slot::W - 1] = 0.01f;
    p[slot::X - 1] = npr == Npr_TCH ? 0.03f : 0.001f;
    p[slot::Y - 1] = 0.01f;
    p[slot::Shape1 - 1] = npr == Npr_Pearson_VII ? 1.5f : 0.4f;
    if (npr == Npr_TCH) {
        // Axial divergence below 60 degrees.
        p[slot::S_L - 1] = 0.02f;
        p[slot::D_L - 1] = 0.01f;
        m.in.AsyLim = 60.0f;
    }
    const float a = 8.5f;  // cubic cell: a few hundred reflections between 10 and 110 degrees
    // All three axes get 1/72.25 = 0.01384, but only the first receives a parameter number below.
    for (int k = 0; k < 3; ++k) p[slot::Cell_A - 1 + k] = 1.0f / (a * a);
    // Refined: scale, U, V, W, X, Y, Shape1, cell A, zero, displacement, transparency,
    // wavelength and 38 intensity parameters (atoms).
    int n = 0;
    // Numbers follow the order of the list: 1 to 8 here, 9 to 12 for the global ones. run_cycle
    // relies on this total of 12 when it fills the remaining columns, so a parameter added here
    // moves that start.
    for (int s : {slot::Scale, slot::U, slot::V, slot::W, slot::X, slot::Y, slot::Shape1, slot::Cell_A})
        m.par_num[s - 1] = ++n;
    for (int g : {glb::Zero, glb::SyCos, glb::SySin, glb::Lambda}) m.glb_num[g - 1] = ++n;
    // Keeping h >= k >= l >= 0 takes one member of each set of cubic permutations and signs: 455
    // triples, less 0 0 0, gives 454.
    for (int h = 0; h <= 12; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l)
                if (h + k + l > 0) m.hkl.push_back({float(h), float(k), float(l)});
    m.in.Npr = npr;
    m.in.Par = m.par.data();
    m.in.Par_Num = m.par_num.data();
    m.in.Glb_Num = m.glb_num;
    // Each position comes from its index, so rounding does not build up; the last point is at
    // 109.99.
    for (int i = 0; i < N_Points; ++i) m.x.push_back(10.0f + 0.01f * i);
    m.y.assign(N_Points, 100.0f);
    Role_Options opt;
    opt.Npr = npr;
    // The roles are built from the parameter numbers, so both number arrays must be filled before
    // this call.
    m.roles = Build_Parameter_Roles(opt, m.par_num, m.glb_num, N_Par);
    return m;
}

void run_cycle(benchmark::State& state, int npr) {
    Pattern_Model m = make_model(npr);
    const int nref = static_cast<int>(m.hkl.size());
    std::vector<Reflection_Profile> refl(nref);
    std::vector<float> dersto(static_cast<std::size_t>(nref) * N_Par);
    // Ranges for the runs, from a first preparation (positions sorted by d-spacing).
    std::vector<std::pair<float, int>> order;
    // This pass asks for no derivatives (0 parameters and an empty span); it only finds the angles
    // to sort by.
    for (int j = 0; j < nref; ++j) {
        int g = 0, l = 0;
        Calc_Reflection_Profiles(m.in, m.hkl[j], 1, 0, 0, 0, 0, 0, 100.0f, 1.0f, 0, {}, refl[j], g, l);
        order.push_back({refl[j].Valid ? refl[j].Two_Theta : 1e9f, j});
    }
    std::sort(order.begin(), order.end());
    std::vector<std::array<float, 3>> sorted;
    // Invalid reflections carry 1e9 and sort to the end, where this limit drops them; a real
    // two-theta cannot exceed 180.
    for (auto& o : order)
        if (o.first < 200.0f) sorted.push_back(m.hkl[o.second]);
    m.hkl = sorted;
    const int n_used = static_cast<int>(m.hkl.size());
    refl.resize(n_used);
    std::vector<Peak_Range> ranges(n_used);
    // The order has changed, so every profile is calculated again to make refl[j], ranges[j] and
    // m.hkl[j] describe the same reflection.
    for (int j = 0; j < n_used; ++j) {
        int g = 0, l = 0;
        Calc_Reflection_Profiles(m.in, m.hkl[j], 1, 0, 0, 0, 0, 0, 100.0f, 1.0f, 0, {}, refl[j], g, l);
        ranges[j] = CW_Peak_Range(refl[j].Two_Theta, refl[j].Fwhm, refl[j].Fwhm, 15.0f, 0.0f);
    }
    // The grid must describe the same points as m.x, because the runs are found from it and the
    // intensities from m.x.
    Point_Grid grid;
    grid.Thmin = m.x.front();
    grid.Step = 0.01f;
    const auto runs = Contributing_Runs(grid, N_Points, ranges, {}, MaxREFLX, 2024);
    Point_Phase_Inputs ph;
    ph.Npr = npr;
    ph.Par = m.par.data();
    ph.Roles = m.roles;
    Point_Pattern_Inputs pat;
    // The same width as given to CW_Peak_Range above, so that the runs and the point sums agree on
    // how far a peak reaches.
    pat.Wdt = 15.0f;
    pat.AsyLim = m.in.AsyLim;
    std::vector<float> deriv(N_Par), vx(N_Par), rjac(N_Par * N_Par);
    long pairs = 0;
    for (auto _ : state) {
        // The sums and the pair count restart in each iteration, so every iteration is one full
        // cycle and peak_points is the count of one cycle, not of the whole run.
        std::fill(vx.begin(), vx.end(), 0.0f);
        std::fill(rjac.begin(), rjac.end(), 0.0f);
        pairs = 0;
        Sweep_Pattern(
            std::span<const int>(runs.KR), MaxREFLX, false,
            [&](int k) {
                int g = 0, l = 0;
                float* d = dersto.data() + static_cast<std::size_t>(k - 1) * N_Par;
                Calc_Reflection_Profiles(m.in, m.hkl[k - 1], 1, 0, 0, 0, 0, 0, 100.0f, 1.0f, N_Par,
                                         std::span<float>(d, N_Par), refl[k - 1], g, l);
                // Columns 12 to 49 stand in for the 38 intensity parameters without any
                // structure-factor work. For k = 8 and p = 12 the value is 0.12; when k is a
                // multiple of 7 the whole group is zero.
                for (int p = 12; p < N_Par; ++p) d[p] = 0.01f * static_cast<float>(p) * (k % 7);  // atoms
            },
            [&](int i, int n1, int n2) {
                // Both ends count: n1 = 5 and n2 = 8 add 4 pairs.
                pairs += n2 - n1 + 1;
                const float yc = Calc_Yi_Point(m.x[i - 1], pat, std::span<const Point_Phase_Inputs>(&ph, 1), refl,
                                               n1 - 1, n2 - 1,
                                               [&](int j) { return dersto.data() + static_cast<std::size_t>(j) * N_Par; },
                                               N_Par, deriv);
                Accumulate_Normal_Equations(deriv, m.y[i - 1] - yc, 0.01f, vx, rjac, N_Par);
            });
        benchmark::DoNotOptimize(rjac.data());
    }
    state.counters["reflections"] = n_used;
    state.counters["peak_points"] = static_cast<double>(pairs);
    state.counters["points"] = N_Points;
    state.counters["params"] = N_Par;
}

void BM_Cycle_PseudoVoigt(benchmark::State& s) { run_cycle(s, Npr_Pseudo_Voigt); }
void BM_Cycle_TCH_Axial(benchmark::State& s) { run_cycle(s, Npr_TCH); }
void BM_Cycle_Pearson_VII(benchmark::State& s) { run_cycle(s, Npr_Pearson_VII); }

BENCHMARK(BM_Cycle_PseudoVoigt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_TCH_Axial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cycle_Pearson_VII)->Unit(benchmark::kMillisecond);

}  // namespace
