#pragma once
// Magnetic structure factor of the unit-spin density of a phase, for the spin-density
// maps: the atoms' MPOL or multipolar form factors summed over the symmetry operators.
#include <array>

#include "geometry3d/vec3_types.h"

namespace korvane {

// fphase: modulus and phase (radians; in and out, kept when |F|^2 < 1e-6 for an
// acentric sum); ab (when given) the real and imaginary parts. Operators 1..nops of the
// phase's space group; centric 1 sums cosines and sines, another value cosines only and
// multiplies the result, with the number of centring vectors.
void Spin_Density_SF(int pattern, int phase, int nops, int nat, int first, int centric, const odx::Vec3& h, float s2,
                     std::array<float, 2>& fphase, std::array<float, 2>* ab = nullptr);

// The MPOL form factor without derivatives.
void Magnetic_Form_Factor_jl_Plain(int pattern, int species, int atom, float s2, float& fr, float& fi);

// Matrix of the local frame of a multipolar atom: the rotation by the angle (degrees)
// of its form-factor record about the record's axis (identity without a record).
odx::Mat3 Multipole_Local_Frame(int atom);

}  // namespace korvane
