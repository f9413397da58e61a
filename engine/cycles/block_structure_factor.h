#pragma once
// Nuclear structure factor of one reflection from a contiguous block of atoms of a
// phase, with anomalous dispersion, X-ray, neutron, electron and tabulated scattering
// factors, displacement, occupancy and isotropic scattering objects, and the
// derivatives of the intensity by the refined atom parameters added to DERIV.
#include "geometry3d/vec3_types.h"

namespace korvane {

// Reflection q of pattern n from atoms off+1..off+nb of phase p, with m operators by
// default; acentric = 1 forms the sine sums. Stores A and B in ASFA and BSFA (added to
// the stored ones when Irf = 3), the phase angle in FHASEN when the pattern writes a
// Fourier file or the archive asks for it, and returns |F|^2 in result: the Friedel
// average, or the reflection's own intensity for integrated single-crystal data whose
// data-type code (that of the phase's intensity file) is below 2 in magnitude.
void Nuclear_SF_Block_Deriv(int n, int q, int p, int m, int nb, int off, int acentric, const odx::Vec3& h, float s2,
                            float& result);

}  // namespace korvane
