// Diffractometer frames, rotation matrices and vector transforms.
#include "maps/diffractometer_frames.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"

namespace odx {

namespace {

// Omega(a) v and Phi(a) v (about z).
Vec3 rot_z(const Vec3& v, float a) {
    // With these signs a positive angle turns a vector from +y towards +x: at 90 degrees (1, 0, 0)
    // becomes (0, -1, 0).
    const float c = Cos_Deg_sp(a);
    const float s = Sin_Deg_sp(a);
    return {c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]};
}
// The inverse of rot_z, since the transpose of a rotation undoes it; only the signs of the two
// sine terms change.
Vec3 rot_z_t(const Vec3& v, float a) {
    const float c = Cos_Deg_sp(a);
    const float s = Sin_Deg_sp(a);
    return {c * v[0] - s * v[1], s * v[0] + c * v[1], v[2]};
}
// X(a) v and X(a)^T v (about y).
Vec3 rot_y(const Vec3& v, float a) {
    // At 90 degrees (1, 0, 0) becomes (0, 0, -1); y is the axis and passes through unchanged.
    const float c = Cos_Deg_sp(a);
    const float s = Sin_Deg_sp(a);
    return {c * v[0] + s * v[2], v[1], -s * v[0] + c * v[2]};
}
Vec3 rot_y_t(const Vec3& v, float a) {
    const float c = Cos_Deg_sp(a);
    const float s = Sin_Deg_sp(a);
    return {c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]};
}

}  // namespace

float detail::wrap_angle(float x) {
    // The half turn is added with the sign of x because trunc cuts towards zero, which keeps both
    // signs symmetric. For 190, trunc(370/360) is 1 and the result is -170; for -190 it is 170.
    const float s = x >= 0.0f ? 1.0f : -1.0f;
    return x - 360.0f * std::trunc((x + 180.0f * s) / 360.0f);
}

float Normalize_Angle(float angle) {
    // Strict comparisons leave both limits alone, unlike detail::wrap_angle: 540 goes down once to
    // 180 and stops there.
    float x = angle;
    while (x > 180.0f) x -= 360.0f;
    while (x < -180.0f) x += 360.0f;
    return x;
}

