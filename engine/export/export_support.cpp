/*
 * Conversions of moments and vectors to components along the crystal axes: the spherical forms
 * reshape the matrix for Spherical_Moment_To_Crystal, the Cartesian one multiplies it out
 * directly.
 */
#include "export/export_support.h"

#include "math/degree_trigonometry.h"
#include "report/moment_vectors.h"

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

odx::Vec3 Spherical_To_Crystal(const odx::Mat3& orth, const odx::Vec3& lengths, float m, float phi, float theta) {
    Column_Matrix r{};
    // The matrix is passed by columns: row 1, column 2 (0-based) goes to r[7].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i + 3 * j)] = orth[i][j];
    Vector3 out{};
    Spherical_Moment_To_Crystal(m, phi, theta, r, {lengths[0], lengths[1], lengths[2]}, out);
    return {out[0], out[1], out[2]};
}

odx::Vec3 Spherical_To_Crystal(const odx::Cell_Type& cell, float m, float phi, float theta) {
    return Spherical_To_Crystal(cell.Orth_Cr_cel, cell.lengths, m, phi, theta);
}

}  // namespace korvane::export_support
