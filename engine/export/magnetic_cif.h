#pragma once
// Magnetic CIF files of a refined phase: the full file of a phase given by a magnetic
// space group, and the file in P1 in the magnetic supercell of a commensurate phase
// given by magnetic matrices or basis functions.
#include <string>

namespace korvane {

// Magnetic group, cell, operators and centrings, atoms, anisotropic displacements and
// moments of phase ph (the cell of pattern q) to the named file.
void Write_Engine_Magnetic_CIF(const std::string& file_name, int ph, int q);

// Every atom of the magnetic supercell of phase ph with its moment, symmetry P1, to the
// file code + ph + ".mcif"; nothing when a propagation vector needs a supercell
// multiplier above 8. atoms_before: the atoms of phases 1 to ph-1.
void Write_Magnetic_CIF_P1(int ph, int atoms_before);

// Name of the data block of a magnetic CIF: the first word of the phase name, or the
// file name without its extension (blanks made "_") when the phase has no name.
std::string Magnetic_Block_Name(const std::string& phase_name, const std::string& file_name);

}  // namespace korvane
