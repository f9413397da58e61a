// Setting angles of reflections.
#include "maps/setting_angles.h"

#include <cmath>

#include "maps/diffractometer_frames.h"
#include "math/degree_trigonometry.h"
#include "numors/current_instrument.h"

namespace odx {

namespace {

// Computes setting angles from scattering vectors or indices for bisecting, lifted-detector,
// normal-beam and Laue geometries, converts between bisecting and normal-beam angles, and derives
// spacings. The recurring step is s = lambda * q / 2 = sin theta, with q the vector length; a
// magnitude above 1 means the reflection cannot be reached. Problems are reported through status,
// but the codes differ between functions, and so does whether the angles are cleared, so each
// caller must follow the function it uses. Only Angles_Bisecting_From_HKL reads shared state,
// taking Current_Orient and Current_Instrm unless wavelength, matrix and geometry are all given.
float norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3 times(const Mat3& m, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Polar angles of z1 for the bisecting position.
void bisecting_chi_phi(const Vec3& z1, float& chi, float& phi) {
    // On the z axis the azimuth is undefined, so phi is set to 0 and chi to 90 or -90. A zero
    // vector also gets 0 and 90, and callers test its length themselves.
    if (z1[0] != 0.0f || z1[1] != 0.0f) {
        phi = Atan2_Deg_sp(z1[1], z1[0]);
        chi = Atan2_Deg_sp(z1[2], std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]));
    } else {
        phi = 0.0f;
        chi = z1[2] < 0.0f ? -90.0f : 90.0f;
    }
}

// Zero counts as positive, so a factor taken from here cannot cancel a term.
float sign_of(float x) { return x < 0.0f ? -1.0f : 1.0f; }

}  // namespace

void Angles_Bisecting_From_Z1(float lambda, const Vec3& z1, float& two_theta, float& omega, float& chi, float& phi,
                              int& status) {
    status = 0;
    float c = 0.0f, p = 0.0f;
    bisecting_chi_phi(z1, c, p);
    const float q = norm(z1);
    const float s = lambda * q * 0.5f;
    // Status 1 is a vector too short to have a direction, 2 one beyond the reach of the
    // wavelength. For lambda 1.5 and q 0.5, s is 0.375 and theta about 22.
    if (q <= 1.0e-4f || std::fabs(s) > 1.0f) {
        status = q <= 1.0e-4f ? 1 : 2;
        two_theta = omega = chi = phi = 0.0f;
        return;
    }
    const float theta = Asin_Deg_sp(s);
    omega = theta;
    two_theta = 2.0f * theta;
    chi = c;
    phi = p;
}

