// Scattering vectors of measured reflections from diffractometer angles, in the sample's
// phi-axis frame; the incident beam runs along +y, z is vertical.
#include <cmath>

#include "geometry/rotation_matrices.h"
#include "halvorn/halvorn_core.h"
#include "maps/diffractometer_frames.h"

namespace halvorn {

namespace {

Mat3 transpose(const Mat3& m) {
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

// (Rz(omega) Ry(chi) Rz(phi))^T (k_f - k_i) / lambda.
Vec3 sample_frame(const Vec3& kf, float omega, float chi, float phi, float lambda) {
    const Mat3 r = mat_mul(mat_mul(odx::Rotation_Matrix_Z(omega, 'D'), odx::Rotation_Matrix_Y(chi, 'D')),
                           odx::Rotation_Matrix_Z(phi, 'D'));
    const Vec3 s{kf[0] / lambda, (kf[1] - 1.0f) / lambda, kf[2] / lambda};
    return mat_vec(transpose(r), s);
}

}  // namespace

void Angles_To_Scattering_Vectors(const std::optional<Mat3>& m) {
    auto& in = Visualiser_Input;
    const float lambda = in.Wavelength;
    for (auto& a : in.Angle_Sets) {
        Vec3 h{};
        switch (in.Geometry_Code) {
            case 0: {
                const Vec3 kf = mat_vec(odx::Rotation_Matrix_Z(2.0f * a[2], 'D'), {0.0f, 1.0f, 0.0f});
                h = sample_frame(kf, a[2], a[3], a[4], lambda);
                break;
            }
            case 1: odx::Z1_From_Gamma_Omega_Chi_Phi(lambda, a[0], a[2], a[3], a[4], h); break;
            case 2: {
                const float x = a[5], y = a[6], d = in.Detector_Distance;
                const float norm = std::sqrt(x * x + y * y + d * d);
                const Vec3 u{x / norm, d / norm, y / norm};
                const Vec3 kf = mat_vec(odx::Rotation_Matrix_Z(a[0], 'D'), u);
                h = sample_frame(kf, a[2], a[3], a[4], lambda);
                break;
            }
            case 3: odx::Z_From_Gamma_Omega_Nu(lambda, a[0], a[2], a[1], h); break;
            case 4: {
                // Normal beam, flat detector: the spot's direction in the detector frame,
                // lifted by nu and turned by gamma as the point-detector formula has it, so
                // that the centre of the detector gives the normal-beam point-detector vector.
                const float x = a[5], y = a[6], d = in.Detector_Distance;
                const float norm = std::sqrt(x * x + y * y + d * d);
                const Vec3 u{x / norm, d / norm, y / norm};
                const Vec3 kf = mat_vec(mat_mul(odx::Rotation_Matrix_Z(-a[0], 'D'), odx::Rotation_Matrix_X(a[1], 'D')), u);
                const Vec3 zl{kf[0] / lambda, (kf[1] - 1.0f) / lambda, kf[2] / lambda};
                odx::Z1_From_Lab_Vector(zl, a[2], 0.0f, 0.0f, h);
                break;
            }
            default: break;
        }
        a[7] = h[0];
        a[8] = h[1];
        a[9] = h[2];
    }
    const int n = static_cast<int>(in.Angle_Sets.size());
    Allocate_Points(n);
    const auto& box = in.Box_Limits;
    for (int i = 0; i < n; ++i) {
        const auto& a = in.Angle_Sets[static_cast<std::size_t>(i)];
        Vec3 p{a[7], a[8], a[9]};
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        Point_Inside[static_cast<std::size_t>(i)] = box[0] <= p[0] && p[0] <= box[3] && box[1] <= p[1] &&
                                                    p[1] <= box[4] && box[2] <= p[2] && p[2] <= box[5];
        if (m) p = mat_vec(*m, p);
        Point_Coords[static_cast<std::size_t>(i)] = {p[0], p[1], p[2], 100.0f, len > 0.0f ? 1.0f / len : Largest_Real};
    }
    Point_Count = n;
}

}  // namespace halvorn
