#include "export/export_support.h"

#include "math/degree_trigonometry.h"

namespace korvane::export_support {

odx::Vec3 Cartesian_To_Crystal(const odx::Cell_Type& cell, const odx::Vec3& v) {
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (int j = 0; j < 3; ++j) s += cell.Orth_Cr_cel[i][j] * v[j];
        r[i] = cell.lengths[i] * s;
    }
    return r;
}

odx::Vec3 Spherical_Moment_To_Crystal(float m, float phi, float theta, const odx::Mat3& orth,
                                      const odx::Vec3& lengths) {
    const float st = odx::Sin_Deg_sp(theta);
    const odx::Vec3 v{m * st * odx::Cos_Deg_sp(phi), m * st * odx::Sin_Deg_sp(phi), m * odx::Cos_Deg_sp(theta)};
    odx::Vec3 r{};
    for (int i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (int j = 0; j < 3; ++j) s += orth[i][j] * v[j];
        r[i] = lengths[i] * s;
    }
    return r;
}

odx::Vec3 Spherical_To_Crystal(const odx::Cell_Type& cell, float m, float phi, float theta) {
    return Spherical_Moment_To_Crystal(m, phi, theta, cell.Orth_Cr_cel, cell.lengths);
}

}  // namespace korvane::export_support
