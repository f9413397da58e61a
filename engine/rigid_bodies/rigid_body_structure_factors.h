#pragma once
// Structure factors of rigid-body phases (Jbt = 4): the group set-up runs once per
// phase and cycle, then every reflection sums its atoms over the operators. The kernel
// with derivatives carries d|F|^2/dx of each group atom by the chain rule to the
// group centre, the orientation angles, the internal coordinates and the TLS tensors.
#include <array>

#include "geometry3d/vec3_types.h"

namespace korvane {

// |F|^2 x Sym_Mult2 of reflection `reflection` of pattern `pattern` (1-based), with
// ASFA, BSFA (and FHASEN when asked) and the derivatives added to DERIV. Atoms of
// the phase are atoms offset+1 .. offset+nat; icent 1 sums the sine terms.
void Rigid_Body_SF_Deriv(int pattern, int reflection, int phase, int nop, int nat, int offset, int icent,
                         const odx::Vec3& h, float s2, float& result);
// The same without derivatives (search path).
void Rigid_Body_SF(int pattern, int reflection, int phase, int nop, int nat, int offset, int icent,
                   const odx::Vec3& h, float s2, float& result);

using Jacobian_3x6 = std::array<float, 18>;   // row by row: x row, y row, z row

// dP/d(Theta, Phi, Chi, r, theta, phi) of P = r M(Theta, Phi) (sin t cos(p + Chi),
// sin t sin(p + Chi), cos t).
Jacobian_3x6 Spherical_Position_Jacobian(float Theta, float Phi, float Chi, float r, float theta, float phi);
// dE/d(T11 T22 T33 T12 T13 T23, L11 .. L23, S11 S22 S33 S12 S13 S23 S21 S31 S32) of
// E = -2 pi^2 q^T U q, q = A^T h' (A the Cartesian-to-fractional matrix) and U the
// TLS tensor at the Cartesian point (x, y, z) from the TLS centre.
std::array<float, 21> TLS_Exponent_Derivatives(const odx::Vec3& hp, const odx::Mat3& a, float x, float y, float z);
// U11 U22 U33 U12 U13 U23 of the TLS tensors t, l, s (layouts as in the group) at a point.
std::array<float, 6> TLS_U_At_Point(const std::array<float, 6>& t, const std::array<float, 6>& l,
                                    const std::array<float, 9>& s, float x, float y, float z);
// dc/d(Theta, Phi, Chi, q1, q2, q3) of the Cartesian offset c = R v of an atom of a group.
Jacobian_3x6 Rigid_Body_Position_Jacobian(int group, int atom);

}  // namespace korvane
