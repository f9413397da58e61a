#include "pardit/model/model_deletions.h"

#include <algorithm>
#include <cstdlib>

#include "control_file/refinement_codes.h"
#include "state/atom_records.h"
#include "state/distance_limits.h"
#include "state/parameter_numbers.h"
#include "state/pattern_columns.h"
#include "state/pattern_records.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"
#include "state/run_flags.h"
#include "state/run_log.h"

namespace pardit {

using namespace korvane;

namespace {

// Pattern column `from` onto `to` (0-based) in every fixed-size per-pattern item.
void move_pattern(int from, int to) {
    const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
    Pattern_Records[t] = Pattern_Records[f];
    CODFIL[t + 1] = CODFIL[f + 1];
    Data_Extension[t] = Data_Extension[f];
    for (std::size_t j = 0; j < static_cast<std::size_t>(NPHT); ++j) {
        Phase_Records[j].Pattern[t] = Phase_Records[j].Pattern[f];
        Phase_Pattern_Parameters[j][t] = Phase_Pattern_Parameters[j][f];
        Phase_Pattern_Numbers[j][t] = Phase_Pattern_Numbers[j][f];
        Phase_Dlim[j][t] = Phase_Dlim[j][f];
    }
    if (WGHT.allocated && f < WGHT.size()) WGHT[t] = WGHT[f];  // an unallocated or short WGHT would be read and written past
    if (from < Special_Reflection_Patterns) {
        const std::size_t block = static_cast<std::size_t>(Special_Reflection_Phases) *
                                  static_cast<std::size_t>(Special_Reflection_Rows);
        std::copy_n(Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>(f * block), block,
                    Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>(t * block));
    }
}

// Phase slot `from` onto `to` (0-based) in every per-phase item.
void move_phase(int from, int to) {
    const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
    Phase_Records[t] = Phase_Records[f];  // the space-group records are copied whole
    Phase_Pattern_Parameters[t] = Phase_Pattern_Parameters[f];
    Phase_Pattern_Numbers[t] = Phase_Pattern_Numbers[f];
    Propagation_Vector_Numbers[t] = Propagation_Vector_Numbers[f];
    Phase_Dlim[t] = Phase_Dlim[f];
    Cell_Transformation[t] = Cell_Transformation[f];
    Magnetic_K_Flags[t] = Magnetic_K_Flags[f];
    Dependent_K_Flags[t] = Dependent_K_Flags[f];
    Rigid_Body_Angles_In_Radians[t] = Rigid_Body_Angles_In_Radians[f];
    Layer_Coordinates_Fractional[t] = Layer_Coordinates_Fractional[f];
    Phase_Inactive[t] = Phase_Inactive[f];
    Atom_Line_Level[t] = Atom_Line_Level[f];
    Fixed_Structure[t] = Fixed_Structure[f];
    for (auto* v : {&Polarisation_Vectors, &Magnetic_Polarisation_Vectors})
        if (f < v->size()) (*v)[t] = (*v)[f];
    if (from < Special_Reflection_Phases) {
        const auto rows = static_cast<std::size_t>(Special_Reflection_Rows);
        const auto phases = static_cast<std::size_t>(Special_Reflection_Phases);
        for (std::size_t k = 0; k < static_cast<std::size_t>(Special_Reflection_Patterns); ++k)
            std::copy_n(Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>((k * phases + f) * rows), rows,
                        Special_Reflection_Table.begin() + static_cast<std::ptrdiff_t>((k * phases + t) * rows));
    }
}

// The representation slots of basis functions of phase ip leave the run-wide tables:
// the slots of the later phases follow those of the earlier ones directly.
void drop_representation_slots(int ip, int nph) {
    int base = 0;
    for (int q = 1; q < ip; ++q) base += std::abs(Phase_Records[static_cast<std::size_t>(q - 1)].MagMat);
    const int count = std::abs(Phase_Records[static_cast<std::size_t>(ip - 1)].MagMat);
    if (count == 0) return;
    int total = base;
    for (int q = ip; q <= nph; ++q) total += std::abs(Phase_Records[static_cast<std::size_t>(q - 1)].MagMat);
    total = std::min(total, NIREPS);  // more representations than NIREPS would read and write past BASR
    for (int s = base; s + count < total; ++s) {
        BASR[static_cast<std::size_t>(s)] = BASR[static_cast<std::size_t>(s + count)];
        BASI[static_cast<std::size_t>(s)] = BASI[static_cast<std::size_t>(s + count)];
    }
    Irreps_Total = std::max(0, Irreps_Total - count);
}

}  // namespace

void Delete_Pattern(int ip) {
    const int npatt = Run_Flags.NPATT;
    const int n = std::max(npatt - ip, 0);
    for (int k = 1; k <= n; ++k) move_pattern(ip + k - 1, ip + k - 2);
    Decrease_Patterns(ip);
}

void Delete_Phase(int ip) {
    // Nph above 16 would move phase slot 17 from beyond the 16 phase records.
    const int nph = std::min(Run_Flags.Nph, NPHT);
    if (nph <= 0) {
        Write_Message(" => Error deleting Phase. None phase is defined at the moment!");
        return;
    }
    // A negative Nat would put b before atom slot 1 and read outside the atom table.
    int b = 0;
    for (int q = 1; q < ip; ++q) b += std::max(Phase_Records[static_cast<std::size_t>(q - 1)].Nat, 0);
    const int d = std::max(Phase_Records[static_cast<std::size_t>(ip - 1)].Nat, 0);
    // The basis functions of the run are kept by representation slot in phase order: left
    // in place, the later phases would take the basis functions of the phase removed.
    drop_representation_slots(ip, nph);
    for (int k = ip; k <= nph - 1; ++k) move_phase(k, k - 1);
    if (d > 0)
        for (int j = b; j + d < NATS; ++j) {
            Atom_Records[static_cast<std::size_t>(j)] = Atom_Records[static_cast<std::size_t>(j + d)];
            Atom_Numbers[static_cast<std::size_t>(j)] = Atom_Numbers[static_cast<std::size_t>(j + d)];
        }
}

}  // namespace pardit
