#pragma once
// Brings the three atoms that fix the frame of a molecule to the head of its atom
// list: the origin atom na becomes atom 1, the x-axis atom nb atom 2 and the atom
// of the xy plane nc atom 3 (1, 2 and 3 by default). Every per-atom value travels
// with its atom; with a known connectivity the references N1, N2, N3 are renumbered
// so that they name the same atoms. Coordinates are not touched.
#include <optional>

#include "molecules/molecule_records.h"

namespace odx {

// Clears the molecule error state on entry. The output molecule, when given, is
// emptied first and receives the result; otherwise the molecule is replaced.
void Fix_Reference(Molecule_Type& molecule, Molecule_Type* output = nullptr, std::optional<int> na = std::nullopt,
                   std::optional<int> nb = std::nullopt, std::optional<int> nc = std::nullopt);

}  // namespace odx