void Angles_Bisecting_From_HKL(const Vec3& h, float& two_theta, float& omega, float& chi, float& phi, int& status,
                               std::optional<float> lambda, std::optional<Mat3> ub, std::optional<int> geometry) {
    float wave = 0.0f, tt_min = 0.0f, tt_max = 180.0f, chi_max = 170.0f;
    Mat3 m{};
    int code = 0;
    // The three go together: a wavelength or matrix passed without the others is ignored in favour
    // of the current ones. Only geometry is honoured by itself.
    if (lambda && ub && geometry) {
        wave = *lambda;
        m = *ub;
        code = *geometry;
        chi_max = code == 2 ? 200.0f : 170.0f;
    } else {
        wave = Current_Orient.orient_wave;
        m = Current_Orient.orient_ub;
        tt_min = Current_Instrm.ang_limits[0][0];
        tt_max = Current_Instrm.ang_limits[0][1];
        chi_max = Current_Instrm.ang_limits[2][1];
        code = geometry ? *geometry : Current_Instrm.igeom;
    }
    const Vec3 z1 = times(m, h);
    const float s = wave * norm(z1) * 0.5f;
    if (std::fabs(s) > 1.0f) {
        status = 1;
        return;
    }
    status = 0;
    const float theta = Asin_Deg_sp(s);
    omega = theta;
    two_theta = 2.0f * theta;
    // When the limits refuse the reflection, omega and two_theta already hold the computed values,
    // while chi and phi are untouched.
    if (two_theta < tt_min || two_theta > tt_max) {
        status = 1;
        return;
    }
    const float r = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
    if (code == 1 || code == 2) {
        float p = Atan2_Deg_sp(z1[1], z1[0]);
        float c = Atan2_Deg_sp(z1[2], r);
        if (code == 2) {
            // Turning phi by 180 and taking the supplement of chi describes the same direction
            // from the high-chi side: (chi 30, phi 40) becomes (150, 220).
            p += 180.0f;
            c = 180.0f - c;
        }
        if (p > 180.0f) p -= 360.0f;
        if (p < -180.0f) p += 360.0f;
        // An elevation of -15 in the high-chi geometry gives 195, which is wrapped here to -165.
        // With chi_max 200 the step below restores 195, because -165 is under -160.
        if (c > 180.0f) c -= 360.0f;
        if (c < -180.0f) c += 360.0f;
        // A high-chi cradle reaches these above 180; chi at exactly chi_max - 360 stays.
        if (chi_max > 180.0f && c >= -180.0f && c < chi_max - 360.0f) c += 360.0f;
        phi = p;
        chi = c;
    } else if (code == 3) {
        // chi -90 turns z1 to (-z3, r, 0) after phi, at azimuth 90 + atan2(z3, r); omega
        // brings that to -theta. Subtracting atan2(z3, r) would miss the diffracting
        // position by twice that angle whenever z1 leaves the equatorial plane.
        chi = -90.0f;
        phi = -Atan2_Deg_sp(z1[0], z1[1]);
        omega = 90.0f + theta + Atan2_Deg_sp(z1[2], r);
    } else if (code == 4) {
        // chi 90 turns z1 to (z3, -r, 0) after phi, at azimuth atan2(-r, z3). Adding theta to that
        // azimuth makes omega bring the vector to -theta.
        chi = 90.0f;
        phi = Atan2_Deg_sp(z1[0], -z1[1]);
        omega = theta + Atan2_Deg_sp(-r, z1[2]);
    }
}

void Angles_Lifted_Detector(float lambda, const Vec3& z1, float nu, float& chi, float& phi, float& gamma, float& omega,
                            int& status) {
    float chi_b = 0.0f;
    bisecting_chi_phi(z1, chi_b, phi);
    status = 0;
    const float q = norm(z1);
    const float s = lambda * q * 0.5f;
    // phi has been written before any test, so a failure has to clear all four angles.
    auto zero = [&](int code) {
        status = code;
        chi = phi = gamma = omega = 0.0f;
    };
    if (q <= 1.0e-4f) return zero(1);
    if (std::fabs(s) > 1.0f) return zero(2);
    const float theta = Asin_Deg_sp(s);
    const float cn = Cos_Deg_sp(nu);
    if (std::fabs(cn) > 1.0e-4f) {
        // The detector obeys cos gamma * cos nu = cos 2theta. With 2theta 60 and nu 30 the ratio
        // is 0.577 and gamma 54.7. Lifting to nu 70 gives 1.46: the detector is above the whole
        // cone, status -2.
        const float x = Cos_Deg_sp(2.0f * theta) / cn;
        if (std::fabs(x) > 1.0f) return zero(-2);
        gamma = Acos_Deg_sp(x);
        Vec3 v{};
        Lab_Scattering_Vector(lambda, gamma, nu, v);
        omega = Atan2_Deg_sp(-v[1], v[0]);
        // The lifted detector calls for a scattering vector tilted out of the plane by asin(sin nu
        // / (2 sin theta)), 30 in the case of 2theta 60 and nu 30, and chi gives up that much.
        chi = detail::wrap_angle(chi_b - Asin_Deg_sp(Sin_Deg_sp(nu) / (2.0f * Sin_Deg_sp(theta))));
    } else if (theta > 44.99f && theta < 45.01f) {
        // With nu at 90 or -90 only 2theta = 90 can be recorded and gamma is undetermined, so 90
        // is used. The tilt is then asin(1 / (2 sin 45)) = 45, the step taken from chi.
        gamma = 90.0f;
        omega = 90.0f;
        chi = detail::wrap_angle(chi_b - 45.0f * (nu >= 0.0f ? 1.0f : -1.0f));
    } else {
        zero(-1);
    }
}

