#pragma once
// Azimuthal (psi) rotations of a reflection about its scattering vector, settings
// constrained by a direct-lattice direction, and settings along a rotation of the
// crystal about a fixed laboratory direction. Busing-Levy triads throughout.
#include <vector>

#include "geometry3d/vec3_types.h"
#include "math/matrix.h"

namespace odx {

// Azimuth of the setting (omega, chi, phi) of z1 (indices h) about the scattering
// vector, relative to the reference of Reference_Vectors(h, m). Status of the triads;
// psi is not written on failure.
void Psi_From_Angles(const Vec3& h, const Vec3& z1, float omega, float chi, float phi, const Mat3& m, float& psi,
                     int& status);

// Setting for azimuth psi, from a diffracting setting passed in (chi in [0, 180]).
void Angles_From_Psi(const Vec3& h, const Vec3& z1, float psi, const Mat3& m, float& omega, float& chi, float& phi,
                     int& status);

// Setting of z1 constrained by the direct-lattice vector u (turned to make n . z1 >= 0):
// status 1 (|z1| <= 1.0e-4), 2 (beyond the sphere), -1, -2 (no such setting), with
// the six angles 0 on failure.
void Angles_With_Direct_Vector(float lambda, const Vec3& z1, const Mat3& m, Vec3& u, float& psi, float& chi, float& phi,
                               float& alpha, float& omega, float& beta, int& status);

// Settings along the rotation by start..end (n points) about w0 = (0, sin a, cos a)
// after p has been turned onto w0; limits 2 x 3 (rows minimum, maximum; columns
// omega, chi, phi). A point inside the limits (or whose equivalent is) is flagged.
void Rotation_Scan_Settings(const Vec3& p, float a, float start, float end, int n, const Matrix<float>& limits,
                            std::vector<float>& values, std::vector<float>& omegas, std::vector<float>& chis,
                            std::vector<float>& phis, std::vector<bool>& flags, Mat3* r0 = nullptr);

}  // namespace odx
