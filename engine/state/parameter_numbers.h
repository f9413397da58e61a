#pragma once
// Parameter numbers of the refinable values while the code stores hold multipliers
// (between the decoding and the encoding of the refinement codes). The magnetic domain
// sets and the patterns keep theirs beside their codes (Magnetic_Domain_Set,
// Pattern_Record::Global_Numbers). Containers are 0-based: atom n slot k is
// Atom_Numbers[n-1][k-1].
#include <array>

#include "state/atom_records.h"
#include "state/clear_written.h"
#include "state/phase_records.h"

namespace korvane {

inline std::array<std::array<int, N_Atom_Columns>, NATS> Atom_Numbers{};
// [phase-1][pattern-1][slot-1]
inline std::array<std::array<std::array<int, N_Phase_Slots>, Max_Phase_Patterns>, NPHT> Phase_Pattern_Numbers{};
// [phase-1][vector-1][component-1]
inline std::array<std::array<std::array<int, 3>, Max_Propagation_Vectors>, NPHT> Propagation_Vector_Numbers{};

inline void Reset_Parameter_Numbers() {
    for (auto& a : Atom_Numbers) a.fill(0);
    for (auto& ph : Phase_Pattern_Numbers)
        for (auto& p : ph) Clear_Written(p);
    for (auto& ph : Propagation_Vector_Numbers)
        for (auto& v : ph) v.fill(0);
}

}  // namespace korvane
