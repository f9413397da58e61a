#pragma once
// The 3-vector and 3x3 matrix types now live with the general mathematics; this path
// forwards to them.
#include "math/vec3_types.h"
