/*
 * Fits planes to point sets and computes the centre, barycentre and volume of polyhedra.
 * Get_Plane_From_Points checks its input, turns fractional points Cartesian, fits once for the
 * result and then refits 200 slightly shifted copies to estimate the deviations of the
 * coefficients. fit_plane sends three points to a direct formula and larger sets to an iterative
 * weighted fit. The shifts come from the global Plane_Perturbation_State, so the deviations depend
 * on earlier calls while the plane does not. Failures are reported through the shared math3d error
 * state, which the public functions except Plane_From_Three_Points reset on entry.
 */
#include "geometry3d/planes_polyhedra.h"

#include <cmath>
#include <vector>

#include "geometry3d/math3d.h"
#include "math/vector_utilities.h"

namespace odx {

namespace {

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Smallest eigenvalue of a symmetric 3x3 matrix (closed form on the characteristic
// cubic, in double precision; it always ends).
double smallest_eigenvalue(const Mat3& s) {
    const double a00 = s[0][0], a11 = s[1][1], a22 = s[2][2];
    const double a01 = s[0][1], a02 = s[0][2], a12 = s[1][2];
    const double p1 = a01 * a01 + a02 * a02 + a12 * a12;
    // q is the mean of the diagonal, and p is the scale for which B = (S - q I) / p has the
    // eigenvalues 2 cos(t) at three angles t that lie 120 degrees apart. p2 counts the
    // off-diagonal squares twice because the matrix is symmetric.
    const double q = (a00 + a11 + a22) / 3.0;
    const double p2 = (a00 - q) * (a00 - q) + (a11 - q) * (a11 - q) + (a22 - q) * (a22 - q) + 2.0 * p1;
    const double p = std::sqrt(p2 / 6.0);
    if (p == 0.0) return q;  // p = 0 would divide by zero and give a NaN eigenvalue
    const double b00 = (a00 - q) / p, b11 = (a11 - q) / p, b22 = (a22 - q) / p;
    const double b01 = a01 / p, b02 = a02 / p, b12 = a12 / p;
    double r = (b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) + b02 * (b01 * b12 - b11 * b02)) / 2.0;
    // r is half the determinant of B and lies in [-1, 1] in exact arithmetic; rounding can push it
    // just outside, where acos gives NaN.
    if (r > 1.0) r = 1.0;
    if (r < -1.0) r = -1.0;
    // phi lies in [0, pi/3], so the shifted angle lies in [2 pi/3, pi], where the cosine is at
    // most -1/2: this root is the smallest of the three. For diag(1, 2, 3): q = 2, p = 0.577, r =
    // 0, phi = pi/6 and 2 + 1.155 cos(150 degrees) = 1.
    const double phi = std::acos(r) / 3.0;
    return q + 2.0 * p * std::cos(phi + 2.0 * 3.141592653589793 / 3.0);
}

float next_perturbation() {
    auto& st = Plane_Perturbation_State;
    float t = st[0] + st[1] + st[2];
    if (st[1] < 50000000.0f) t += 1357.0f;
    // Stored values below 1e8 add up to less than 3e8, so two subtractions are enough to get back
    // under 1e8.
    if (t >= 100000000.0f) t -= 100000000.0f;
    if (t >= 100000000.0f) t -= 100000000.0f;
    st = {st[1], st[2], t};
    return t;
}

// Plane through three points (the fit of three points).
std::array<float, 4> plane_of_three(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
    Vec3 m;
    // m is p1 x p2 + p2 x p3 + p3 x p1, which equals (p2 - p1) x (p3 - p1): normal to the plane,
    // with twice the area of the triangle as its length.
    m[0] = p1[1] * (p2[2] - p3[2]) + p2[1] * (p3[2] - p1[2]) + p3[1] * (p1[2] - p2[2]);
    m[1] = p1[2] * (p2[0] - p3[0]) + p2[2] * (p3[0] - p1[0]) + p3[2] * (p1[0] - p2[0]);
    m[2] = p1[0] * (p2[1] - p3[1]) + p2[0] * (p3[1] - p1[1]) + p3[0] * (p1[1] - p2[1]);
    const float len = vector_length(m);
    // m . p1 reduces to the triple product because the other two terms contain p1, so this is
    // -(normal . p1).
    const float d = -Triple_Product_R(p1, p2, p3) / len;
    return {m[0] / len, m[1] / len, m[2] / len, d};
}

// Iteratively reweighted least-squares plane through four or more points.
bool plane_of_many(const std::vector<Vec3>& r, const std::vector<Vec3>& sd, std::array<float, 4>& plane) {
    // Starts from the unweighted fit, then repeats: weight the points by their inverse variance
    // along the current normal, rebuild the scatter matrix and apply its inverse to the normal.
    // The inverse stretches the direction of least spread the most, so the normal turns towards
    // it. On failure plane is not written.
    const int n = static_cast<int>(r.size());
    Vec3 c{};
    for (const auto& p : r)
        for (int k = 0; k < 3; ++k) c[k] += p[k];
    for (int k = 0; k < 3; ++k) c[k] /= static_cast<float>(n);
    Mat3 s{};
    for (const auto& p : r) {
        const Vec3 d = sub(p, c);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s[i][j] += d[i] * d[j];
    }
    Vec3 nrm;
    // A zero row of the scatter matrix means that the points share that coordinate, so that axis
    // is the normal, with a positive sign. Four points at z = 1 give (0, 0, 1).
    if (s[0][0] == 0.0f && s[0][1] == 0.0f && s[0][2] == 0.0f) {
        nrm = {1.0f, 0.0f, 0.0f};
    } else if (s[0][1] == 0.0f && s[1][1] == 0.0f && s[1][2] == 0.0f) {
        nrm = {0.0f, 1.0f, 0.0f};
    } else if (s[0][2] == 0.0f && s[1][2] == 0.0f && s[2][2] == 0.0f) {
        nrm = {0.0f, 0.0f, 1.0f};
    } else {
        float lambda = 0.0f;
        // A nearly zero determinant is taken as no spread along the normal, so lambda stays 0. The
        // negated test also lets a NaN determinant through to smallest_eigenvalue, whose NaN
        // result is then rejected.
        if (!(std::fabs(Determinant_3x3_R(s)) < 1.0e-6f)) lambda = static_cast<float>(smallest_eigenvalue(s));
        // a NaN eigenvalue would give a NaN plane returned as fitted
        if (!std::isfinite(lambda)) return false;
        const float sxx = s[0][0] - lambda, syy = s[1][1] - lambda, szz = s[2][2] - lambda;
        const float sxy = s[0][1], sxz = s[0][2], syz = s[1][2];
        // This is minus the cross product of the first two rows of S - lambda I, so it is
        // perpendicular to both and an eigenvector for lambda.
        nrm = {sxz * syy - sxy * syz, syz * sxx - sxy * sxz, sxy * sxy - sxx * syy};
        float len = vector_length(nrm);
        if (!(len > 0.0f)) {
            // The first two rows of S - lambda I are parallel: the cofactor vector is zero
            // and dividing by its length would give a NaN normal and plane (a wrong result
            // reported as success). The longest cross product of the other row pairs is the
            // same null vector of S - lambda I; when that is zero too the fit fails.
            const Vec3 r1 = {sxx, sxy, sxz}, r2 = {sxy, syy, syz}, r3 = {sxz, syz, szz};
            const Vec3 c13 = Vector_Product_R(r1, r3), c23 = Vector_Product_R(r2, r3);
            nrm = vector_length(c13) >= vector_length(c23) ? c13 : c23;
            len = vector_length(nrm);
            if (!(len > 0.0f)) return false;
        }
        for (auto& x : nrm) x /= len;
    }

    // Variance of each point along the normal; points with no spread take the smallest
    // positive variance of the set (all weights equal when no point has any).
    std::vector<float> w(n);
    constexpr int max_passes = 100;
    float d_plane = 0.0f;
    for (int pass = 1;; ++pass) {
        float vmin = 0.0f;
        for (int i = 0; i < n; ++i) {
            // The three coordinate deviations are treated as independent. With the normal (0, 0,
            // 1) just the z deviation counts.
            const float v = (nrm[0] * sd[i][0]) * (nrm[0] * sd[i][0]) + (nrm[1] * sd[i][1]) * (nrm[1] * sd[i][1]) +
                            (nrm[2] * sd[i][2]) * (nrm[2] * sd[i][2]);
            w[i] = v;
            if (v > 0.0f && (vmin == 0.0f || v < vmin)) vmin = v;
        }
        float wsum = 0.0f;
        for (int i = 0; i < n; ++i) {
            // with no positive variance 1/vmin would give infinite weights
            w[i] = vmin == 0.0f ? 1.0f : 1.0f / (w[i] > 0.0f ? w[i] : vmin);
            wsum += w[i];
        }
        // Scaling the weights to a mean of 1 keeps the determinant limit below independent of the
        // size of the deviations. Variances 1 and 4 give weights 1 and 0.25 with mean 0.625, hence
        // 1.6 and 0.4.
        const float wmean = wsum / static_cast<float>(n);
        Vec3 cw{};
        float wtot = 0.0f;
        for (int i = 0; i < n; ++i) {
            w[i] /= wmean;
            wtot += w[i];
            for (int k = 0; k < 3; ++k) cw[k] += w[i] * r[i][k];
        }
        for (int k = 0; k < 3; ++k) cw[k] /= wtot;
        Mat3 sw{};
        for (int i = 0; i < n; ++i) {
            const Vec3 d = sub(r[i], cw);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) sw[a][b] += w[i] * d[a] * d[b];
        }
        // The weighted points are flat within the limit, so the matrix is too close to singular to
        // invert. The current normal stands, and d comes from the unweighted centroid c.
        if (std::fabs(Determinant_3x3_R(sw)) <= 1.0e-9f) {
            d_plane = -dot_product(nrm, c);
            break;
        }
        const Mat3 inv = Inverse_3x3_R(sw);
        Vec3 nn{};
        for (int a = 0; a < 3; ++a) nn[a] = inv[a][0] * nrm[0] + inv[a][1] * nrm[1] + inv[a][2] * nrm[2];
        const float len = vector_length(nn);
        // A zero or non-finite step would make the normal NaN (a wrong plane reported as
        // fitted): the fit fails instead.
        if (!(len > 0.0f) || !std::isfinite(len)) return false;
        for (auto& x : nn) x /= len;
        bool converged = true;
        // Magnitudes are compared, so a mere change of sign counts as converged.
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(std::fabs(nn[k]) - std::fabs(nrm[k])) < 1.0e-5f)) converged = false;
        nrm = nn;
        // After the last pass the normal is accepted even if it still moves, and the fit counts as
        // successful. Using cw puts the plane through the weighted centroid.
        if (converged || pass == max_passes) {
            d_plane = -dot_product(nrm, cw);
            break;
        }
    }
    plane = {nrm[0], nrm[1], nrm[2], d_plane};
    return true;
}

