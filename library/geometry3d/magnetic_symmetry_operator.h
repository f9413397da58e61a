#pragma once
// One magnetic symmetry operator: the integer rotation acting on a moment and its
// phase in cycles (1.0 is a full turn of 2 pi).
#include "math/vec3_types.h"

namespace odx {

struct Magnetic_Symmetry_Operator_Type {
    Mat3i rotation{};     // rotation(i-1)(j-1) = R(i,j); written to files column by column
    float phase = 0.0f;   // in cycles
};

}  // namespace odx
