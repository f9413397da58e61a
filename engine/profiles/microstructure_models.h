#pragma once
// Anisotropic strain and size broadening and hkl-dependent peak shifts of a reflection,
// each with the derivatives of its result with respect to the model's coefficients
// (entry r belongs to the model's r-th slot). Functions of their arguments.
#include <array>

namespace korvane {

using Micro_Deriv = std::array<float, 21>;

// Unit of the pattern's abscissa: 0 2theta, 1 time of flight, 2 energy.
struct Micro_Pattern {
    int Uni = 0;
    float Lambda = 1.5406f;  // wavelength of the reflection's component
    float Dtt1 = 0.0f;       // Dtt1 of a time-of-flight pattern
    float Glb2 = 0.0f;       // second global parameter (energy patterns)
};

// Strain S of the quartic form of a Laue class (Str 1, models -2 and 1..14):
// S = p/Q^2 sum c_n M_n(h,k,l), c = the 15 strain coefficients. Other models give 0.
float Strain_Quartic(const Micro_Pattern& pat, int model, const std::array<float, 3>& H, float Q,
                     const float* coef, Micro_Deriv* deriv);

// Size term of the quadratic form (Str 2 or 3, or Size-Model 30) and of the simple
// index conditions (Size-Model 2..14, -14; other codes up to the harmonics broaden
// every reflection). carries_vector: the reflection has a propagation vector.
float Size_Broadening_Simple(const Micro_Pattern& pat, int size_model, bool quadratic, const std::array<float, 3>& H,
                             float Q, bool carries_vector, const float* coef, Micro_Deriv* deriv);

// Generalised hkl shift (ModS 101..114, -102); t = tan(theta) for 2theta patterns, d
// otherwise. Coefficients from slot 64 (21 of them). Other ModS values give 0.
float Hkl_Shift_Generalised(const Micro_Pattern& pat, int mods, const std::array<float, 3>& H, float t, float Q,
                            const float* coef, Micro_Deriv* deriv);

}  // namespace korvane