bool fit_plane(const std::vector<Vec3>& r, const std::vector<Vec3>& sd, std::array<float, 4>& plane) {
    // Three points fix the plane exactly, so sd plays no part here. There must be at least three
    // points; Get_Plane_From_Points checks that before calling.
    if (r.size() == 3) {
        plane = plane_of_three(r[0], r[1], r[2]);
        // Three collinear points span no plane: the division by |m| = 0 gives a NaN plane,
        // which would be returned as a fitted one (a failure reported as success).
        for (float x : plane)
            if (!std::isfinite(x)) return false;
        return true;
    }
    return plane_of_many(r, sd, plane);
}

// Solves a x = rhs by Cramer's rule into the centre; false, with the module error set,
// when the determinant is too small.
bool centre_by_cramer(const Mat3& a, const Vec3& rhs, Vec3& centre) {
    const float det = Determinant_3x3_R(a);
    // The limit is absolute, so it depends on the scale of the coordinates. On failure centre
    // keeps the zeros that Polyhedron_Centroid has put there.
    if (std::fabs(det) <= 1.0e-4f) {
        detail::set_math3d_error("Determinant is singular to calculate Centroid point");
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        Mat3 ak = a;
        // Column k is replaced by the right-hand side, so the ratio of determinants is unknown k.
        for (int r = 0; r < 3; ++r) ak[r][k] = rhs[r];
        centre[k] = Determinant_3x3_R(ak) / det;
    }
    return true;
}

}  // namespace