void Phi_Matrix(float angle, Mat3& m) {
    const float c = Cos_Deg_sp(angle);
    const float s = Sin_Deg_sp(angle);
    m = {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

void Chi_Matrix(float angle, Mat3& m) {
    const float c = Cos_Deg_sp(angle);
    const float s = Sin_Deg_sp(angle);
    m = {{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

void Psi_Matrix(float angle, Mat3& m) {
    const float c = Cos_Deg_sp(angle);
    const float s = Sin_Deg_sp(angle);
    m = {{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

void B_Matrix_From_Cell(const Cell_Type& cell, Mat3& b) {
    const Vec3& r = cell.rlengths;
    // The last column mixes the direct angle alpha and the direct length c with reciprocal values,
    // so both sets in the cell must belong together. For a right-angled cell the matrix reduces to
    // the diagonal a*, b*, 1/c, apart from rounding.
    b = {{{r[0], r[1] * Cos_Deg_sp(cell.rangles[2]), r[2] * Cos_Deg_sp(cell.rangles[1])},
          {0.0f, r[1] * Sin_Deg_sp(cell.rangles[2]), -r[2] * Sin_Deg_sp(cell.rangles[1]) * Cos_Deg_sp(cell.angles[0])},
          {0.0f, 0.0f, 1.0f / cell.lengths[2]}}};
}

void Normalize_Vector(Vec3& v, int& status) {
    const float q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // Written as a negated test so that a NaN in v also ends here instead of being divided
    // through.
    if (!(q > 0.0f)) {
        status = -1;
        return;
    }
    const float len = std::sqrt(q);
    v = {v[0] / len, v[1] / len, v[2] / len};
    status = 0;
}

void Orthonormal_Triad(Vec3& a, Vec3& b, Mat3& t, int& status) {
    Normalize_Vector(a, status);
    Vec3 c = Vector_Product(a, b);
    Normalize_Vector(c, status);
    b = Vector_Product(c, a);
    Normalize_Vector(b, status);
    // Each call overwrites status, yet testing the last one is enough: a zero a, or a parallel
    // pair, makes c zero, and the product c x a is then zero too. On that path a and b have
    // already been changed, while t has not.
    if (status != 0) return;
    for (int r = 0; r < 3; ++r) t[r] = {a[r], b[r], c[r]};
}

void Reference_Vectors(const Vec3& v, const Mat3& m, Vec3& r1, Vec3& r2, int& status) {
    if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) < 1.0e-4f) {
        status = -1;
        return;
    }
    status = 0;
    // The product with z is (v[1], -v[0], 0), so the sum below measures how far v leaves the z
    // axis. For v = (0, 0, 3) it is 0 and the second column is taken.
    const Vec3 w = Vector_Product(v, Vec3{0.0f, 0.0f, 1.0f});
    const int col = std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]) > 1.0e-4f ? 2 : 1;
    r1 = {m[0][col], m[1][col], m[2][col]};
    r2 = {0.0f, 0.0f, 1.0f};
}

void Chi_Phi_Of_Vector(const Vec3& v, float& chi, float& phi) {
    // Along z the azimuth is undefined and phi is fixed at 0. A zero vector also comes here and
    // gets chi = 90.
    if (v[0] == 0.0f && v[1] == 0.0f) {
        phi = 0.0f;
        chi = v[2] >= 0.0f ? 90.0f : -90.0f;
        return;
    }
    phi = Atan2_Deg_sp(v[1], v[0]);
    chi = Atan2_Deg_sp(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
}

void Rotate_Chi_Phi(const Vec3& v, float chi, float phi, Vec3& w) { w = rot_y(rot_z(v, phi), chi); }

void Z1_From_Omega_Frame(const Vec3& v, float chi, float phi, Vec3& z1) { z1 = rot_z_t(rot_y_t(v, chi), phi); }

void Rotate_Omega(const Vec3& v, float omega, Vec3& w) { w = rot_z(v, omega); }

void Unrotate_Omega(const Vec3& v, float omega, Vec3& w) { w = rot_z_t(v, omega); }

// The innermost rotation acts first: phi, then chi, then omega. Z1_From_Lab_Vector must undo them
// in the opposite order.
void Lab_Vector_From_Z1(const Vec3& z1, float omega, float chi, float phi, Vec3& z_l) {
    z_l = rot_z(rot_y(rot_z(z1, phi), chi), omega);
}

void Z1_From_Lab_Vector(const Vec3& z_l, float omega, float chi, float phi, Vec3& z1) {
    z1 = rot_z_t(rot_y_t(rot_z_t(z_l, omega), chi), phi);
}

void Lab_Scattering_Vector(float lambda, float gamma, float nu, Vec3& z_l) {
    const float cn = Cos_Deg_sp(nu);
    // This is the unit vector of the diffracted beam minus the incident one (0, 1, 0), over
    // lambda, so lambda must not be zero. At gamma = nu = 0 the result is zero; gamma = 90, nu =
    // 0, lambda = 1 gives (1, -1, 0).
    z_l = {Sin_Deg_sp(gamma) * cn / lambda, (Cos_Deg_sp(gamma) * cn - 1.0f) / lambda, Sin_Deg_sp(nu) / lambda};
}

void Z_From_Gamma_Omega_Nu(float lambda, float gamma, float omega, float nu, Vec3& z) {
    Vec3 z_l{};
    Lab_Scattering_Vector(lambda, gamma, nu, z_l);
    z = rot_z_t(z_l, omega);
}

void Z1_From_Gamma_Omega_Chi_Phi(float lambda, float gamma, float omega, float chi, float phi, Vec3& z1) {
    Vec3 z_l{};
    Lab_Scattering_Vector(lambda, gamma, 0.0f, z_l);
    Z1_From_Lab_Vector(z_l, omega, chi, phi, z1);
}

void Z1_From_Detector_Angles(float lambda, float chi, float phi, float gamma, float omega, float nu, Vec3& z1) {
    Vec3 z_l{};
    Lab_Scattering_Vector(lambda, gamma, nu, z_l);
    Z1_From_Lab_Vector(z_l, omega, chi, phi, z1);
}

void Z1_From_Four_Angles(float lambda, float two_theta, float omega, float chi, float phi, Vec3& z1) {
    const float theta = 0.5f * two_theta;
    // The offset from the bisecting position: at omega = theta it is zero, and z1 points along the
    // polar angles chi and phi with length 2 sin(theta)/lambda. The closed form below equals
    // Z1_From_Gamma_Omega_Chi_Phi with gamma = two_theta, up to rounding.
    const float e = omega - theta;
    const float q = 2.0f * Sin_Deg_sp(theta) / lambda;
    const float cp = Cos_Deg_sp(phi);
    const float sp = Sin_Deg_sp(phi);
    const float cc = Cos_Deg_sp(chi);
    const float ce = Cos_Deg_sp(e);
    const float se = Sin_Deg_sp(e);
    z1 = {q * (cp * cc * ce - sp * se), q * (sp * cc * ce + cp * se), q * Sin_Deg_sp(chi) * ce};
}

}  // namespace odx
