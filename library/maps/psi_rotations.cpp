// Psi rotations and rotation scans.
#include "maps/psi_rotations.h"

#include <cmath>

#include "cell/cell_conversions.h"
#include "geometry/geometry_state.h"
#include "geometry/rotation_matrices.h"
#include "geometry3d/math3d.h"
#include "maps/diffractometer_frames.h"
#include "math/degree_trigonometry.h"
#include "math/vector_utilities.h"
#include "runtime/channels.h"
#include "runtime/format.h"

namespace odx {

namespace {

// Links azimuth psi to setting angles by comparing an orthonormal triad fixed in the crystal with
// one fixed in the laboratory. common_triads builds both for Psi_From_Angles and for its inverse,
// Angles_From_Psi. Angles_With_Direct_Vector chains the two: it sets the normal n, measures its
// azimuth, corrects that so that z1 reaches the diffracting position, and converts back to angles.
// Rotation_Scan_Settings works without triads, splitting a series of rotation matrices into angles
// and checking Geometry_Error_Flag after each one.
Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

Mat3 transpose(const Mat3& a) {
    Mat3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
    return t;
}

Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Omega(omega) X(chi) Phi(phi).
Mat3 sample_rotation(float omega, float chi, float phi) {
    Mat3 o{}, x{}, p{};
    // Omega and phi turn about the same axis when chi is 0, so Phi_Matrix serves for both.
    Phi_Matrix(omega, o);
    Chi_Matrix(chi, x);
    Phi_Matrix(phi, p);
    return mul(o, mul(x, p));
}

// Triads of (z1, reference) in the crystal and (z4, vertical) in the laboratory.
bool common_triads(const Vec3& h, const Vec3& z1, float omega, float chi, float phi, const Mat3& m, Mat3& t1,
                   Mat3& t2, int& status) {
    Vec3 z4{};
    Lab_Vector_From_Z1(z1, omega, chi, phi, z4);
    Vec3 r1{}, r2{};
    Reference_Vectors(h, m, r1, r2, status);
    if (status != 0) return false;
    Vec3 a = z1;
    Orthonormal_Triad(a, r1, t1, status);
    if (status != 0) return false;
    Orthonormal_Triad(z4, r2, t2, status);
    return status == 0;
}

}  // namespace

void Psi_From_Angles(const Vec3& h, const Vec3& z1, float omega, float chi, float phi, const Mat3& m, float& psi,
                     int& status) {
    Mat3 t1{}, t2{};
    if (!common_triads(h, z1, omega, chi, phi, m, t1, t2, status)) return;
    // The setting carries z1 onto z4, the first vector of each triad, so between the triads only a
    // turn about that first axis is left. Its cosine is p[1][1] and its sine -p[1][2].
    const Mat3 p = mul(transpose(t2), mul(sample_rotation(omega, chi, phi), t1));
    psi = Atan2_Deg_sp(-p[1][2], p[1][1]);
}

void Angles_From_Psi(const Vec3& h, const Vec3& z1, float psi, const Mat3& m, float& omega, float& chi, float& phi,
                     int& status) {
    Mat3 t1{}, t2{};
    // omega, chi and phi are inputs here before they become results. The diffracting setting
    // supplies z4, which a turn about the scattering vector leaves in place.
    if (!common_triads(h, z1, omega, chi, phi, m, t1, t2, status)) return;
    Mat3 ps{};
    Psi_Matrix(psi, ps);
    const Mat3 r = mul(t2, mul(ps, transpose(t1)));
    // r[2][2] is cos chi. Away from chi 0 and 180 the last column and last row hold omega and phi,
    // each multiplied by sin chi. Taking the positive root for sin chi lets it drop out of the
    // quotients.
    if (std::fabs(r[2][2]) < 1.0f) {
        omega = Atan2_Deg_sp(-r[1][2], r[0][2]);
        chi = Atan2_Deg_sp(std::sqrt(r[0][2] * r[0][2] + r[1][2] * r[1][2]), r[2][2]);
        phi = Atan2_Deg_sp(-r[2][1], -r[2][0]);
        return;
    }
    Vec3 w{};
    // With chi at 0 or 180, omega and phi turn about parallel axes and only their combination is
    // fixed. omega is therefore taken from the laboratory vector, which has to be computed before
    // the incoming angles are overwritten.
    Lab_Vector_From_Z1(z1, omega, chi, phi, w);
    omega = Atan2_Deg_sp(-w[1], w[0]) + 90.0f;
    const float s = r[2][2] < 0.0f ? -1.0f : 1.0f;
    chi = r[2][2] > 0.0f ? 0.0f : 180.0f;
    // phi takes what omega leaves over: at chi 0, a combined turn of 50 with omega 110 gives -60.
    phi = detail::wrap_angle((Atan2_Deg_sp(r[0][1], r[1][1]) - omega) * s);
}

void Angles_With_Direct_Vector(float lambda, const Vec3& z1, const Mat3& m, Vec3& u, float& psi, float& chi, float& phi,
                               float& alpha, float& omega, float& beta, int& status) {
    auto fail = [&](int code) {
        psi = chi = phi = alpha = omega = beta = 0.0f;
        status = code;
    };
    // The inverse transpose carries direct-lattice indices into the frame of z1 and keeps the
    // product h . u, so a zone relation in indices stays a right angle in space.
    Vec3 n = mul(Inverse_3x3_R(transpose(m)), u);
    Normalize_Vector(n, status);
    float b = n[0] * z1[0] + n[1] * z1[1] + n[2] * z1[2];
    if (b < 0.0f) {
        // n and u are reversed together so that they go on describing the same direction; the
        // caller's u changes.
        n = {-n[0], -n[1], -n[2]};
        u = {-u[0], -u[1], -u[2]};
        b = -b;
    }
    const float zlen = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1] + z1[2] * z1[2]);
    if (zlen <= 1.0e-4f) return fail(1);
    const float st = 0.5f * lambda * zlen;
    if (st > 1.0f) return fail(2);
    status = 0;
    const float theta = Asin_Deg_sp(st);
    if (b * lambda > 1.0f) return fail(-1);
    float a = Asin_Deg_sp(b * lambda);
    // Beyond theta 45 cos 2theta is negative, and the supplement makes cos a negative too. For
    // theta 50 and a = 20, a becomes 160 and the ratio below is -0.174 / -0.940 = 0.185, so be is
    // about 79.
    if (std::fabs(theta) > 45.0f) a = 180.0f - a;
    float be = 0.0f;
    // At b * lambda = 1 the angle a is 90 and cos a would be a zero divisor; be stays 0.
    if (b * lambda != 1.0f) {
        const float x = Cos_Deg_sp(2.0f * theta) / Cos_Deg_sp(a);
        if (std::fabs(x) > 1.0f) return fail(-2);
        be = Acos_Deg_sp(x);
    }
    float c = 0.0f, p = 0.0f;
    Chi_Phi_Of_Vector(n, c, p);
    float om = a;
    float psi0 = 0.0f;
    int st7 = 0;
    Psi_From_Angles(u, n, om, c, p, m, psi0, st7);
    if (st7 != 0) return fail(st7);
    Vec3 w{};
    Rotate_Chi_Phi(z1, c, p, w);
    const float e1 = Atan2_Deg_sp(w[2], w[1]);
    // Scattering vector as the difference of diffracted and incident beam, the latter along +y.
    // Its component along (cos a, -sin a, 0) is sin a / lambda, which equals b.
    const Vec3 v{Sin_Deg_sp(a) * Cos_Deg_sp(be) / lambda, (Cos_Deg_sp(a) * Cos_Deg_sp(be) - 1.0f) / lambda,
                 Sin_Deg_sp(be) / lambda};
    Vec3 q{};
    Unrotate_Omega(v, a, q);
    const float e2 = Atan2_Deg_sp(q[2], q[1]);
    // e1 is where z1 stands about the x axis after chi and phi, e2 where it has to stand to
    // diffract. Their difference corrects the azimuth.
    const float ps = detail::wrap_angle(psi0 - e1 + e2);
    int st9 = 0;
    // om, c and p go in as the setting of n and come back as the result, so the caller's angles
    // are written only after this succeeds.
    Angles_From_Psi(u, n, ps, m, om, c, p, st9);
    if (st9 != 0) return fail(st9);
    psi = ps;
    chi = c;
    phi = p;
    alpha = a;
    omega = om;
    beta = be;
}

