#pragma once
// Set-up shared by the single-crystal intensity tests: one Fe atom with a moment (1.2, -0.7,
// 2.1 along the cell axes, j0 form factor) at a general site of a triclinic cell, four
// reflection rows of one pattern.
#include <algorithm>
#include <array>
#include <iterator>

#include "cell/cell_type.h"
#include "state/atom_records.h"
#include "state/dimensions.h"
#include "state/parameter_numbers.h"
#include "state/pattern_point_arrays.h"
#include "state/phase_records.h"
#include "state/refinement_arrays.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "structure_factors/species_table.h"

namespace korvane::sx_test {

template <class T>
void allocate(Dyn_Array<T>& a, int n1, int n2 = 1) {
    a.allocated = true;
    a.rank = n2 > 1 ? 2 : 1;
    a.n1 = n1;
    a.n2 = n2;
    a.data.assign(static_cast<std::size_t>(n1) * n2, T{});
}

// Refined parameters 1..refined; DERIV holds derivative_rows rows.
inline void Set_Up_Fe_Moment(int refined, int derivative_rows) {
    Reset_Species_Tables();
    Reset_Atom_Records();
    Reset_Phase_Records();
    Reset_Parameter_Numbers();
    Run_Flags = Run_Flags_Record{};
    Run_Flags.Refined_Parameter_Count = refined;
    Run_Flags.Nph = 1;
    MaxPOINT = 12;
    MaxREFLX = 4;
    for (auto* a : {&ASFA, &BSFA, &FHASEN}) allocate(*a, 4);
    allocate(IHKL, 4);
    allocate(BK, MaxPOINT);
    allocate(DERIV, derivative_rows);
    Mhv.allocated = true;
    Mhv.rank = 2;
    Mhv.n1 = 3;
    Mhv.n2 = 4;
    Mhv.data.assign(12, 0.0);
    Phase_Record& ph = Phase_Records[0];
    const std::array<float, 6> cell{4.1f, 5.2f, 6.3f, 88.0f, 97.0f, 91.0f};
    odx::Define_Cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, ph.Cell);
    std::copy(cell.begin(), cell.end(), ph.Pattern[0].Phase_Pattern_Cell.begin());
    ph.Nat = 1;
    ph.Cen = 1;
    ph.Symmetry_Factor = 1.0f;
    auto& table = Chemical_Species_Tables[0];
    const float j0[7] = {0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f, 0.3496f, 0.0044f};
    std::copy(std::begin(j0), std::end(j0), table.Species[1].Form.begin());
    Atom_Species_Index[0][0] = {1, 2};
    Atom_Record& fe = Atom_Records[0];
    fe.N_t = 1;
    auto& v = fe.Atom_Parameter_Table;
    v[0] = 0.13f, v[1] = 0.27f, v[2] = 0.34f, v[3] = 0.4f, v[4] = 1.0f;
    v[5] = 1.2f, v[6] = -0.7f, v[7] = 2.1f;
    fe.Atom_Code_Table.fill(1.0f);
}

}  // namespace korvane::sx_test
