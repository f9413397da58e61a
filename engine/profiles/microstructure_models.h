#pragma once
// Anisotropic strain and size broadening and hkl-dependent peak shifts of a reflection,
// each with the derivatives of its result with respect to the model's coefficients
// (entry r belongs to the model's r-th slot). Functions of their arguments.
#include <array>

#include "cell/cell_type.h"

namespace korvane {

using Micro_Deriv = std::array<float, 21>;

// Unit of the pattern's abscissa: 0 2theta, 1 time of flight, 2 energy.
struct Micro_Pattern {
    int Uni = 0;
    float Lambda = 1.5406f;  // wavelength of the reflection's component
    // Effective Dtt1 of a time-of-flight pattern, or StE1 of an energy pattern: the
    // control-file value plus the resolution file's.
    float Dtt1 = 0.0f;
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

// Reciprocal-metric coefficients A, B, C, D, E, F of the phase:
// 1/d^2 = A h^2 + B k^2 + C l^2 + D k l + E h l + F h k.
using Micro_Metric = std::array<float, 6>;

// hkl condition of a size model: sign pattern t1 t2 t3 and n1..n5.
struct Micro_Size_Condition {
    std::array<int, 3> T{};
    std::array<float, 5> N{};
};

// What the three models read of a phase (codes of the control file, the cell of the
// phase in the pattern, its direction vectors with their squared reciprocal lengths,
// and the hkl condition tables with their counts of conditions whose n1 n2 n3 are 0).
struct Micro_Phase {
    int Str = 0, Strain_Model = 0, Size_Model = 0, ModS = 0, Laue = 0;
    std::array<float, 6> Cell{};                 // a b c alpha beta gamma
    const odx::Cell_Type* Cell_Type = nullptr;   // Cartesian frame of the direction cosines
    std::array<float, 3> Strain_Axis{}, Size_Axis{}, Shift_Axis{};
    float Strain_Axis_Norm = 0.0f, Size_Axis_Norm = 0.0f, Shift_Axis_Norm = 0.0f;
    std::array<Micro_Size_Condition, 9> Size_Conditions{};
    int Zero_Size_Conditions = 0;
    std::array<std::array<int, 5>, 10> Shift_Conditions{};
    int Zero_Shift_Conditions = 0;
};

// Conditions of a shift table whose n1, n2, n3 are all zero.
int Count_Zero_Shift_Conditions(const std::array<std::array<int, 5>, 10>& conditions);

// Anisotropic strain S of a reflection by the phase's Str and Strain-Model (cell-based
// models, quartic form, spherical harmonics or cell spreads). par: the phase's slot
// table in the pattern (slot s at par[s-1]); derivative entry r belongs to slot 17 + r.
// The caller checks the reflection number against the list's room.
float STRAIN(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float Q,
             const Micro_Metric& metric, const float* par, Micro_Deriv* deriv);

// Size term of a reflection (a Lorentzian width term); entry r belongs to slot 50 + r.
// carries_vector: the reflection has a propagation vector.
float Size_Broadening(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float Q,
                      const Micro_Metric& metric, bool carries_vector, const float* par, Micro_Deriv* deriv);

// hkl-dependent position shift; t = tan(theta) for 2theta patterns, d otherwise;
// fhasen the reflection's phase factor (ModS 2). Entry r belongs to slot
// Hkl_Shift_First_Slot(ModS) - 1 + r.
float Hkl_Shift(const Micro_Pattern& pat, const Micro_Phase& ph, const std::array<float, 3>& H, float t, float Q,
                const Micro_Metric& metric, float fhasen, const float* par, Micro_Deriv* deriv);
int Hkl_Shift_First_Slot(int mods);

}  // namespace korvane
