#include "geometry3d/coordinate_systems.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

namespace {
constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr double pi = 3.141592653589793;

bool degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }
float rad_sp(float a) { return static_cast<float>(static_cast<double>(a) * to_rad); }
float deg_sp(float a) { return static_cast<float>(static_cast<double>(a) * to_deg); }
}  // namespace

void Cartesian_From_Cylindrical(float rho, float phi, float z, Vec3& v, std::string_view mode) {
    if (degrees(mode)) phi = rad_sp(phi);
    v = {rho * std::cos(phi), rho * std::sin(phi), z};
}

void Cartesian_From_Cylindrical_dp(double rho, double phi, double z, Vec3d& v, std::string_view mode) {
    if (degrees(mode)) phi *= to_rad;
    v = {rho * std::cos(phi), rho * std::sin(phi), z};
}

void Cylindrical_From_Cartesian(const Vec3& v, float& rho, float& phi, float& z, std::string_view mode) {
    z = v[2];
    phi = (std::fabs(v[1]) > Math3D_Epsilon || std::fabs(v[0]) > Math3D_Epsilon) ? std::atan2(v[1], v[0]) : 0.0f;
    rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (degrees(mode)) phi = deg_sp(phi);
}

void Cylindrical_From_Cartesian_dp(const Vec3d& v, double& rho, double& phi, double& z, std::string_view mode) {
    const double eps = Math3D_Epsilon;
    z = v[2];
    phi = (std::fabs(v[1]) > eps || std::fabs(v[0]) > eps) ? std::atan2(v[1], v[0]) : 0.0;
    rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (degrees(mode)) phi *= to_deg;
}

void Cartesian_From_Spherical(float r, float theta, float phi, Vec3& v, std::string_view mode) {
    if (degrees(mode)) {
        theta = rad_sp(theta);
        phi = rad_sp(phi);
    }
    v = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

void Cartesian_From_Spherical_dp(double r, double theta, double phi, Vec3d& v, std::string_view mode) {
    if (degrees(mode)) {
        theta *= to_rad;
        phi *= to_rad;
    }
    v = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}

void Spherical_From_Cartesian(const Vec3& v, float& r, float& theta, float& phi, std::string_view mode) {
    r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r > 0.0f) {
        float c = v[2] / r;
        if (c > 1.0f) c = 1.0f;
        if (c < -1.0f) c = -1.0f;
        theta = std::acos(c);
        const float eps = Math3D_Epsilon;
        if (std::fabs(theta) < eps || std::fabs(static_cast<double>(theta) - pi) < eps) phi = 0.0f;
        else phi = std::atan2(v[1], v[0]);
    } else {
        theta = 0.0f;
        phi = 0.0f;
    }
    if (degrees(mode)) {
        theta = deg_sp(theta);
        phi = deg_sp(phi);
    }
}

void Spherical_From_Cartesian_dp(const Vec3d& v, double& r, double& theta, double& phi, std::string_view mode) {
    r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (r > 0.0) {
        double c = v[2] / r;
        if (c > 1.0) c = 1.0;
        if (c < -1.0) c = -1.0;
        theta = std::acos(c);
        const double eps = Math3D_Epsilon;
        if (std::fabs(theta) < eps || std::fabs(theta - pi) < eps) phi = 0.0;
        else phi = std::atan2(v[1], v[0]);
    } else {
        theta = 0.0;
        phi = 0.0;
    }
    if (degrees(mode)) {
        theta *= to_deg;
        phi *= to_deg;
    }
}

Vec3 Rotate_About_X(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {v[0], c * v[1] - s * v[2], s * v[1] + c * v[2]};
}

Vec3 Rotate_About_Y(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}

Vec3 Rotate_About_Z(const Vec3& v, float angle) {
    const float c = Cos_Deg_sp(angle), s = Sin_Deg_sp(angle);
    return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}

}  // namespace odx
