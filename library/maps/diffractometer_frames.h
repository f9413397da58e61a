#pragma once
// Frames and rotations of a four-circle diffractometer. Laboratory frame: incident
// beam along +y, z vertical up, x = y x z. Sample circles omega (about z), chi
// (about y at omega = 0) and phi (about z at chi = 0); z1 = UB h in the phi-axis
// frame, z_L = Omega X Phi z1 in the laboratory. Angles in degrees, reciprocal
// lengths without 2 pi.
#include "cell/cell_type.h"
#include "geometry3d/vec3_types.h"

namespace odx {

// The angle brought into [-180, 180] by steps of 360; 180 and -180 stay.
float Normalize_Angle(float angle);

namespace detail {
// x - 360 trunc((x + 180 sign(x))/360): into [-180, 180], 180 going to -180 and
// -180 to 180.
float wrap_angle(float x);
}  // namespace detail

// Rows (c, s, 0), (-s, c, 0), (0, 0, 1).
void Phi_Matrix(float angle, Mat3& m);
// Rows (c, 0, s), (0, 1, 0), (-s, 0, c).
void Chi_Matrix(float angle, Mat3& m);
// Rows (1, 0, 0), (0, c, -s), (0, s, c).
void Psi_Matrix(float angle, Mat3& m);

// Busing-Levy B: rows (a*, b* cos gamma*, c* cos beta*), (0, b* sin gamma*,
// -c* sin beta* cos alpha), (0, 0, 1/c).
void B_Matrix_From_Cell(const Cell_Type& cell, Mat3& b);

// v / |v| with status 0; a zero vector is left with status -1.
void Normalize_Vector(Vec3& v, int& status);

// Busing-Levy triad: a normalised, c = a x b normalised, b = c x a normalised;
// T gets the columns a, b, c (untouched, status -1, for a zero or parallel pair).
void Orthonormal_Triad(Vec3& a, Vec3& b, Mat3& t, int& status);

// r1 = third column of m (second when v lies along z), r2 = (0, 0, 1); status -1
// and nothing written when |v1|+|v2|+|v3| < 1.0e-4.
void Reference_Vectors(const Vec3& v, const Mat3& m, Vec3& r1, Vec3& r2, int& status);

// Polar angles: v = |v| (cos chi cos phi, cos chi sin phi, sin chi).
void Chi_Phi_Of_Vector(const Vec3& v, float& chi, float& phi);

// w = X(chi) Phi(phi) v.
void Rotate_Chi_Phi(const Vec3& v, float chi, float phi, Vec3& w);
// z1 = Phi(phi)^T X(chi)^T v.
void Z1_From_Omega_Frame(const Vec3& v, float chi, float phi, Vec3& z1);
// w = Omega(omega) v.
void Rotate_Omega(const Vec3& v, float omega, Vec3& w);
// w = Omega(omega)^T v.
void Unrotate_Omega(const Vec3& v, float omega, Vec3& w);
// z_L = Omega X Phi z1.
void Lab_Vector_From_Z1(const Vec3& z1, float omega, float chi, float phi, Vec3& z_l);
// z1 = Phi^T X^T Omega^T z_L.
void Z1_From_Lab_Vector(const Vec3& z_l, float omega, float chi, float phi, Vec3& z1);
// (sin gamma cos nu, cos gamma cos nu - 1, sin nu) / lambda.
void Lab_Scattering_Vector(float lambda, float gamma, float nu, Vec3& z_l);
// Omega(omega)^T z_L(gamma, nu): the scattering vector in the omega-axis frame.
void Z_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, Vec3& z);
// Phi^T X^T Omega^T z_L(gamma, 0).
void Z1_From_Gamma_Omega_Chi_Phi(float lambda, float gamma, float omega, float chi, float phi, Vec3& z1);
// Phi^T X^T Omega^T z_L(gamma, nu); note chi and phi before gamma, omega, nu.
void Z1_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu, Vec3& z1);
// z1 of a reflection at detector angle two_theta (horizontal) with the sample at
// omega, chi, phi (omega need not be theta).
void Z1_From_Four_Angles(float lambda, float two_theta, float omega, float chi, float phi, Vec3& z1);

}  // namespace odx