void Angles_Normal_Beam_From_Z1(float lambda, const Vec3& z, float& gamma, float& omega, float& nu, int& status) {
    // Cleared first, so each early return below leaves zeros.
    gamma = omega = nu = 0.0f;
    const float q = norm(z);
    const float s = lambda * q * 0.5f;
    if (q <= 1.0e-4f) {
        status = 1;
        return;
    }
    if (std::fabs(s) > 1.0f) {
        status = 2;
        return;
    }
    status = 0;
    const float r = std::sqrt(z[0] * z[0] + z[1] * z[1]);
    // A vector along the omega axis does not move with omega, so no turn brings it to diffraction.
    if (r <= 1.0e-10f) {
        status = -1;
        return;
    }
    const float theta = Asin_Deg_sp(s);
    const float st = Sin_Deg_sp(theta);
    // Diffraction needs a y component of -2 sin^2(theta) / lambda; x is that depth relative to the
    // in-plane length r, which omega cannot change.
    const float x = 2.0f * st * st / (r * lambda);
    if (x > 1.0f) {
        status = -2;
        return;
    }
    // For lambda 1 and z = (0.5, 0, 0), x is 0.25 and this root is -194.5. It gives w1 = -0.48, so
    // the second root, -345.5, is taken. That is the same turn as 14.5, which equals theta as
    // expected for an equatorial vector.
    float w = -Asin_Deg_sp(x) - Atan2_Deg_sp(z[1], -z[0]);
    const float c = Cos_Deg_sp(w), sn = Sin_Deg_sp(w);
    const float w1 = c * z[0] + sn * z[1];
    const float w2 = -sn * z[0] + c * z[1];
    // The other root of the Ewald condition brings the vector to positive x.
    if (w1 <= 0.0f) w -= 2.0f * Atan2_Deg_sp(-w1, -w2);
    omega = detail::wrap_angle(w);
    // Turning omega leaves z[2] alone, so nu follows from it directly, and gamma then from cos
    // gamma * cos nu = cos 2theta.
    nu = Asin_Deg_sp(lambda * z[2]);
    gamma = Acos_Deg_sp(Cos_Deg_sp(2.0f * theta) / Cos_Deg_sp(nu));
}

void Angles_Normal_Beam_Chi_Phi(float lambda, const Vec3& z1, float chi, float phi, float& gamma, float& omega,
                                float& nu, int& status) {
    Vec3 z{};
    // With chi and phi fixed and applied first, only omega and the detector angles remain to be
    // found.
    Rotate_Chi_Phi(z1, chi, phi, z);
    Angles_Normal_Beam_From_Z1(lambda, z, gamma, omega, nu, status);
}

