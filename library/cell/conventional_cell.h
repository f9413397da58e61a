#pragma once
// Conventional cell of a lattice from its two-fold axes: the number of axes gives the
// lattice system (1 monoclinic, 3 orthorhombic or rhombohedral, 5 tetragonal,
// 7 hexagonal, 9 cubic), the determinant of the integer matrix the multiplicity and
// coprimality tests on sums of its rows the centring.
#include <optional>
#include <string>

#include "cell/lattice_searches.h"

namespace odx {

// M (rows convention) takes the input basis to the conventional one; message receives
// the description (it is written only when there is one); ltol defaults to 0.2.
void Conventional_Cell_From_Twofold_Axes(const Twofold_Axes_Record& axes, Cell_Type& cell, Mat3i& m,
                                         std::string& message, bool& ok, std::optional<float> ltol = std::nullopt);

}  // namespace odx
