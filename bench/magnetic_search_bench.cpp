// Magnetic structure factors of the global searches: one cost evaluation's worth of
// reflections (eight magnetic atoms under four operators, about 600 reflections) through
// the kernel without derivatives that reads its form factors from the atom-reflection
// table, against the refinement kernel that evaluates them per call; the nuclear pair
// likewise. The table itself is built once per searched phase.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cell/cell_type.h"
#include "scattering/chemical_table.h"
#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "single_crystal/search_path_structure_factors.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/magnetic_kernel.h"
#include "structure_factors/nuclear_kernel.h"
#include "structure_factors/species_table.h"

namespace {

using namespace korvane;

// One reflection: its indices as reals and s2 = q / 4, where q is the squared length of the
// reciprocal vector.
struct Reflection {
    odx::Vec3 h;
    float s2;
};

// Gives an array its shape and fills it with zeros. The rank is 2 even for a single column, so
// such an array is still addressed with a second index of 0.
template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1) {
    a.allocated = true;
    a.rank = 2;
    a.n1 = n1;
    a.n2 = n2;
    a.data.assign(static_cast<std::size_t>(n1) * n2, T{});
}

// Builds one phase in the global records and returns its reflections. The order matters: form
// tables are filled and records reset first, then cell, operators and atoms are set, then the
// scattering factors are assigned from the atom types. The reflection arrays must have their sizes
// and codes before the atom-reflection terms are computed.
std::vector<Reflection> setup() {
    odx::Fill_Xray_Form_Table();
    odx::Fill_Chemical_Table();
    odx::Fill_Magnetic_Form_Table();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Reset_Parameter_Numbers();
    Reset_Species_Tables();
    Run_Flags.Nph = 1;
    Run_Flags.Cry = 3;
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 1;
    ph.Nat = 8;
    const odx::Vec3 lengths{9.1f, 7.6f, 10.3f}, angles{90.0f, 104.0f, 90.0f};
    odx::Define_Cell(lengths, angles, ph.Cell, 'A');
    ph.Pattern[0].Phase_Pattern_Cell = {lengths[0], lengths[1], lengths[2], angles[0], angles[1], angles[2]};
    ph.Pattern[0].Irf = 4;
    ph.Nsym = 4;
    ph.Cen = 1;
    ph.Operator_Table[0] = {1, {0.0f, 0.0f, 0.0f}};
    ph.Operator_Table[1] = {3, {0.0f, 0.5f, 0.0f}};
    // The last two operators repeat the first two shifted by (0.5, 0.5, 0), modulo whole cells:
    // 0.5 + 0.5 in the second coordinate returns to 0.
    ph.Operator_Table[2] = {1, {0.5f, 0.5f, 0.0f}};
    ph.Operator_Table[3] = {3, {0.5f, 0.0f, 0.0f}};
    ph.MagMat = 1;
    // One code per operator, in the order of the operator table. The shifted pair has the opposite
    // signs of the first pair: 1 against -1 and -3 against 3.
    const int codes[4] = {1, -3, -1, 3};
    for (int g = 0; g < 4; ++g) ph.Magnetic_Matrix_Index[0][static_cast<std::size_t>(g)] = codes[g];
    ph.Symmetry_Factor = 1.0f;
    ph.Symmetry_Factor_Squared = 1;
    const char* types[2] = {"MMN3", "MFE3"};
    // Counts from 1 for the label and the parameters, hence k - 1 as the index. Odd atoms take
    // MFE3 and even ones MMN3, four of each.
    for (int k = 1; k <= 8; ++k) {
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(k - 1)];
        a.Atom = "M" + std::to_string(k);
        a.Typ = types[k % 2];
        a.N_t = 1;
        a.Mag[0] = 1;
        auto& p = a.Atom_Parameter_Table;
        p[0] = 0.07f * static_cast<float>(k);
        p[1] = 0.11f * static_cast<float>(k % 3);
        p[2] = 0.13f * static_cast<float>(k % 5);
        p[3] = 0.4f;
        p[4] = 1.0f;
        p[5] = 1.5f - 0.2f * static_cast<float>(k);
        p[6] = 0.8f;
        p[7] = 2.0f;
    }
    Set_Scattering_Factors(1, 1, 8, 0, 1, 1);
    std::vector<Reflection> list;
    for (int h = 0; h <= 6; ++h)
        for (int k = -6; k <= 6; ++k)
            for (int l = -7; l <= 7; ++l) {
                // Keeps one of each pair h and -h. In the plane h = 0, (0,1,-2) stays and its
                // opposite (0,-1,2) is dropped; l <= 0 on the axis also removes (0,0,0).
                if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                const int v[3] = {h, k, l};
                // q is the quadratic form of the indices with the reciprocal metric, that is
                // 1/d^2. The limit sqrt(q) / 2 <= 0.4 therefore keeps spacings of 1.25 and more.
                float q = 0.0f;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * ph.Cell.GR[i][j];
                if (std::sqrt(q) / 2.0f <= 0.4f)
                    list.push_back({{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)}, q / 4.0f});
            }
    const int n = static_cast<int>(list.size());
    MaxREFLX = n;
    MaxPOINT = 8 * n;
    for (auto* a : {&ASFA, &BSFA, &FHASEN, &FF, &CORR}) allocate(*a, n);
    for (auto* a : {&IREFS, &IHKL}) allocate(*a, n);
    allocate(REFS, n, 6);
    for (int t = 0; t < n; ++t) {
        // The codes are stored in reverse: list entry 0 goes to reflection number n and the last
        // entry to number 1. The benchmarks pass n - t for entry t for this reason; changing one
        // side alone would pair a reflection with the table row of another.
        const int r = n - t;
        const Reflection& x = list[static_cast<std::size_t>(t)];
        IREFS(r - 1, 0) = Pack_Reflection_Code(static_cast<int>(x.h[0]), static_cast<int>(x.h[1]),
                                               static_cast<int>(x.h[2]), 0, 1);
    }
    const auto& g = ph.Cell.GR;
    // The mixed terms are doubled because each stands for two equal entries of the symmetric
    // metric. They come in the order kl, hl, hk after the three squares.
    Precompute_Atom_Reflection_Terms(1, 1, 0, n, 1,
                                     {g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]});
    return list;
}

