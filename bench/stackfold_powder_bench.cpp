// Powder pattern of a faulted stacking of four layer types (2001 points, 2 theta 10 to 90
// degrees, X-rays, pseudo-Voigt broadening): the raw spectrum integrated along every rod
// and its broadening, as one calculation of a simulation or one evaluation of a
// refinement that changes the stacking.
#include <benchmark/benchmark.h>

#include "stackfold/stacking_engine.h"

namespace {

using namespace stackfold;

// Times a powder-pattern calculation held in global state: build_model fills Engine_Model and runs
// the setup calls, then GOSPEC computes into broadened_spectrum. One benchmark resets
// cost_evaluations before each pass to time the whole calculation. The other runs one untimed full
// pass, then changes the two control globals so that its loop times the broadening alone.
void build_model() {
    // Both benchmarks share this global, so assigning a fresh value drops whatever an earlier run
    // left in it.
    Engine_Model = Engine_Model_Type{};
    Engine_Model_Type& m = Engine_Model;
    m.cell_a = m.cell_b = 2.46;
    m.cell_c = 3.35;
    m.cell_gamma = 120.0 * m.deg2rad;
    m.radiation = 0;
    m.lambda1 = 1.5406;
    m.n_layers = 4;
    m.n_unique_layers = 4;
    m.n_atom_types = 2;
    m.species_symbol = {"C", "O"};
    m.xray_coef[0] = {2.31, 20.8439, 1.02, 10.2075, 1.5886, 0.5687, 0.865, 51.6512, 0.2156};
    m.xray_coef[1] = {3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508};
    const double shifts[4][2] = {{0.0, 0.0}, {1.0 / 3.0, 2.0 / 3.0}, {2.0 / 3.0, 1.0 / 3.0}, {0.0, 0.5}};
    for (int k = 0; k < 4; ++k) {
        // Layer numbers stored here count from 1, while the arrays are indexed from 0.
        m.unique_of_layer[std::size_t(k)] = k + 1;
        m.layer_symmetry[std::size_t(k)] = 0;
        m.n_layer_atoms[std::size_t(k)] = 2;
        Layer_Atom a;
        a.atom_name = "C";
        a.atom_type = 1;
        a.atom_B = 0.5;
        a.atom_pos = {shifts[k][0], shifts[k][1], 0.0};
        Layer_Atom b = a;
        b.atom_name = "O";
        b.atom_type = 2;
        // The second atom swaps the x and y shifts: for k = 1 the first sits at (1/3, 2/3, 0) and
        // the second at (2/3, 1/3, 0.3).
        b.atom_pos = {shifts[k][1], shifts[k][0], 0.3};
        m.atoms[std::size_t(k)] = {a, b};
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Each row must sum to 1 as probabilities: 0.55 + 3 * 0.15 = 1.
            m.alpha[std::size_t(i)][std::size_t(j)] = i == j ? 0.55 : 0.15;
            m.stacking_vector[std::size_t(i)][std::size_t(j)] = {0.1 * j, 0.05 * i, 1.0 + 0.02 * j};
        }
    }
    m.broadening = 3;
    m.u = 0.01;
    m.v = -0.005;
    m.w = 0.01;
    m.x = 0.1f;
    m.Dg = m.Dl = 100000.0f;
    m.th2_min = 10.0 * m.deg2rad;
    m.th2_max = 90.0 * m.deg2rad;
    // Half the 2 theta step, in radians: (90 - 10) / 0.04 = 2000 steps, hence 2001 points with
    // both ends.
    m.d_theta = 0.5 * 0.04 * m.deg2rad;
    m.n_points = 2001;
    m.symmetry_code = 1;
    m.symmetry_text = "-1";
    m.recursive = true;
    m.infinite = true;
    GET_G();
    Calc_Reciprocal_Constants();
    Init_Transition_Factors();
    bool ok = true;
    OPTIMZ("bench", ok);
    Scale_Layer_Atom_Coordinates();
}

void BM_Powder_Pattern_Four_Layer_Types(benchmark::State& state) {
    build_model();
    for (auto _ : state) {
        cost_evaluations = 0;
        bool ok = true;
        GOSPEC("bench", "", ok);
        benchmark::DoNotOptimize(broadened_spectrum.data());
        if (!ok) state.SkipWithError("powder pattern failed");
    }
}
BENCHMARK(BM_Powder_Pattern_Four_Layer_Types)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The broadening alone, as in a refinement of profile parameters only.
void BM_Powder_Broadening_Only(benchmark::State& state) {
    build_model();
    cost_evaluations = 0;
    bool ok = true;
    // This untimed pass leaves the raw spectrum that the timed loop broadens again.
    GOSPEC("bench", "", ok);
    cost_evaluations = 1;
    recalc_raw_spectrum = 0;
    for (auto _ : state) {
        GOSPEC("bench", "", ok);
        benchmark::DoNotOptimize(broadened_spectrum.data());
    }
}
BENCHMARK(BM_Powder_Broadening_Only)->Unit(benchmark::kMillisecond);

}  // namespace