void Angles_Normal_Beam_From_HKL(float lambda, const Mat3& ub, const Vec3& h, int& side, std::array<float, 4>& angles,
                                 int& status, std::optional<Vec3> offsets, std::optional<int> vertical_sign) {
    angles = {0.0f, 0.0f, 0.0f, 0.0f};
    const float f = vertical_sign ? static_cast<float>(*vertical_sign) : 1.0f;
    // A side of 0 means +1, and the caller's variable is changed to match.
    if (side == 0) side = 1;
    const float s = static_cast<float>(side);
    const Vec3 z = times(ub, h);
    const float v = z[0] * z[0] + z[1] * z[1];
    const float q = norm(z);
    if (q < 1.0e-6f) {
        status = 4;
        return;
    }
    if (std::fabs(lambda * q * 0.5f) > 1.0f) {
        status = 1;
        return;
    }
    status = 0;
    const float sin_nu = z[2] * f * lambda;
    if (std::fabs(sin_nu) > 1.0f || v < 1.0e-5f) {
        status = 2;
        return;
    }
    const float cos_nu = std::sqrt(1.0f - sin_nu * sin_nu);
    // Cosine rule between the incident beam and the projected diffracted beam. For lambda 1 and z
    // = (0.5, 0, 0) it gives (1 - 0.25 + 1) / 2 = 0.875, so gamma is 29.0, twice the Bragg angle
    // of 14.5.
    const float cos_gamma = (1.0f - lambda * lambda * v + cos_nu * cos_nu) / (2.0f * cos_nu);
    if (std::fabs(cos_gamma) > 1.0f) {
        status = 3;
        return;
    }
    const float k = s * s * cos_nu * std::sqrt(1.0f - cos_gamma * cos_gamma);
    const float g = 1.0f - cos_nu * cos_gamma;
    const float omega = Atan2_Deg_sp(s * (z[1] * k + z[0] * g), z[0] * k - z[1] * g);
    angles[0] = s * Acos_Deg_sp(cos_gamma);
    angles[1] = omega;
    angles[2] = Asin_Deg_sp(sin_nu);
    // The fourth entry is theta carrying the sign of side. Offsets apply only to the first three
    // entries: gamma, omega and nu.
    angles[3] = s * Asin_Deg_sp(lambda * q * 0.5f);
    if (offsets)
        for (int i = 0; i < 3; ++i) angles[static_cast<std::size_t>(i)] += (*offsets)[static_cast<std::size_t>(i)];
}

void Laue_Wavelength_And_Angles(const Vec3& z, float& lambda, float& gamma, float& nu, int& status) {
    const float q2 = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
    // q2 = 0 would give an infinite wavelength; a non-positive one has no Laue reflection
    if (-2.0f * z[1] <= 0.0f || q2 <= 0.0f) {
        lambda = gamma = nu = 0.0f;
        status = 1;
        return;
    }
    // The wavelength that puts a fixed vector on the Ewald sphere, with the beam along +y. For z =
    // (0.3, -0.1, 0), q2 is 0.1 and lambda is 2.
    lambda = -2.0f * z[1] / q2;
    const float b = lambda * z[2];
    if (std::fabs(b) > 1.0f) {
        status = 1;
        gamma = nu = 0.0f;
        return;
    }
    // A beam diffracted straight up or down has no horizontal direction, so gamma is set to 0 and
    // the division by c is avoided.
    if (std::fabs(b) == 1.0f) {
        nu = 90.0f;
        gamma = 0.0f;
        return;
    }
    nu = Asin_Deg_sp(b);
    const float c = std::sqrt(1.0f - b * b);
    const float g = lambda * z[0] / c;
    if (std::fabs(g) > 1.0f) {
        status = 1;
        gamma = nu = 0.0f;
        return;
    }
    // The arguments are sine and cosine of gamma, so angles beyond 90 come out in the right
    // quadrant. With z = (0.3, -0.1, 0) they are 0.6 and 0.8, giving 36.9.
    gamma = Atan2_Deg_sp(g, (1.0f + lambda * z[1]) / c);
}

void Normal_Beam_From_Bisecting(float two_theta, float /*omega*/, float chi, float phi, float& gamma, float& omega_nb,
                                float& nu, int& status) {
    status = 0;
    const float s = Sin_Deg_sp(two_theta * 0.5f);
    // The vertical part of the scattering vector in units of 1/lambda: 2theta 60 and chi 30 give 2
    // * 0.5 * 0.5 = 0.5, so nu is 30.
    const float sin_nu = 2.0f * s * Sin_Deg_sp(chi);
    if (std::fabs(sin_nu) > 1.0f) {
        status = 1;
        return;
    }
    // s changes sign with two_theta, so the sign of nu is taken from chi and not from the arcsine.
    nu = std::fabs(Asin_Deg_sp(sin_nu)) * sign_of(chi);
    const float x = Cos_Deg_sp(two_theta) / Cos_Deg_sp(nu);
    if (std::fabs(x) > 1.0f) {
        status = 2;
        return;
    }
    gamma = Acos_Deg_sp(x);
    if (two_theta < 0.0f) gamma = -gamma;
    // The root is the horizontal part of the scattering vector. With chi 0, t reduces to sin
    // theta, and for 2theta 60 omega_nb becomes phi - (60 - 90) = phi + 30, a turn by theta.
    const float t = 2.0f * s * s / std::sqrt(4.0f * s * s - sin_nu * sin_nu);
    if (std::fabs(t) > 1.0f) {
        status = 3;
        return;
    }
    omega_nb = phi - (Acos_Deg_sp(t) - 90.0f) * sign_of(two_theta);
}

