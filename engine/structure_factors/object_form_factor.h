#pragma once
// Form factors of atoms that stand for scattering objects: spherical shells, spheres
// with a radial profile, refinable anomalous terms; the magnetic keywords scatter
// with a form factor of 1 here.
#include <array>

#include "structure_factors/species_table.h"

namespace korvane {

struct Object_Form_Result {
    float ffr = 1.0f, ffi = 0.0f;
    // Derivatives of ffr and ffi by slots 19 and 20 (the object's first two parameters).
    std::array<float, 2> dffr{}, dffi{};
};

// keyword: number in Form_Factor_Keywords (SPHS 1, SPHE 7, ANOM 8; 9..15 give 1);
// p19..p21: the atom's slots 19-21; chemical: the object's chemical species (SPHS,
// ANOM), null for a factor of 1.
void Isotropic_Object_Form_Factor(int keyword, float p19, float p20, float p21, const Chemical_Species* chemical,
                                  bool electrons, float s2, Object_Form_Result& out);

// Homogeneous sphere 3 (sin x - x cos x) / x^3 and profile 2, 60 (x cos x - 3 sin x + 2x) / x^5,
// with their derivatives by x (1 and 0 at x = 0).
void Sphere_Shape(double x, double& value, double& derivative);
void Sphere_Profile_2(double x, double& value, double& derivative);

}  // namespace korvane
