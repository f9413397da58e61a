#pragma once
// Parameter numbers of the refinable values while the code stores hold multipliers
// (between the decoding and the encoding of the refinement codes). The magnetic domain
// sets and the patterns keep theirs beside their codes (Magnetic_Domain_Set,
// Pattern_Record::Global_Numbers). Containers are 0-based: atom n slot k is
// Atom_Numbers[n-1][k-1].
#include <array>

#include "state/atom_records.h"
#include "state/phase_records.h"
#include "state/zero_page_table.h"

namespace korvane {

// The tables live in pages of their own (Zero_Page_Table): a run touches a corner.
using Atom_Number_Table = std::array<std::array<int, N_Atom_Columns>, NATS>;
inline Atom_Number_Table& Atom_Numbers = Zero_Page_Table<Atom_Number_Table>();
// [phase-1][pattern-1][slot-1]
using Phase_Pattern_Number_Table = std::array<std::array<std::array<int, N_Phase_Slots>, Max_Phase_Patterns>, NPHT>;
inline Phase_Pattern_Number_Table& Phase_Pattern_Numbers = Zero_Page_Table<Phase_Pattern_Number_Table>();
// [phase-1][vector-1][component-1]
using Propagation_Vector_Number_Table = std::array<std::array<std::array<int, 3>, Max_Propagation_Vectors>, NPHT>;
inline Propagation_Vector_Number_Table& Propagation_Vector_Numbers =
    Zero_Page_Table<Propagation_Vector_Number_Table>();

inline void Reset_Parameter_Numbers() {
    Reset_Zero_Page_Table(Atom_Numbers);
    Reset_Zero_Page_Table(Phase_Pattern_Numbers);
    Reset_Zero_Page_Table(Propagation_Vector_Numbers);
}

}  // namespace korvane
