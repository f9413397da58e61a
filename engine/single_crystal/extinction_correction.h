#pragma once
// Extinction correction y of one single-crystal reflection (I = scale y |F|^2) with the
// derivatives of y |F|^2 by the refined extinction parameters: Shelx-like isotropic and
// anisotropic forms and the Becker-Coppens Gaussian and Lorentzian mosaic models.
#include "geometry3d/vec3_types.h"

namespace korvane {

// Extinction parameters of phase in pattern (slots Ext1..Ext7).
inline constexpr int Slot_Ext1 = 13;

// Sets CORR of row (1-based row of the pattern's reflection list) and the DERIV entries
// of the refined Ext parameters; h is the real reflection vector, s2 = (sin theta /
// lambda)^2 and lambda the wavelength of the reflection. A correction that cannot be
// calculated (sin theta > 1) becomes 1 and raises the extinction warning.
void Extinction_Correction(int pattern, int row, int phase, const odx::Vec3& h, float s2, float lambda);

}  // namespace korvane
