// Rigid-body structure factors: one annealing cost evaluation's worth of reflections
// (an 8-atom ring in P 21/c, 644 reflections to sin(theta)/lambda 0.42) without and
// with derivatives, the group set-up included once per pass as in the searches.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cell/cell_type.h"
#include "cycles/cycle_state.h"
#include "rigid_bodies/rigid_body_groups.h"
#include "rigid_bodies/rigid_body_structure_factors.h"
#include "scattering/anomalous_table.h"
#include "scattering/chemical_table.h"
#include "scattering/xray_form_table.h"
#include "spacegroups/reference_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace {

using namespace korvane;

struct Reflection {
    odx::Vec3 h;
    float s2;
};

// Leaves the globals ready for phase 1 and returns the reflections inside the resolution limit.
// The benchmark library may call a benchmark function several times while it settles the iteration
// count, so this must give the same state on each call; hence the resets before anything is filled
// in.
std::vector<Reflection> setup() {
    odx::Fill_Xray_Form_Table();
    odx::Fill_Anomalous_Table();
    odx::Fill_Chemical_Table();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Reset_Parameter_Numbers();
    Reset_Rigid_Bodies();
    Orientation_File_Done = true;
    Run_Flags.Nph = 1;
    Phase_Record& ph = Phase_Records[0];
    ph.Jbt = 4;
    ph.Nat = 8;
    odx::Define_Cell({7.3f, 9.1f, 8.4f}, {90.0f, 101.5f, 90.0f}, ph.Cell, 'A');
    odx::Set_SpaceGroup("P 21/c", ph.Space_Group);
    ph.Nsym = ph.Space_Group.NumOps;
    ph.Cen = 2;
    ph.Symmetry_Factor = 2.0f;
    ph.Symmetry_Factor_Squared = 4;
    // Pairs each operator's rotation, looked up as an index among the reference rotations, with
    // its translation.
    for (int g = 0; g < ph.Nsym; ++g) {
        int idx = 0;
        odx::Check_Reference_Rotations(ph.Space_Group.SymOp[static_cast<std::size_t>(g)].Rot, 1, 24, idx);
        ph.Operator_Table[static_cast<std::size_t>(g)] = {idx, ph.Space_Group.SymOp[static_cast<std::size_t>(g)].Tr};
    }
    ph.Pattern[0].Irf = 4;
    const char* types[8] = {"C", "C", "N", "C", "C", "C", "CL", "O"};
    for (int k = 1; k <= 8; ++k) {
        Atom_Record& a = Atom_Records[static_cast<std::size_t>(k - 1)];
        // Labels run from C1 to C8 whatever the element; the species is held in Typ, so C3 is a
        // nitrogen.
        a.Atom = "C" + std::to_string(k);
        a.Typ = types[k - 1];
        auto& p = a.Atom_Parameter_Table;
        p[3] = 2.0f;
        p[4] = 1.0f;
        p[8] = k <= 6 ? 1.39f : 2.9f;
        p[9] = 1.5707964f;
        // Steps of 60 degrees. Atoms 1 to 6 close a hexagon at distance 1.39, while atoms 7 and 8
        // come round to the directions of atoms 1 and 2 but sit further out, at 2.9.
        p[10] = 1.0471976f * static_cast<float>(k - 1);
    }
    // Only the first atom carries these further entries, which hold the values for the group as a
    // whole.
    auto& p0 = Atom_Records[0].Atom_Parameter_Table;
    p0[5] = 1.0f;
    p0[6] = 1.1f;
    p0[7] = 0.6f;
    p0[11] = 0.27f;
    p0[12] = 0.18f;
    p0[13] = 0.36f;
    p0[14] = 2.3f;
    Set_Scattering_Factors(1, 1, 8, 0, 4, 2);
    for (auto* a : {&ASFA, &BSFA, &FHASEN}) {
        a->allocated = true;
        a->rank = 2;
        a->n1 = 1;
        a->n2 = 1;
        a->data.assign(1, 0.0f);
    }
    // Has to agree with the length of DERIV and with the number of columns listed below.
    Run_Flags.Refined_Parameter_Count = 6;
    DERIV.allocated = true;
    DERIV.rank = 1;
    DERIV.n1 = 6;
    DERIV.data.assign(6, 0.0f);
    // Column numbers count from 1, so each is lowered by one to index the tables. Column 12 is
    // entry 11, the 0.27 set above, and becomes parameter 1; column 15 is entry 14, the 2.3, and
    // becomes parameter 6.
    const int cols[6] = {12, 13, 14, 7, 8, 15};
    for (int s = 0; s < 6; ++s) {
        Atom_Numbers[0][static_cast<std::size_t>(cols[s] - 1)] = s + 1;
        Atom_Records[0].Atom_Code_Table[static_cast<std::size_t>(cols[s] - 1)] = 1.0f;
    }
    std::vector<Reflection> list;
    // The bounds enclose the whole sphere: an index cannot exceed twice the limit times its cell
    // edge, which is 6.1 for h, 7.6 for k and 7.1 for l. A larger cell or limit needs wider
    // bounds.
    for (int h = 0; h <= 6; ++h)
        for (int k = -8; k <= 8; ++k)
            for (int l = -7; l <= 7; ++l) {
                // Keeps one of each pair h and -h and drops the origin: (0, 1, -2) stays, while
                // (0, -1, 2) and (0, 0, 0) are skipped.
                if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
                const int v[3] = {h, k, l};
                float q = 0.0f;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) q += static_cast<float>(v[i] * v[j]) * ph.Cell.GR[i][j];
                // q is 1/d squared, so half its root is sin(theta)/lambda and q / 4 is the square
                // of that, stored as s2. At the limit of 0.42, s2 is 0.1764.
                if (std::sqrt(q) / 2.0f <= 0.42f)
                    list.push_back({{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)}, q / 4.0f});
            }
    return list;
}

void BM_RigidBodyCostPass(benchmark::State& state) {
    const std::vector<Reflection> list = setup();
    Run_Flags.Cry = 3;
    for (auto _ : state) {
        // Advanced once per pass and not per reflection, so the group set-up is paid once and
        // spread over the list.
        ++ICYCLE;
        float sum = 0.0f;
        for (const Reflection& r : list) {
            float v = 0.0f;
            Rigid_Body_SF(1, 1, 1, 2, 8, 0, 2, r.h, r.s2, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are reflections, so the reported rate is reflections per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_RigidBodyCostPass);

void BM_RigidBodyDerivativePass(benchmark::State& state) {
    const std::vector<Reflection> list = setup();
    // Set after setup and before the first call; the cost pass uses 3 here.
    Run_Flags.Cry = 1;
    for (auto _ : state) {
        ++ICYCLE;
        float sum = 0.0f;
        for (const Reflection& r : list) {
            float v = 0.0f;
            Rigid_Body_SF_Deriv(1, 1, 1, 2, 8, 0, 2, r.h, r.s2, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(list.size()));
}
BENCHMARK(BM_RigidBodyDerivativePass);

}  // namespace
