// UB matrices and the cells they imply.
#include "maps/orientation_matrix.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "maps/diffractometer_frames.h"
#include "math/degree_trigonometry.h"
#include "math/integer_utilities.h"
#include "runtime/format.h"

namespace odx {

namespace {

// Converts between UB matrices and the cells and reflections behind them. A cell comes out of UB
// through the metric UB^T UB, and the listing of it also fills the shared UB_Axis_Angles. In the
// other direction both reflection-based builders work alike: pair_geometry gives lengths, Bragg
// angles and the angle between the reflections, horizontal_vector places the two vectors in the
// horizontal plane, and UB_From_Triads turns the pairs into a matrix. These builders report
// through ok and message. A co-linear pair or a rejected plane returns before ub is written, while
// a failing triad sets it to zero.
Vec3 mul(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

Mat3 mul(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The diagonal holds squared axis lengths and the off-diagonal terms are dot products, so dividing
// by two lengths leaves a cosine. With g[0][0] = 4, g[1][1] = 9 and g[0][1] = 3 the lengths are 2
// and 3, and the third angle is acos(3/6) = 60. The same code serves direct and reciprocal
// metrics.
Cell_Six cell_of_metric(const Mat3& g) {
    const float l1 = std::sqrt(g[0][0]);
    const float l2 = std::sqrt(g[1][1]);
    const float l3 = std::sqrt(g[2][2]);
    return {l1,
            l2,
            l3,
            Acos_Deg_sp(g[1][2] / (l2 * l3)),
            Acos_Deg_sp(g[2][0] / (l3 * l1)),
            Acos_Deg_sp(g[0][1] / (l1 * l2))};
}

// Scattering vector of length d in the horizontal plane at Bragg angle theta, seen
// from the sample at omega: Omega(omega)^T d (cos theta, -sin theta, 0).
Vec3 horizontal_vector(float d, float theta, float omega) {
    const Vec3 w{d * Cos_Deg_sp(theta), -d * Sin_Deg_sp(theta), 0.0f};
    Vec3 u{};
    Unrotate_Omega(w, omega, u);
    return u;
}

// Lengths, Bragg angles and angle between two reflections from the reciprocal metric.
void pair_geometry(float lambda, const Cell_Type& cell, const Vec3& h1, const Vec3& h2, float& d1, float& d2,
                   float& t1, float& t2, float& phi12) {
    // h GR h is the squared length of the reciprocal vector, so d1 and d2 are 1/spacing, not
    // spacings. For a cubic cell of 5 and h = (2,0,0) that is sqrt(4 * 0.04) = 0.4, and with
    // lambda 1 the Bragg angle is asin(0.2) = 11.5.
    d1 = std::sqrt(dot(h1, mul(cell.GR, h1)));
    d2 = std::sqrt(dot(h2, mul(cell.GR, h2)));
    t1 = Asin_Deg_sp(0.5f * lambda * d1);
    t2 = Asin_Deg_sp(0.5f * lambda * d2);
    phi12 = Acos_Deg_sp(dot(h1, mul(cell.GR, h2)) / (d1 * d2));
}

}  // namespace

void Cell_From_UB_Matrix(const Mat3& ub, std::optional<int> unit, Cell_Six* dcell, Cell_Six* rcell) {
    // UB^T UB equals B^T B because the rotation U cancels, so the cell does not depend on how the
    // crystal is mounted. The inverse of this reciprocal metric is the direct one.
    Mat3 gr{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) gr[i][j] = ub[0][i] * ub[0][j] + ub[1][i] * ub[1][j] + ub[2][i] * ub[2][j];
    const Cell_Six rc = cell_of_metric(gr);
    const Cell_Six dc = cell_of_metric(Inverse_3x3_R(gr));
    if (dcell) *dcell = dc;
    if (rcell) *rcell = rc;
    if (!unit) return;
    const int lun = *unit;
    const Mat3 ubinv = Inverse_3x3_R(ub);
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", " => Parameters deduced from the UB matrix ");
    rt::write(lun, "(a,3f12.5,4x,3f9.4)", " => Direct     cell dimensions: ", dc[0], dc[1], dc[2], dc[3], dc[4], dc[5]);
    rt::write(lun, "(a,3f12.8,4x,3f9.4)", " => Reciprocal cell dimensions: ", rc[0], rc[1], rc[2], rc[3], rc[4], rc[5]);
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", " =>  Inverse of UB-Matrix ");
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
    const char* rows[3] = {"          H", "          K", "          L"};
    for (int i = 0; i < 3; ++i) rt::write(lun, "(a,3f14.8)", rows[i], ubinv[i][0], ubinv[i][1], ubinv[i][2]);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Column j of UB is reciprocal axis j on X, Y, Z, so dividing by its length gives a
            // direction cosine: 0.05 in a column of length 0.1 is 0.5, an angle of 60.
            const float x = ub[i][j] / rc[j];
            if (x > 1.0f) {
                rt::write(lun, "(a,3e12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub[i][j], dc[i]);
                continue;
            }
            UB_Axis_Angles[i][j] = Acos_Deg_sp(x);
        }
    }
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "    With all diffractometer angles set to 0, the angles between the ");
    rt::write(lun, "(a)", "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
    const char* labels[3] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (", "    (A*-Z  B*-Z  C*-Z)  ("};
    for (int i = 0; i < 3; ++i)
        rt::write(lun, "(a,3f12.4,a)", labels[i], UB_Axis_Angles[i][0], UB_Axis_Angles[i][1], UB_Axis_Angles[i][2], ")");
}

void UB_From_Triads(const Mat3& b, const Vec3& h1, const Vec3& h2, const Vec3& u1, const Vec3& u2, Mat3& ub,
                    int& status) {
    Vec3 hc1 = mul(b, h1);
    Vec3 hc2 = mul(b, h2);
    Mat3 tc{};
    Orthonormal_Triad(hc1, hc2, tc, status);
    // Whatever code the triad returned, callers see only -1. Here it means B h1 and B h2 give no
    // triad; the second test below does the same for u1 and u2.
    if (status != 0) {
        ub = Mat3{};
        status = -1;
        return;
    }
    Vec3 v1 = u1;
    Vec3 v2 = u2;
    Mat3 tphi{};
    Orthonormal_Triad(v1, v2, tphi, status);
    if (status != 0) {
        ub = Mat3{};
        status = -1;
        return;
    }
    Mat3 u{};
    // The triads are orthonormal, so the transpose of tc is its inverse, and u carries the crystal
    // triad onto the measured one.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) u[i][j] = tphi[i][0] * tc[j][0] + tphi[i][1] * tc[j][1] + tphi[i][2] * tc[j][2];
    ub = mul(u, b);
    status = 0;
}

void UB_From_Two_Reflections(float lambda, const Cell_Type& cell, const Vec3& h1, const Vec3& h2, float omega, Mat3& ub,
                             bool& ok, std::string& message) {
    ok = true;
    message.clear();
    // Parallel indices span no plane, so the rotation about their common direction would stay
    // undetermined.
    if (Proportional_Vectors_R(h1, h2, 3)) {
        ok = false;
        message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
        return;
    }
    float d1 = 0, d2 = 0, t1 = 0, t2 = 0, phi12 = 0;
    pair_geometry(lambda, cell, h1, h2, d1, d2, t1, t2, phi12);
    const Vec3 u2 = horizontal_vector(d2, t2, omega);
    // horizontal_vector leaves a vector at azimuth omega - theta. With omega 20, t1 10, t2 15 and
    // phi12 60, u2 lies at 5 and u1, set at 75, lies at 65. Adding t1 and taking off t2 is what
    // makes the separation exactly phi12.
    const Vec3 u1 = horizontal_vector(d1, t1, omega + t1 - t2 + phi12);
    int status = 0;
    UB_From_Triads(cell.BL_M, h1, h2, u1, u2, ub, status);
    if (status != 0) {
        ok = false;
        message = "Error in the calculation of UB-matrix ";
    }
}

void UB_From_Reflection_Plane(float lambda, const Cell_Type& cell, Lattice_Plane_Record& plane, const Vec3& h,
                              float omega, Mat3& ub, bool& ok, std::string& message) {
    ok = true;
    message.clear();
    const Vec3 n{static_cast<float>(plane.Axis[0]), static_cast<float>(plane.Axis[1]),
                 static_cast<float>(plane.Axis[2])};
    // Zone law: h lies in the zone when n . h is zero. The tolerance admits slightly off-integer
    // indices; for axis (0,0,1), l = 0.005 passes and l = 0.02 is refused.
    if (std::fabs(dot(n, h)) > 0.01f) {
        ok = false;
        message = rt::format("(a,3f8.3,a,3f8.3)", "The given reflection: ", h[0], h[1], h[2],
                             " is not perpendicular to: ", n[0], n[1], n[2]);
        return;
    }
    // Taken as a copy because the call below also receives plane as the record to fill.
    const Vec3i axis = plane.Axis;
    Plane_Basis_From_HKL(1.0f, axis, cell, plane, ok);
    if (!ok) {
        message = "Error in the calculation of reflection plane ";
        return;
    }
    const Vec3 p1{static_cast<float>(plane.In_Plane_1[0]), static_cast<float>(plane.In_Plane_1[1]),
                  static_cast<float>(plane.In_Plane_1[2])};
    const Vec3 p2{static_cast<float>(plane.In_Plane_2[0]), static_cast<float>(plane.In_Plane_2[1]),
                  static_cast<float>(plane.In_Plane_2[2])};
    // h may run along the first in-plane vector, which would give a co-linear pair; the second
    // basis vector then takes its place.
    const Vec3 h2 = Proportional_Vectors_R(h, p1, 3) ? p2 : p1;
    float dh = 0, d2 = 0, th = 0, t2 = 0, phi = 0;
    pair_geometry(lambda, cell, h, h2, dh, d2, th, t2, phi);
    const Vec3 uh = horizontal_vector(dh, th, omega);
    // Here the given reflection h is the fixed one at omega, and h2 is placed phi further round,
    // with the Bragg angles swapped accordingly.
    const Vec3 u2 = horizontal_vector(d2, t2, omega - th + t2 + phi);
    int status = 0;
    UB_From_Triads(cell.BL_M, h, h2, uh, u2, ub, status);
    if (status != 0) {
        ok = false;
        message = "Error in the calculation of UB-matrix ";
    }
}

}  // namespace odx