void Plane_From_Three_Points(const Vec3& p1, const Vec3& p2, const Vec3& p3, float& a, float& b, float& c, float& d) {
    // The order of the points sets the sign: swapping p2 and p3 reverses the normal and d. The
    // points must not be collinear, since m is divided by its length.
    const Vec3 m = Vector_Product_R(sub(p2, p1), sub(p3, p1));
    const float len = vector_length(m);
    a = m[0] / len;
    b = m[1] / len;
    c = m[2] / len;
    d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void Get_Plane_From_Points(int n, const Matrix<float>& x, const Matrix<float>& s, std::array<float, 4>& plane,
                           std::array<float, 4>* plane_sd, std::string_view coord_type, const Mat3* metric) {
    Reset_Math3D_Error();
    plane = {0.0f, 0.0f, 0.0f, 0.0f};
    if (plane_sd) *plane_sd = {0.0f, 0.0f, 0.0f, 0.0f};
    if (n < 3) {
        detail::set_math3d_error("The number of Points is less than 3!");
        return;
    }
    // The first non-blank character decides, so " frac" also means fractional.
    char type = ' ';
    for (char ch : coord_type)
        if (ch != ' ') {
            type = ch;
            break;
        }
    const bool fractional = type == 'F' || type == 'f';
    if (fractional && !metric) {
        detail::set_math3d_error("You need pass the Metric array to convert Fractional to Orthogonal coordinates!");
        return;
    }
    std::vector<Vec3> r(n), sd(n);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            r[i][k] = x(i, k);
            sd[i][k] = s(i, k);
        }
        if (fractional) {
            const Mat3& g = *metric;
            Vec3 rc{}, sc{};
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) {
                    rc[k] += g[k][j] * r[i][j];
                    // Absolute values keep terms of opposite sign from cancelling; the deviations
                    // add up linearly, not as a root of squares.
                    sc[k] += std::fabs(g[k][j]) * sd[i][j];
                }
            r[i] = rc;
            sd[i] = sc;
        }
    }
    auto failed = [&]() {
        plane = {0.0f, 0.0f, 0.0f, 0.0f};
        if (plane_sd) *plane_sd = {0.0f, 0.0f, 0.0f, 0.0f};
        detail::set_math3d_error("Error in Get_Plane_From_Points Procedure!");
    };
    std::array<float, 4> fit0;
    if (!fit_plane(r, sd, fit0)) return failed();
    std::array<float, 4> sum{};
    std::vector<Vec3> rp(n);
    // The refits run even without plane_sd, so the sequence advances by the same amount either
    // way: 3 n values per refit, 600 n for a full run. One failed refit fails the whole call,
    // although fit0 was found.
    for (int refit = 0; refit < 200; ++refit) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                const float t = next_perturbation();
                // The upper half of the range moves a coordinate up by a thousandth of its
                // deviation, the lower half down. Zero deviations leave the points where they are.
                rp[i][k] = t >= 50000000.0f ? r[i][k] + 0.001f * sd[i][k] : r[i][k] - 0.001f * sd[i][k];
            }
        std::array<float, 4> fit;
        if (!fit_plane(rp, sd, fit)) return failed();
        for (int k = 0; k < 4; ++k) {
            const float e = std::fabs(fit[k] - fit0[k]);
            // Smaller differences are left out, so that float rounding does not show up as a
            // deviation.
            if (e > 1.0e-7f) sum[k] += e * e;
        }
    }
    plane = fit0;
    // The factor equals 1000 / sqrt(200): the root mean square over the refits, divided by the
    // 0.001 used for the shifts. A coefficient that moves by 1e-5 in every refit has sum = 2e-8
    // and gets 1.414e-4 * 70.71 = 0.01.
    if (plane_sd)
        for (int k = 0; k < 4; ++k) (*plane_sd)[k] = sum[k] > 1.0e-16f ? std::sqrt(sum[k]) * 70.71068f : 0.0f;
}

