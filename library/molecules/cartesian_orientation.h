#pragma once
// Puts a Cartesian molecule into the standard frame of three of its atoms: the origin
// atom na at the origin, the x-axis atom nb on the positive x axis and the atom nc in
// the xy plane on the side of positive y (atoms 1, 2, 3 by default); the three atoms
// become atoms 1, 2 and 3 (Fix_Reference). Distances and angles are kept.
#include <optional>

#include "geometry3d/vec3_types.h"
#include "molecules/molecule_records.h"

namespace odx {

// frame, when given, receives the new axes as columns: old = atom-1 position +
// frame * new. A molecule of one atom goes to the origin and one of two atoms gets
// its second atom on the x axis; when the three atoms are collinear any axis normal
// to the x axis is taken as z. Clears the molecule error state (through Fix_Reference).
void Fix_Orient_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr,
                          std::optional<int> na = std::nullopt, std::optional<int> nb = std::nullopt,
                          std::optional<int> nc = std::nullopt, Mat3* frame = nullptr);

}  // namespace odx
