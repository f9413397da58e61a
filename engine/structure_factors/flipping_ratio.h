#pragma once
// Flipping ratios R = I+/I- of polarised-neutron single-crystal data from the nuclear
// structure factor and the magnetic one of atoms with MPOL or multipolar form factors,
// with the extinction of the three polarisation channels.
#include <array>

#include "geometry3d/vec3_types.h"

namespace korvane {

// Extinction factors of the "+", "-" and spin-flip channels of a reflection; dyp, dym,
// dysf by Ext1..Ext6, dyF = dy+/dFMr, dy+/dFMi, dy-/dFMr, dy-/dFMi, dysf/dFMr, dysf/dFMi.
struct Flipping_Extinction {
    float yp = 1.0f, ym = 1.0f, ysf = 1.0f;
    std::array<float, 6> dyp{}, dym{}, dysf{}, dyF{};
};

// The factors for the phase's Ext-Model (1 isotropic, 2 and 3 mosaic, 4 anisotropic;
// any other value 1), Ext1..Ext6 of the phase in the pattern and the wavelength of its
// intensity list; q = GAM of the reflection.
void Flipping_Ratio_Extinction(int pattern, int reflection, int phase, const odx::Vec3& h, float s2, float FNr,
                               float FNi, float FMr, float FMi, Flipping_Extinction& out);

// Flipping ratio of one reflection of a phase of type 10 or -10 whose list holds flipping
// ratios; writes |FM|^2 into BK (the single-crystal row), FN Cen into GGI, CCI, FM Cen
// into ASFA, BSFA, the phase of FM into FHASEN (when Fou), and adds dR/dp to DERIV.
void Flipping_Ratio_SF(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                       const odx::Vec3& h, float s2, float& R);

}  // namespace korvane