void Polyhedron_Centroid(int n, const Matrix<float>& x, Vec3& centre, Vec3& bary) {
    Reset_Math3D_Error();
    centre = {0.0f, 0.0f, 0.0f};
    bary = {0.0f, 0.0f, 0.0f};
    if (n < 3) {
        detail::set_math3d_error("Centroid calculation needs 3 vertives as minimum");
        return;
    }
    auto point = [&x](int i) { return Vec3{x(0, i), x(1, i), x(2, i)}; };
    // For a triangle the centre is the circumcentre: the common point of the triangle's own plane
    // and the perpendicular bisector planes of two edges.
    if (n == 3) {
        const Vec3 p1 = point(0), p2 = point(1), p3 = point(2);
        const Vec3 e1 = sub(p2, p1), e2 = sub(p3, p1);
        const Vec3 m = Vector_Product_R(e1, e2);
        const float lm = vector_length(m);
        // lm is twice the area of the triangle, so both collinear and coincident points end here.
        if (lm <= 1.0e-4f) {
            detail::set_math3d_error("Imposible to define a Plane with the three given points ");
            return;
        }
        const Vec3 u = {m[0] / lm, m[1] / lm, m[2] / lm};
        const float l1 = Vector_Norm_Safe(3, e1);
        if (l1 <= 1.0e-4f) {
            detail::set_math3d_error("Check your points! Seems that two of them are equal");
            return;
        }
        const float l2 = Vector_Norm_Safe(3, e2);
        if (l2 <= 1.0e-4f) {
            detail::set_math3d_error("Check your points! Seems that two of them are equal");
            return;
        }
        const Vec3 n1 = {e1[0] / l1, e1[1] / l1, e1[2] / l1};
        const Vec3 n2 = {e2[0] / l2, e2[1] / l2, e2[2] / l2};
        const Mat3 a = {u, n1, n2};
        const Vec3 mid1 = {p1[0] + e1[0] / 2.0f, p1[1] + e1[1] / 2.0f, p1[2] + e1[2] / 2.0f};
        const Vec3 mid2 = {p1[0] + e2[0] / 2.0f, p1[1] + e2[1] / 2.0f, p1[2] + e2[2] / 2.0f};
        // Row by row these are the offsets of the three planes. For (0,0,0), (2,0,0), (0,2,0) the
        // normals are z, x and y and the offsets 0, 1 and 1, which gives the centre (1, 1, 0).
        const Vec3 rhs = {dot_product(u, p2), dot_product(n1, mid1), dot_product(n2, mid2)};
        if (!centre_by_cramer(a, rhs, centre)) return;
        for (int k = 0; k < 3; ++k) bary[k] = (p1[k] + p2[k] + p3[k]) / 3.0f;
        return;
    }
    // Least-squares sphere through the vertices.
    Vec3 sum{};
    Mat3 sum2{};
    Vec3 sum_q{};  // sum of a (x^2 + y^2 + z^2)
    float q = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Vec3 p = point(i);
        const float r2 = dot_product(p, p);
        q += r2;
        for (int a = 0; a < 3; ++a) {
            sum[a] += p[a];
            sum_q[a] += p[a] * r2;
            for (int b = 0; b < 3; ++b) sum2[a][b] += p[a] * p[b];
        }
    }
    const float fn = static_cast<float>(n);
    Mat3 m{};
    Vec3 rhs{};
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) m[a][b] = sum2[a][b] - sum[a] * sum[b] / fn;
        rhs[a] = (sum_q[a] - sum[a] * q / fn) / 2.0f;
    }
    if (!centre_by_cramer(m, rhs, centre)) return;
    for (int k = 0; k < 3; ++k) bary[k] = sum[k] / fn;
}

