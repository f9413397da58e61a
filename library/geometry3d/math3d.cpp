/*
 * Holds the out-of-line part of the 3-D module: its error and tolerance state, determinants,
 * inverses and the action of a magnetic operator on a complex vector. The state lives in global
 * variables shared by every caller, so an error stays set until a function that resets it runs.
 * The inverses share one cofactor routine and differ in how they treat a singular matrix.
 */
#include "geometry3d/math3d.h"

#include <cmath>
#include <limits>

#include "text/fixed_text.h"

namespace odx {

namespace {
constexpr std::size_t message_width = 150;
}

namespace detail {
// A later error replaces the message of an earlier one; nothing is queued.
void set_math3d_error(std::string_view message) {
    Math3D_Error_Flag = true;
    Math3D_Error_Message = ftext::fit(message, message_width);
}
}  // namespace detail

void Reset_Math3D_Error() {
    Math3D_Error_Flag = false;
    Math3D_Error_Message.clear();
}

// The new value also moves the axis tests of the coordinate conversions and the zero tests on
// right sides in the integer solvers, until it is reset.
void Set_Epsilon_Math3D(float eps) { Math3D_Epsilon = eps; }
void Reset_Epsilon_Math3D() { Math3D_Epsilon = 1.0e-5f; }

// Equals the determinant of the matrix with rows a, b, c, so exchanging two arguments flips the
// sign.
int Triple_Product_I(const Vec3i& a, const Vec3i& b, const Vec3i& c) {
    return dot_product(a, Vector_Product_I(b, c));
}

float Triple_Product_R(const Vec3& a, const Vec3& b, const Vec3& c) {
    return dot_product(a, Vector_Product_R(b, c));
}

namespace {
template <class T, class M>
T det_first_column(const M& a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) +
           a[1][0] * (a[2][1] * a[0][2] - a[2][2] * a[0][1]) +
           a[2][0] * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
}

// Cofactor matrix C(i,j) = (-1)^(i+j) minor(i,j).
template <class M>
M cofactors(const M& a) {
    M c{};
    c[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    c[0][1] = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
    c[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    c[1][0] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
    c[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    c[1][2] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
    c[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    c[2][1] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
    c[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    return c;
}

template <class T, class M>
M inverse_or_zero(const M& a, T tiny, T* det_out = nullptr) {
    const M c = cofactors(a);
    const T det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    if (det_out != nullptr) *det_out = det;
    M inv{};
    // Written as a negated comparison so that a NaN determinant also yields the zero matrix.
    // det_out has been filled by then, so the caller sees the determinant in either case.
    if (!(std::abs(det) > tiny)) return inv;
    // The indices of c are swapped because the inverse is the transposed cofactor matrix over the
    // determinant.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv[i][j] = c[j][i] / det;
    return inv;
}
}  // namespace

int Determinant_3x3_I(const Mat3i& a) { return det_first_column<int>(a); }
float Determinant_3x3_R(const Mat3& a) { return det_first_column<float>(a); }

float Cartesian_Norm(const Mat3& m, const Vec3& v) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float w = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
        s += w * w;
    }
    return std::sqrt(s);
}

Mat3 Inverse_3x3_R(const Mat3& a) {
    return inverse_or_zero<float>(a, std::numeric_limits<float>::min());
}

Mat3d Inverse_3x3_R_dp(const Mat3d& a) {
    return inverse_or_zero<double>(a, std::numeric_limits<double>::min());
}

Mat3d Inverse_3x3_R_dp(const Mat3d& a, double& det) {
    return inverse_or_zero<double>(a, std::numeric_limits<double>::min(), &det);
}

// The cofactors and the determinant are complete before ainv is first written and a is not read
// after that, so both arguments may be the same matrix. The limit of 1e-20 is fixed and does not
// follow Math3D_Epsilon.
void Invert_3x3_Flagged(const Mat3& a, Mat3& ainv, int& ifail) {
    Reset_Math3D_Error();
    const Mat3 c = cofactors(a);
    const float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ainv[i][j] = c[j][i];
    // A NaN or infinite determinant (a cell that cannot close, for instance) is singular too.
    if (!std::isfinite(det) || std::fabs(det) < 1.0e-20f) {
        ifail = 1;
        detail::set_math3d_error("Singular Matrix: inversion imposible");
        return;
    }
    ifail = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ainv[i][j] /= det;
}

Vec3c Apply_Rotation_Phase_C_sp(const Magnetic_Symmetry_Operator_Type& op, const Vec3c& v) {
    Vec3c w{};
    for (int i = 0; i < 3; ++i) {
        float re = 0.0f, im = 0.0f;
        for (int j = 0; j < 3; ++j) {
            const float r = static_cast<float>(op.rotation[i][j]);
            re += r * v[j].real();
            im += r * v[j].imag();
        }
        w[i] = {re, im};
    }
    // The angle is formed in double and only its cosine and sine are rounded to float. A phase of
    // 0.25 gives c = 0 and s = 1 to rounding, which turns (1, 0) into (0, 1).
    const double theta = static_cast<double>(op.phase) * 6.283185307179586;
    const float c = static_cast<float>(std::cos(theta));
    const float s = static_cast<float>(std::sin(theta));
    Vec3c out{};
    for (int i = 0; i < 3; ++i) {
        const float re = w[i].real(), im = w[i].imag();
        out[i] = {re * c - im * s, re * s + im * c};
    }
    return out;
}

}  // namespace odx
