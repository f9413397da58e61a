#pragma once
// Whether a cell can hold its space group: the metric must be kept by every rotation of
// the group (a primitive 60-degree cell cannot carry the operators of a face-centred
// cubic group written on the cubic axes), and the atoms that the group puts in the cell
// must fit in its volume.
#include <string>

#include "atoms/atom_records.h"
#include "cell/cell_type.h"
#include "spacegroups/space_group_record.h"

namespace odx {

// Relative misfit of the metric under a rotation above which the cell does not hold the
// group: 5e-3 of the lengths (about 0.3 degree in an angle), well above the rounding of
// published cells.
inline constexpr float Cell_Metric_Tolerance = 5.0e-3f;

// Smallest volume per atom of any real structure, in angstrom^3 (diamond has 5.7).
inline constexpr float Least_Volume_Per_Atom = 2.0f;

// Empty when the cell holds the group; otherwise why not, as a sentence.
std::string Cell_Group_Misfit(const Cell_Type& cell, const Space_Group_Type& spg);

// The same, and the content of the cell (the atoms' occupancies as the readers hold them,
// per general position) against its volume.
std::string Cell_Group_Misfit(const Cell_Type& cell, const Space_Group_Type& spg, const Atom_List_Type& atoms);

}  // namespace odx
