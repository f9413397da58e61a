// Nuclear and magnetic structure-factor kernels of the engine: 2000 reflections of a
// 50-atom structure in P 21/c-like symmetry, with and without derivatives (the magnetic
// space-group kernel "nuc_mag" with both its nuclear and magnetic parts).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuc_mag_kernel.h"
#include "structure_factors/nuclear_kernel.h"

namespace {

using namespace korvane;

// Three timed functions each build a phase of 50 pseudo-random atoms on the same four operators
// and pass the same reflection list, one reflection at a time, to their own kernel. The benchmark
// argument switches the derivatives on or off, while the fixed seed keeps the structure equal in
// both cases. Each kernel writes a result and a derivative vector, and the sum of the results is
// kept alive so that the work cannot be optimised away.
struct Reflection {
    odx::Vec3 hkl;
    float s2;
};

// Every loop tests the size, so all three stop once n is reached. Each h gives 169 reflections, so
// 2000 end at -1 10 10; the ranges hold at most 4224. s2 is 1/(4 d^2) for orthogonal axes of 10,
// 12 and 9: for -12 0 0 it is 1.44/4 = 0.36.
std::vector<Reflection> reflections(int n) {
    std::vector<Reflection> r;
    for (int h = -12; h <= 12 && static_cast<int>(r.size()) < n; ++h)
        for (int k = 0; k <= 12 && static_cast<int>(r.size()) < n; ++k)
            for (int l = 0; l <= 12 && static_cast<int>(r.size()) < n; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                const float s2 = (h * h / 100.0f + k * k / 144.0f + l * l / 81.0f) / 4.0f;
                r.push_back({{float(h), float(k), float(l)}, s2});
            }
    return r;
}

// The last operator is the second followed by the inversion: the signs -1 1 -1 become 1 -1 1, and
// the translation of -1/2 equals 1/2 modulo a lattice step. nuc_mag needs all the matrices to be
// diagonal and tells the operators apart by their y translation.
std::vector<SF_Operator> operators() {
    std::vector<SF_Operator> ops(4);
    ops[0].R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ops[1].R = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    ops[1].t = {0.0f, 0.5f, 0.5f};
    ops[2].R = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    ops[3].R = {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
    ops[3].t = {0.0f, 0.5f, 0.5f};
    return ops;
}

Chemical_Species carbon() {
    Chemical_Species s;
    s.Form = {2.31f, 20.8439f, 1.02f, 10.2075f, 1.5886f, 0.5687f, 0.865f, 51.6512f, 0.2156f, 6.0f, 6.0f};
    s.Dfp = 0.017f;
    s.Dfpp = 0.009f;
    return s;
}

void nuclear(benchmark::State& state) {
    const bool with_derivatives = state.range(0) != 0;
    // The atoms hold a pointer to this object, so it must outlive the phase; being static, it is
    // also built only once over repeated calls.
    static const Chemical_Species sp = carbon();
    Nuclear_Phase p;
    p.Operators = operators();
    p.Centric = 1;
    p.Derivatives = with_derivatives;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int j = 0; j < 50; ++j) {
        Nuclear_Atom a;
        a.x = {u(rng), u(rng), u(rng)};
        a.Biso = 1.0f + u(rng);
        a.Occ = 1.0f;
        a.Species = &sp;
        // Every fifth atom, 10 of the 50, is anisotropic, so both kinds of atom are in the timing.
        a.N_t = j % 5 == 0 ? 2 : 1;
        a.Anisotropic = a.N_t == 2;
        a.beta = {0.004f, 0.003f, 0.005f, 0.0005f, 0.0003f, -0.0002f};
        for (int q = 0; q < 18; ++q) {
            // Each atom owns 18 consecutive parameter numbers counted from 1. The last is 49 * 18
            // + 17 + 1 = 900, exactly the size of deriv, so the two must change together.
            a.Number[q] = j * 18 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    const auto refl = reflections(2000);
    std::vector<float> deriv(50 * 18, 0.0f);
    Nuclear_SF_Result out;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& r : refl) {
            // Clearing for each reflection keeps the derivatives of one out of the next. It is
            // timed in both cases, with derivatives and without.
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            Nuclear_SF_Kernel(p, r.hkl, r.s2, 0, 0, out, deriv);
            sum += out.Value;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(deriv.data());
    }
    // This counter kind multiplies the value by the number of iterations and divides by the time,
    // so the 2000 reflections of one iteration become a rate.
    state.counters["reflections/s"] =
        benchmark::Counter(static_cast<double>(refl.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(nuclear)->Arg(0)->Arg(1)->ArgName("derivatives")->Unit(benchmark::kMillisecond);

void magnetic(benchmark::State& state) {
    const bool with_derivatives = state.range(0) != 0;
    Magnetic_Phase p;
    p.Operators = operators();
    p.Nsym = 4;
    p.Centric = 1;
    p.Matrices = {{Magnetic_Matrix(1), Magnetic_Matrix(-3), Magnetic_Matrix(1), Magnetic_Matrix(-3)}};
    p.Shifts = {{0, 0, 0, 0}};
    // These are the axes behind s2 in reflections(); changing one without the other would make hkl
    // and s2 disagree.
    p.Lengths = {10.0f, 12.0f, 9.0f};
    p.Derivatives = with_derivatives;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int j = 0; j < 50; ++j) {
        Magnetic_Atom a;
        a.x = {u(rng), u(rng), u(rng)};
        a.Biso = 0.5f;
        a.Occ = 1.0f;
        a.R = {u(rng), u(rng), u(rng)};
        a.Form_Factor = 0.8f;
        for (int q = 0; q < 12; ++q) {
            // With 12 numbers per atom the last is 600, the size of deriv below.
            a.Number[q] = j * 12 + q + 1;
            a.Multiplier[q] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    const auto refl = reflections(2000);
    std::vector<float> deriv(50 * 12, 0.0f);
    Magnetic_SF_Result out;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& r : refl) {
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            Magnetic_SF_Kernel(p, r.hkl, r.s2, 0, false, out, deriv);
            sum += out.Value;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(deriv.data());
    }
    state.counters["reflections/s"] =
        benchmark::Counter(static_cast<double>(refl.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(magnetic)->Arg(0)->Arg(1)->ArgName("derivatives")->Unit(benchmark::kMillisecond);

void nuc_mag(benchmark::State& state) {
    const bool with_derivatives = state.range(0) != 0;
    Nuc_Mag_Phase p;
    // The operators of the nuclear case; a moment is axial (det R R), and the operators
    // with a translation reverse time.
    for (const SF_Operator& o : operators()) {
        Nuc_Mag_Operator m;
        m.R = o.R;
        m.t = o.t;
        const int det = o.R[0][0] * o.R[1][1] * o.R[2][2];  // the operators are diagonal
        // The determinant makes the moment axial and the translation test adds the time reversal.
        // The second operator has det 1 and a translation, so its sign is -1 and M is diag(1, -1,
        // 1); the inversion has det -1 and none, so its M is the identity. The fourth has det -1
        // and a translation, which gives sign 1 and the same M as the second.
        const float sign = static_cast<float>(det) * (o.t[1] != 0.0f ? -1.0f : 1.0f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.M[i][j] = sign * static_cast<float>(o.R[i][j]);
        p.Operators.push_back(m);
    }
    p.Centric = 1;
    p.Lengths = {10.0f, 12.0f, 9.0f};
    p.Derivatives = with_derivatives;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int j = 0; j < 50; ++j) {
        Nuc_Mag_Atom a;
        // Position first and moment second, six draws per atom as in magnetic, so with the same
        // seed both functions use the same positions and the same moment values.
        a.x = {u(rng), u(rng), u(rng)};
        a.Biso = 0.5f;
        a.Occ = 1.0f;
        a.N_t = 1;
        a.Magnetic = true;
        a.f = 0.6646f;
        a.fm = 0.8f;
        a.u = {u(rng), u(rng), u(rng)};
        for (int q = 0; q < 8; ++q) {
            // Eight numbers per atom, ending at 400, the size of deriv.
            a.Number[static_cast<std::size_t>(q)] = j * 8 + q + 1;
            a.Multiplier[static_cast<std::size_t>(q)] = 1.0f;
        }
        p.Atoms.push_back(a);
    }
    const auto refl = reflections(2000);
    std::vector<float> deriv(50 * 8, 0.0f);
    Nuc_Mag_Result out;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& r : refl) {
            std::fill(deriv.begin(), deriv.end(), 0.0f);
            Nuc_Mag_SF_Kernel(p, r.hkl, r.s2, out, deriv);
            // Both parts enter the sum, so neither can be dropped as unused.
            sum += out.Nuclear + out.Magnetic;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(deriv.data());
    }
    state.counters["reflections/s"] =
        benchmark::Counter(static_cast<double>(refl.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(nuc_mag)->Arg(0)->Arg(1)->ArgName("derivatives")->Unit(benchmark::kMillisecond);

}  // namespace