const std::vector<Reflection>& reflections() {
    // The static local runs setup on the first call only, whichever benchmark comes first. The
    // callers fetch the list before their timed loops, so this cost is not measured.
    static const std::vector<Reflection> list = setup();
    return list;
}

void BM_MagneticFromTable(benchmark::State& state) {
    const auto& list = reflections();
    const int n = static_cast<int>(list.size());
    for (auto _ : state) {
        // Cleared before each pass, so that every pass over the list starts from the same state of
        // phase 1 and not only the first one.
        Magnetic_Setup_Done[0] = 0;
        float sum = 0.0f;
        for (int t = 0; t < n; ++t) {
            float v = 0.0f;
            Magnetic_SF(1, n, n - t, 1, 4, 8, 0, 1, list[static_cast<std::size_t>(t)].h, list[static_cast<std::size_t>(t)].s2, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MagneticFromTable);

void BM_MagneticRefinementKernel(benchmark::State& state) {
    const auto& list = reflections();
    const int n = static_cast<int>(list.size());
    for (auto _ : state) {
        Magnetic_Setup_Done[0] = 0;
        float sum = 0.0f;
        for (int t = 0; t < n; ++t) {
            float v = 0.0f;
            // Takes the same reflections with the same numbers and the same summation as the table
            // kernel, so the rates per reflection can be compared.
            Magnetic_SF_Deriv(1, n - t, 1, 4, 8, 0, 1, list[static_cast<std::size_t>(t)].h,
                              list[static_cast<std::size_t>(t)].s2, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MagneticRefinementKernel);

void BM_AtomReflectionTable(benchmark::State& state) {
    const auto& list = reflections();
    const int n = static_cast<int>(list.size());
    const auto& g = Phase_Records[0].Cell.GR;
    const std::array<float, 6> metric{g[0][0], g[1][1], g[2][2], 2.0f * g[1][2], 2.0f * g[0][2], 2.0f * g[0][1]};
    // Uses the arguments of setup, so the table is rebuilt from the same phase and the same
    // reflection codes.
    for (auto _ : state) benchmark::DoNotOptimize(Precompute_Atom_Reflection_Terms(1, 1, 0, n, 1, metric));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AtomReflectionTable);

}  // namespace