float Convex_Hull_Volume(int n, const Matrix<float>& x, const Vec3& centre) {
    Reset_Math3D_Error();
    if (n < 4) {
        detail::set_math3d_error("The number of vertices for polyhedron volume is less than 4");
        return 0.0f;
    }
    std::vector<Vec3> v(n);
    // With the centre as origin, the dot product of a vertex and a unit normal is the distance of
    // its plane from the centre.
    for (int i = 0; i < n; ++i) v[i] = {x(0, i) - centre[0], x(1, i) - centre[1], x(2, i) - centre[2]};
    float volume = 0.0f;
    // Tries each triple of vertices once as a possible face and sums the pyramids from the centre
    // to the accepted ones.
    for (int i = 0; i < n - 2; ++i)
        for (int j = i + 1; j < n - 1; ++j)
            for (int k = j + 1; k < n; ++k) {
                const Vec3 m = Vector_Product_R(sub(v[j], v[i]), sub(v[k], v[i]));
                const float lm = vector_length(m);
                // Coincident or collinear vertices span no face: with |m| = 0, h and every g
                // would be NaN, no vertex would reject the triple and a NaN would be added
                // to the volume (a wrong result).
                if (!(lm > 0.0f)) continue;
                const float area = lm / 2.0f;
                const float h = dot_product(v[i], m) / lm;
                // A plane through the centre carries a pyramid of no height, so it adds nothing.
                if (std::fabs(h) < 1.0e-5f) continue;
                float divisor = 3.0f;
                bool face = true;
                for (int q = 0; q < n && face; ++q) {
                    if (q == i || q == j || q == k) continue;
                    // Positive when vertex q lies on the centre's side of the plane. The
                    // orientation of m does not matter, because h changes sign with it. A single
                    // vertex beyond the plane rules the triple out.
                    const float g = dot_product(sub(v[i], v[q]), m) / lm * h;
                    if (g < -0.001f) face = false;
                    else if (std::fabs(g) < 0.001f) divisor = 6.0f;
                }
                if (face) volume += area * std::fabs(h) / divisor;
            }
    return volume;
}

void Get_Baricenter(int n, const Matrix<float>& x, Vec3& bary, const Matrix<float>* s, Vec3* bary_sd) {
    Reset_Math3D_Error();
    // Cleared first, so it stays zero when n < 1 or when no deviations are passed.
    if (bary_sd) *bary_sd = {0.0f, 0.0f, 0.0f};
    if (n < 1) {
        bary = {0.0f, 0.0f, 0.0f};
        detail::set_math3d_error("Number of Points for Baricenter calculations was zero or negative!");
        return;
    }
    const float fn = static_cast<float>(n);
    for (int k = 0; k < 3; ++k) {
        float sx = 0.0f;
        for (int i = 0; i < n; ++i) sx += x(i, k);
        bary[k] = sx / fn;
    }
    if (s && bary_sd)
        for (int k = 0; k < 3; ++k) {
            float ss = 0.0f;
            for (int i = 0; i < n; ++i) ss += std::fabs((*s)(i, k));
            (*bary_sd)[k] = ss / fn;
        }
}

}  // namespace odx
