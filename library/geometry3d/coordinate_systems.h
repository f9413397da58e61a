#pragma once
// Single points between Cartesian, cylindrical (rho, phi, z) and spherical
// (r, theta, phi) coordinates, and rotations about the Cartesian axes.
// Angles are in radians unless the mode text starts with "D" or "d".
#include <string_view>

#include "math/vec3_types.h"

namespace odx {

void Cartesian_From_Cylindrical(float rho, float phi, float z, Vec3& v, std::string_view mode = {});
void Cartesian_From_Cylindrical_dp(double rho, double phi, double z, Vec3d& v, std::string_view mode = {});
void Cylindrical_From_Cartesian(const Vec3& v, float& rho, float& phi, float& z, std::string_view mode = {});
void Cylindrical_From_Cartesian_dp(const Vec3d& v, double& rho, double& phi, double& z, std::string_view mode = {});
void Cartesian_From_Spherical(float r, float theta, float phi, Vec3& v, std::string_view mode = {});
void Cartesian_From_Spherical_dp(double r, double theta, double phi, Vec3d& v, std::string_view mode = {});
void Spherical_From_Cartesian(const Vec3& v, float& r, float& theta, float& phi, std::string_view mode = {});
void Spherical_From_Cartesian_dp(const Vec3d& v, double& r, double& theta, double& phi, std::string_view mode = {});

inline void Cartesian_From_Cylindrical(double rho, double phi, double z, Vec3d& v, std::string_view mode = {}) {
    Cartesian_From_Cylindrical_dp(rho, phi, z, v, mode);
}
inline void Cylindrical_From_Cartesian(const Vec3d& v, double& rho, double& phi, double& z, std::string_view mode = {}) {
    Cylindrical_From_Cartesian_dp(v, rho, phi, z, mode);
}
inline void Cartesian_From_Spherical(double r, double theta, double phi, Vec3d& v, std::string_view mode = {}) {
    Cartesian_From_Spherical_dp(r, theta, phi, v, mode);
}
inline void Spherical_From_Cartesian(const Vec3d& v, double& r, double& theta, double& phi, std::string_view mode = {}) {
    Spherical_From_Cartesian_dp(v, r, theta, phi, mode);
}

// Active right-handed rotations by an angle in degrees.
Vec3 Rotate_About_X(const Vec3& v, float angle);
Vec3 Rotate_About_Y(const Vec3& v, float angle);
Vec3 Rotate_About_Z(const Vec3& v, float angle);

}  // namespace odx