void Rotation_Scan_Settings(const Vec3& p, float a, float start, float end, int n, const Matrix<float>& limits,
                            std::vector<float>& values, std::vector<float>& omegas, std::vector<float>& chis,
                            std::vector<float>& phis, std::vector<bool>& flags, Mat3* r0) {
    // A zero or negative n gives empty lists and no loop passes.
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    values.assign(count, 0.0f);
    omegas.assign(count, 0.0f);
    chis.assign(count, 0.0f);
    phis.assign(count, 0.0f);
    flags.assign(count, false);
    // A single point sits at the start angle.
    const float step = n > 1 ? (end - start) / static_cast<float>(n - 1) : 0.0f;
    const Vec3 w0{0.0f, Sin_Deg_sp(a), Cos_Deg_sp(a)};
    Mat3 rot0{};
    Rotation_Between_Vectors(p, w0, rot0);
    if (r0) *r0 = rot0;
    for (int i = 0; i < n; ++i) {
        // Both ends are included: 0 to 90 in 4 points gives 0, 30, 60, 90.
        const float angle = start + static_cast<float>(i) * step;
        const Mat3 mi = mul(Rotation_Matrix_About_Axis(w0, angle), rot0);
        float om = 0.0f, ch = 0.0f, ph = 0.0f;
        Get_OmegaChiPhi(mi, om, ch, ph, 'D');
        // A matrix that cannot be split leaves its entry at zero and unflagged, and the scan goes
        // on.
        if (Geometry_Error_Flag) {
            rt::write(rt::screen_unit, "(a)", Geometry_Error_Message);
            continue;
        }
        const auto k = static_cast<std::size_t>(i);
        const float set1[3] = {om, ch, ph};
        if (Within_Bounds(3, limits, set1)) {
            omegas[k] = om;
            chis[k] = ch;
            phis[k] = ph;
            values[k] = angle;
            flags[k] = true;
            continue;
        }
        // The same orientation reached the other way round: (20, -30, 40) equals (200, 30, 220)
        // before normalizing. It is tried only when the first set is outside the limits.
        const float set2[3] = {Normalize_Angle(om + 180.0f), Normalize_Angle(-ch), Normalize_Angle(ph + 180.0f)};
        if (Within_Bounds(3, limits, set2)) {
            omegas[k] = set2[0];
            chis[k] = set2[1];
            phis[k] = set2[2];
            values[k] = angle;
            flags[k] = true;
            continue;
        }
        // Out-of-limit angles are still reported, but values[k] stays 0. Since 0 can also be a
        // real scan angle, the flag has to be read.
        omegas[k] = om;
        chis[k] = ch;
        phis[k] = ph;
    }
}

}  // namespace odx
