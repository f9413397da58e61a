#pragma once
// Reference atoms N1, N2, N3 of every atom of a Cartesian molecule, found from the
// interatomic distances: two atoms are bonded when dmin <= d <= dmax (0.6 and 3.0
// by default) and they are not both hydrogen. When some atom has no bonded atom
// before it, the atoms are renumbered once along the bonds from atom 1.
#include <optional>

#include "molecules/molecule_records.h"

namespace odx {

// Works in place: only the order of the atoms and Atom_Conn change. Only sets the
// molecule error state (a molecule not in Cartesian coordinates), never clears it.
void Connectivity(Molecule_Type& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

}  // namespace odx
