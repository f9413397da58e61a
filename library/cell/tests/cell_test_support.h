#pragma once
// Helpers shared by the cell module's tests.
#include <optional>

#include "cell/cell_type.h"

namespace odx::test {

// The cell record of the given parameters (frame as Define_Cell takes it).
inline Cell_Type make_cell(Vec3 lengths, Vec3 angles, std::optional<char> frame = std::nullopt) {
    Cell_Type c;
    Define_Cell(lengths, angles, c, frame);
    return c;
}

}  // namespace odx::test
