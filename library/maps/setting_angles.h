#pragma once
// Diffractometer angles that bring a reflection into the diffracting position: the
// Eulerian four-circle in bisecting position (and its variants by geometry code), a
// four-circle with the detector lifted out of the horizontal plane, normal-beam
// geometry (sample about the vertical axis, detector in gamma and nu) and white beam
// (Laue); conversions between bisecting and normal-beam angles; d-spacing and Bragg
// angle. Status 0 means success; each operation documents its failure codes.
#include <array>
#include <optional>

#include "cell/cell_type.h"
#include "math/vec3_types.h"

namespace odx {

// Status 1: |z1| <= 1.0e-4; 2: lambda |z1| / 2 beyond 1 (all four angles 0).
void Angles_Bisecting_From_Z1(float lambda, const Vec3& z1, float& two_theta, float& omega, float& chi, float& phi,
                              int& status);
// Geometry codes 1 and 2 (high-chi cradle) compute chi and phi from z1, 3 and 4 keep
// chi at -90 and +90. Without lambda, UB and code, the current instrument and
// orientation give them with the two-theta and chi limits. Status 1: out of reach or
// two-theta outside its limits.
void Angles_Bisecting_From_HKL(const Vec3& h, float& two_theta, float& omega, float& chi, float& phi, int& status,
                               std::optional<float> lambda = std::nullopt, std::optional<Mat3> ub = std::nullopt,
                               std::optional<int> geometry = std::nullopt);
// Detector at elevation nu. Status 1, 2 as bisecting; -2 no gamma; -1 nu at +-90 with
// theta not 45.
void Angles_Lifted_Detector(float lambda, const Vec3& z1, float nu, float& chi, float& phi, float& gamma, float& omega,
                            int& status);
// z in the omega-axis frame. Status 1, 2 as bisecting; -1 z vertical; -2 out of reach.
void Angles_Normal_Beam_From_Z1(float lambda, const Vec3& z, float& gamma, float& omega, float& nu, int& status);
void Angles_Normal_Beam_Chi_Phi(float lambda, const Vec3& z1, float chi, float phi, float& gamma, float& omega,
                                float& nu, int& status);
// angles: gamma, omega, nu, theta. side +1 or -1 (0 becomes 1). Status 4: |z| < 1.0e-6;
// 1: out of reach; 2: no nu; 3: no gamma.
void Angles_Normal_Beam_From_HKL(float lambda, const Mat3& ub, const Vec3& h, int& side, std::array<float, 4>& angles,
                                 int& status, std::optional<Vec3> offsets = std::nullopt,
                                 std::optional<int> vertical_sign = std::nullopt);
// Wavelength and detector angles of a laboratory scattering vector in a white beam
// along +y. Writes status (1) only on failure.
void Laue_Wavelength_And_Angles(const Vec3& z, float& lambda, float& gamma, float& nu, int& status);
void Normal_Beam_From_Bisecting(float two_theta, float omega, float chi, float phi, float& gamma, float& omega_nb,
                                float& nu, int& status);
void Bisecting_From_Normal_Beam(float gamma, float omega_nb, float nu, float& two_theta, float& omega, float& chi,
                                float& phi);
// From the direct cell. Writes status only on failure (-1 degenerate cell, 1 no d,
// 2 out of reach).
void D_Spacing_And_Theta(float lambda, const Vec3& h, const Cell_Type& cell, float& d, float& theta, int& status);
// d = 1/|z|. Status 1: |z| <= 1.0e-4; 2: out of reach (d kept).
void D_Theta_From_Z(float lambda, const Vec3& z, float& d, float& theta, int& status);

}  // namespace odx
