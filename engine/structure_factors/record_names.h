#pragma once
// The atom and phase fields that the structure-factor kernels read, under the names of
// their tables: atom k (1-based) and parameter slot s (1..64), phase ph, matrix set j
// and operator g (1-based).
#include "state/atom_records.h"
#include "state/parameter_numbers.h"
#include "state/phase_records.h"

namespace korvane {

inline float& Atom_Parameters(int k, int s) {
    return Atom_Records[static_cast<std::size_t>(k - 1)].Atom_Parameter_Table[static_cast<std::size_t>(s - 1)];
}
// Least-squares parameter number of the slot, 0 when it is not refined.
inline int& Atom_Parameter_Number(int k, int s) {
    return Atom_Numbers[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(s - 1)];
}
// Refinement code of the slot: its multiplier, whose sign the nuclear terms take.
inline float& Atom_Parameter_Code(int k, int s) {
    return Atom_Records[static_cast<std::size_t>(k - 1)].Atom_Code_Table[static_cast<std::size_t>(s - 1)];
}
// The cell factor N of a phase and its square.
inline float& Phase_Scale_Factor(int ph) { return Phase_Records[static_cast<std::size_t>(ph - 1)].Symmetry_Factor; }
inline int& Phase_Scale_Square(int ph) { return Phase_Records[static_cast<std::size_t>(ph - 1)].Symmetry_Factor_Squared; }
// Signed codes of the magnetic and the displacement matrices: an entry of
// Magnetic_Rotation_Table times the sign.
inline int& Magnetic_Matrix_Code(int ph, int j, int g) {
    return Phase_Records[static_cast<std::size_t>(ph - 1)].Magnetic_Matrix_Index[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(g - 1)];
}
inline int& Displacement_Matrix_Code(int ph, int d, int g) {
    return Phase_Records[static_cast<std::size_t>(ph - 1)].Displacement_Matrix_Index[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(g - 1)];
}

}  // namespace korvane
