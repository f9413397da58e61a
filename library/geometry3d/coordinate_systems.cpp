/*
 * Does the arithmetic of each conversion in a file-local template, which the exported float and
 * double functions share. Inside a template the work is in radians: degree input is converted
 * before the sines and cosines, degree output only at the end. Math3D_Epsilon from the 3-D module
 * decides when a point counts as lying on the polar axis. The rotations stand apart from this and
 * take their angle directly in degrees.
 */
#include "geometry3d/coordinate_systems.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

namespace {
constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr double pi = 3.141592653589793;

// Only the first character counts, and an empty text means radians without mode[0] being read.
bool degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }
// The single-precision conversions go through double, the double ones stay there.
float to_radians(float a) { return static_cast<float>(static_cast<double>(a) * to_rad); }
float to_degrees(float a) { return static_cast<float>(static_cast<double>(a) * to_deg); }
double to_radians(double a) { return a * to_rad; }
double to_degrees(double a) { return a * to_deg; }

template <class T>
void cartesian_from_cylindrical(T rho, T phi, T z, std::array<T, 3>& v, std::string_view mode) {
    if (degrees(mode)) phi = to_radians(phi);
    v = {rho * std::cos(phi), rho * std::sin(phi), z};
}

template <class T>
void cylindrical_from_cartesian(const std::array<T, 3>& v, T& rho, T& phi, T& z, std::string_view mode) {
    const T eps = static_cast<T>(Math3D_Epsilon);
    z = v[2];
    // Close to the axis atan2 would return an angle made of rounding noise, so phi is set to 0
    // when x and y are both within epsilon. rho is not rounded: with epsilon 1e-5, (1e-6, 0, 2)
    // gives phi = 0 and rho = 1e-6.
    phi = (std::fabs(v[1]) > eps || std::fabs(v[0]) > eps) ? std::atan2(v[1], v[0]) : T(0);
    rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (degrees(mode)) phi = to_degrees(phi);
}

template <class T>
void cartesian_from_spherical(T r, T theta, T phi, std::array<T, 3>& v, std::string_view mode) {
    if (degrees(mode)) {
        theta = to_radians(theta);
        phi = to_radians(phi);
    }
    v = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

template <class T>
void spherical_from_cartesian(const std::array<T, 3>& v, T& r, T& theta, T& phi, std::string_view mode) {
    r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r > T(0)) {
        T c = v[2] / r;
        // Rounding can push the quotient just past 1 in size, where acos returns NaN, so it is
        // clamped first.
        if (c > T(1)) c = T(1);
        if (c < T(-1)) c = T(-1);
        theta = std::acos(c);
        // The pole at theta = pi is tested in double in both precisions.
        const T eps = static_cast<T>(Math3D_Epsilon);
        if (std::fabs(theta) < eps || std::fabs(static_cast<double>(theta) - pi) < static_cast<double>(eps))
            phi = T(0);
        else
            phi = std::atan2(v[1], v[0]);
    } else {
        theta = T(0);
        phi = T(0);
    }
    // This has to come last, because the pole test above compares theta with pi in radians.
    if (degrees(mode)) {
        theta = to_degrees(theta);
        phi = to_degrees(phi);
    }
}
}  // namespace

void Cartesian_From_Cylindrical(float rho, float phi, float z, Vec3& v, std::string_view mode) {
    cartesian_from_cylindrical(rho, phi, z, v, mode);
}
void Cartesian_From_Cylindrical_dp(double rho, double phi, double z, Vec3d& v, std::string_view mode) {
    cartesian_from_cylindrical(rho, phi, z, v, mode);
}
void Cylindrical_From_Cartesian(const Vec3& v, float& rho, float& phi, float& z, std::string_view mode) {
    cylindrical_from_cartesian(v, rho, phi, z, mode);
}
void Cylindrical_From_Cartesian_dp(const Vec3d& v, double& rho, double& phi, double& z, std::string_view mode) {
    cylindrical_from_cartesian(v, rho, phi, z, mode);
}
void Cartesian_From_Spherical(float r, float theta, float phi, Vec3& v, std::string_view mode) {
    cartesian_from_spherical(r, theta, phi, v, mode);
}
void Cartesian_From_Spherical_dp(double r, double theta, double phi, Vec3d& v, std::string_view mode) {
    cartesian_from_spherical(r, theta, phi, v, mode);
}
void Spherical_From_Cartesian(const Vec3& v, float& r, float& theta, float& phi, std::string_view mode) {
    spherical_from_cartesian(v, r, theta, phi, mode);
}
void Spherical_From_Cartesian_dp(const Vec3d& v, double& r, double& theta, double& phi, std::string_view mode) {
    spherical_from_cartesian(v, r, theta, phi, mode);
}

// 90 degrees about X turns (0, 1, 0) into (0, 0, 1).
Vec3 Rotate_About_X(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
}

// The minus sign sits in the z row here, the reverse of the pattern about X, because the cyclic
// order is z to x: 90 degrees turns (0, 0, 1) into (1, 0, 0).
Vec3 Rotate_About_Y(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}

Vec3 Rotate_About_Z(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

}  // namespace odx
