#pragma once
// Steps that the magnetic kernels share: metric, rotated reflection, perpendicular component.

#include <array>
#include <cmath>
#include <vector>

#include "geometry3d/vec3_types.h"
#include "structure_factors/magnetic_kernel.h"

namespace korvane {

// Propagation vector v (1-based) is equivalent to -v; true when not listed.
inline bool K_Vector_Equivalent(const std::vector<bool>& flags, int v) {
    return v >= 1 && v < static_cast<int>(flags.size()) ? static_cast<bool>(flags[v]) : true;
}

// Metric of the unit cell directions from alpha, beta, gamma in degrees.
inline Mat3f Unit_Direction_Metric(const odx::Vec3& angles) {
    constexpr float deg = 0.017453292f;
    const float ca = std::cos(angles[0] * deg), cb = std::cos(angles[1] * deg),
                cg = std::cos(angles[2] * deg);
    return Mat3f{{{1.0f, cg, cb}, {cg, 1.0f, ca}, {cb, ca, 1.0f}}};
}

// H rotated by the first n_op operators and its phase translations (first operator: H, 0).
inline void Rotate_Reflection(const std::vector<SF_Operator>& ops, int n_op, const odx::Vec3& H,
                              std::vector<odx::Vec3>& Qg, std::vector<float>& tau) {
    Qg.resize(n_op);
    tau.resize(n_op);
    for (int g = 0; g < n_op; ++g) {
        const SF_Operator& op = ops[g];
        for (int j = 0; j < 3; ++j) Qg[g][j] = H[0] * op.R[0][j] + H[1] * op.R[1][j] + H[2] * op.R[2][j];
        tau[g] = g == 0 ? 0.0f : H[0] * op.t[0] + H[1] * op.t[1] + H[2] * op.t[2];
    }
    if (n_op > 0) Qg[0] = H;
}

// Magnetic scattering constant, halved for the time-reversal centred groups; the
// amplitudes are formed with it in double precision.
constexpr double Magnetic_Scattering_Length = 0.26954200863838196;  // 10^-12 cm per Bohr magneton
inline double Magnetic_Scattering_Constant(int ajbt, int ic) {
    return ((ajbt == 10 || ajbt == 15) && ic == 2) ? Magnetic_Scattering_Length / 2.0 : Magnetic_Scattering_Length;
}

// |M|^2 and the projections of Re and Im on H that give the perpendicular component.
struct Perpendicular_Sums {
    float m2 = 0.0f, pre = 0.0f, pim = 0.0f;
};

inline Perpendicular_Sums Perpendicular_Terms(const Mat3f& G, const odx::Vec3& Re, const odx::Vec3& Im,
                                              const odx::Vec3& H, const odx::Vec3& a, int ic) {
    Perpendicular_Sums s;
    for (int u = 0; u < 3; ++u) {
        for (int v = 0; v < 3; ++v) s.m2 += G[u][v] * (Re[u] * Re[v] + (ic == 1 ? Im[u] * Im[v] : 0.0f));
        s.pre += Re[u] * H[u] / a[u];
        if (ic == 1) s.pim += Im[u] * H[u] / a[u];
    }
    return s;
}

// Gradient of the perpendicular intensity with respect to Re and Im; q2 = 4 s^2.
inline void Perpendicular_Gradient(const Mat3f& G, const odx::Vec3& Re, const odx::Vec3& Im,
                                   const Perpendicular_Sums& s, const odx::Vec3& H, const odx::Vec3& a,
                                   float q2, int ic, odx::Vec3& dRe, odx::Vec3& dIm) {
    for (int u = 0; u < 3; ++u) {
        float gr = 0.0f, gi = 0.0f;
        for (int v = 0; v < 3; ++v) {
            gr += G[u][v] * Re[v];
            gi += G[u][v] * Im[v];
        }
        dRe[u] = 2.0f * (gr - s.pre * H[u] / (q2 * a[u]));
        dIm[u] = ic == 1 ? 2.0f * (gi - s.pim * H[u] / (q2 * a[u])) : 0.0f;
    }
}

}  // namespace korvane
