#pragma once
// Magnetic intensity of a conical structure: every listed atom carries a moment of
// fixed length turning on a cone of its own half-angle about one axis of the phase;
// the axial component scatters into the fundamentals, the rotating one into the
// satellites. No symmetry operator is applied.
#include <array>
#include <span>
#include <vector>

#include "geometry3d/vec3_types.h"

namespace korvane {

struct Conical_Atom {
    odx::Vec3 x{};
    float Biso = 0.0f, Occ = 0.0f;
    float Mom = 0.0f;      // Bohr magnetons
    float Phic = 0.0f;     // cone half-angle, degrees
    float Phase = 0.0f;    // cycles
    float Form_Factor = 1.0f;
    std::array<int, 10> Number{};
    std::array<float, 10> Multiplier{};
};

struct Conical_Phase {
    odx::Vec3 Axis{};                      // unit cone axis, crystallographic components
    std::array<odx::Vec3, 2> dAxis{};      // by Phi and Theta (degrees) of the first atom
    int Nvk = 0;
    std::vector<bool> K_Equivalent;        // [v], v = 1..Nvk
    bool Derivatives = false;
    std::vector<Conical_Atom> Atoms;
};

// Cone axis from its Cartesian angles (degrees) through Orth_Cr_cel, with derivatives.
void Cone_Axis(const odx::Mat3& orth_cr, float phi, float theta, odx::Vec3& u, std::array<odx::Vec3, 2>& du);

// hkl: the integer indices; H: indices plus propagation vector.
float Magnetic_SF_Conical_Kernel(const Conical_Phase& phase, const std::array<int, 3>& hkl, const odx::Vec3& H,
                                 float s2, int ivk, std::span<float> deriv);

}  // namespace korvane

namespace korvane {

// The engine form: once per cycle (Magnetic_Setup_Done of the phase is 0) writes the
// warnings on ICENT and NSYM, reduces refined phases and caches the cone axis from the
// first atom; ivk < 0 takes the reflection's IHKL.
void Magnetic_SF_Conical_Deriv(int pattern, int reflection, int phase, int nsym, int nat, int first, int cen,
                               const std::array<int, 3>& hkl, const odx::Vec3& H, float s2, float& value,
                               int ivk = -1);

}  // namespace korvane