void Bisecting_From_Normal_Beam(float gamma, float omega_nb, float nu, float& two_theta, float& omega, float& chi,
                                float& phi) {
    // Undoes Normal_Beam_From_Bisecting, but without a status. Gamma 54.7 and nu 30 give 0.577 *
    // 0.866 = 0.5, hence 2theta 60 and chi 30.
    two_theta = Acos_Deg_sp(Cos_Deg_sp(gamma) * Cos_Deg_sp(nu));
    if (gamma < 0.0f) two_theta = -two_theta;
    omega = two_theta * 0.5f;
    const float s = Sin_Deg_sp(omega);
    const float sin_nu = Sin_Deg_sp(nu);
    chi = std::fabs(Asin_Deg_sp(sin_nu / (2.0f * s))) * sign_of(nu);
    const float t = 2.0f * s * s / std::sqrt(4.0f * s * s - sin_nu * sin_nu);
    // The same term as in the forward conversion with its sign reversed; changing one formula
    // means changing the other.
    phi = (Acos_Deg_sp(t) - 90.0f) * sign_of(gamma) + omega_nb;
}

void D_Spacing_And_Theta(float lambda, const Vec3& h, const Cell_Type& cell, float& d, float& theta, int& status) {
    const Vec3 x = {h[0] / cell.lengths[0], h[1] / cell.lengths[1], h[2] / cell.lengths[2]};
    const float ca = Cos_Deg_sp(cell.angles[0]), cb = Cos_Deg_sp(cell.angles[1]), cg = Cos_Deg_sp(cell.angles[2]);
    // Squared volume of a cell with unit edges: 1 for right angles, 0 when the three axes lie in
    // one plane.
    const float den = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    if (den == 0.0f) {  // a flat cell would divide by zero and give an infinite d
        status = -1;
        d = theta = 0.0f;
        return;
    }
    // q is 1/d^2 for a general cell. With right angles the cross terms vanish: edges 4, 5, 6 and h
    // = (2,0,0) give 0.5^2 = 0.25, so d is 2.
    const float q = (x[0] * x[0] * (1.0f - ca * ca) + x[1] * x[1] * (1.0f - cb * cb) + x[2] * x[2] * (1.0f - cg * cg) +
                     2.0f * x[0] * x[1] * (ca * cb - cg) + 2.0f * x[0] * x[2] * (ca * cg - cb) +
                     2.0f * x[1] * x[2] * (cb * cg - ca)) /
                    den;
    if (q > 0.0f) {
        d = 1.0f / std::sqrt(q);
        const float s = lambda / (2.0f * d);
        if (std::fabs(s) > 1.0f) {
            // The spacing remains valid when the wavelength is too long; only theta is cleared.
            status = 2;
            theta = 0.0f;
        } else {
            theta = Asin_Deg_sp(s);
        }
    } else {
        // Reached for h = (0,0,0), among others; d then returns q itself instead of a spacing.
        d = q;
        status = 1;
        theta = 0.0f;
    }
}

void D_Theta_From_Z(float lambda, const Vec3& z, float& d, float& theta, int& status) {
    const float q = norm(z);
    if (q <= 1.0e-4f) {
        status = 1;
        d = theta = 0.0f;
        return;
    }
    // d is set before the reach test, so status 2 still comes with a usable spacing, while status
    // 1 clears both results.
    d = 1.0f / q;
    const float s = lambda * q * 0.5f;
    if (std::fabs(s) > 1.0f) {
        status = 2;
        theta = 0.0f;
        return;
    }
    status = 0;
    theta = Asin_Deg_sp(s);
}

}  // namespace odx
