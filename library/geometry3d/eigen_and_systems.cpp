/*
 * Finds the eigenvalues and eigenvectors of a symmetric 3x3 matrix, and solves linear systems with
 * integer coefficients and float right sides. The system solvers work by reduction: zero rows,
 * zero columns and repeated rows are taken out and the rest goes to a smaller solver, from 3x3
 * down to 1x2. Results travel in Sol2 and Sol3, and place() maps a two-variable result back to the
 * original variables. A failure sets the module error and passes false up to the exported
 * function, which then hands out default values.
 */
#include "geometry3d/eigen_and_systems.h"

#include <cmath>
#include <cstdlib>

#include "geometry3d/math3d.h"

namespace odx {

// ---------------------------------------------------------------- Jacobi

void Diagonalize_3x3_Jacobi(const Mat3& a, Vec3& values, Mat3& vectors) {
    Reset_Math3D_Error();
    Mat3 w{};
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) w[i][j] = a[i][j];
    // v collects the product of the reflections, so its columns end as the eigenvectors. Each
    // reflection flips the sign of the determinant of v, so the handedness of the vectors depends
    // on how many steps ran.
    Mat3 v{};
    for (int i = 0; i < 3; ++i) v[i][i] = 1.0f;
    // Upper-triangle access of the symmetric work matrix.
    auto up = [&w](int i, int j) -> float& { return i <= j ? w[i][j] : w[j][i]; };

    // The sum of squares over the full matrix is unchanged by these transformations, so clearing
    // an off-diagonal element moves its weight onto the diagonal. Growth of this diagonal sum
    // shows how much a sweep still achieved.
    float s_old = w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2];
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 1; sweep <= 50; ++sweep) {
        for (const auto& pq : pairs) {
            const int p = pq[0], q = pq[1], r = 3 - p - q;
            const float d = w[p][p] - w[q][q];
            float c, s;
            // Equal diagonal elements call for 45 degrees whatever w[p][q] is, and taking this
            // case first keeps a zero d out of the division below.
            if (std::fabs(d) <= 1.0e-7f) {
                c = s = 0.70710677f;
            } else if (std::fabs(w[p][q]) <= 1.0e-7f) {
                w[p][q] = 0.0f;
                continue;
            } else {
                // With diagonal elements 4 and 1 and w[p][q] = 2: d = 3, g = 4, rr = 5, c = 0.894
                // and s = 0.447, and the diagonal becomes 5 and 0. The sign of d goes into s, so c
                // stays at about 0.707 or more and can be divided by.
                const float g = 2.0f * w[p][q] * std::fabs(d) / d;
                const float rr = std::sqrt(d * d + g * g);
                c = std::sqrt((1.0f + std::fabs(d) / rr) / 2.0f);
                s = g / (2.0f * c * rr);
            }
            // W <- J^T W J with the reflection J (J(p,p) = c, J(p,q) = J(q,p) = s, J(q,q) = -c).
            const float wpp = w[p][p], wqq = w[q][q], wpq = w[p][q];
            // The old elements are saved before the first write because the new ones mix them.
            // up() is needed since r can be smaller than p or q: for the pair (0, 2), r is 1 and
            // element (2, 1) is held in w[1][2].
            const float wpr = up(p, r), wqr = up(q, r);
            w[p][p] = c * c * wpp + 2.0f * c * s * wpq + s * s * wqq;
            w[q][q] = s * s * wpp - 2.0f * c * s * wpq + c * c * wqq;
            up(p, r) = c * wpr + s * wqr;
            up(q, r) = s * wpr - c * wqr;
            w[p][q] = 0.0f;
            for (int k = 0; k < 3; ++k) {
                const float vp = v[k][p], vq = v[k][q];
                v[k][p] = c * vp + s * vq;
                v[k][q] = s * vp - c * vq;
            }
        }
        const float s_new = w[0][0] * w[0][0] + w[1][1] * w[1][1] + w[2][2] * w[2][2];
        // The zero matrix gives 0/0 here and never converges.
        if (1.0f - s_old / s_new <= 1.0e-7f) break;
        // Running out of sweeps only raises the error; values and vectors are still written from
        // the last state reached.
        if (sweep == 50) {
            detail::set_math3d_error(" Convergence not reached in diagonalization ");
            break;
        }
        s_old = s_new;
    }
    values = {w[0][0], w[1][1], w[2][2]};
    vectors = v;
}

// ---------------------------------------------------------------- integer systems

namespace {

// The solvers rely on these starting values: a free variable for which they set only idx must read
// as 0 + 1 * its own parameter. A default object is also what the exported functions give out
// after a failure, so idx = 0 alone does not show that a variable was solved; the error flag has
// to be read.
struct Sol2 {
    float p[2] = {0.0f, 0.0f};
    float m[2] = {1.0f, 1.0f};
    int idx[2] = {0, 0};
};
struct Sol3 {
    float p[3] = {0.0f, 0.0f, 0.0f};
    float m[3] = {1.0f, 1.0f, 1.0f};
    int idx[3] = {0, 0, 0};
};

// k counts from 0 but idx from 1, because idx = 0 is reserved for a variable without a parameter.
void set_free(Sol3& s, int k) { s.p[k] = 0.0f; s.m[k] = 1.0f; s.idx[k] = k + 1; }
void set_fixed(Sol3& s, int k, float x) { s.p[k] = x; s.m[k] = 0.0f; s.idx[k] = 0; }

// Places a two-variable result over variables u < v (0-based) of a three-variable one.
void place(Sol3& s, const Sol2& t, int u, int v) {
    const int var[2] = {u, v};
    for (int j = 0; j < 2; ++j) {
        s.p[var[j]] = t.p[j];
        s.m[var[j]] = t.m[j];
        // The parameter number is local to the two-variable result and has to be translated: with
        // u = 0 and v = 2, a local 2 becomes var[1] + 1 = 3.
        s.idx[var[j]] = t.idx[j] == 0 ? 0 : var[t.idx[j] - 1] + 1;
    }
}

bool fail(const char* message) {
    detail::set_math3d_error(message);
    return false;
}

bool solve_1x2(const int a[2], float t, Sol2& s) {
    const float eps = Math3D_Epsilon;
    if (a[0] == 0 && a[1] == 0) {
        if (std::fabs(t) < eps) {
            s.idx[0] = 1;
            s.idx[1] = 2;
            return true;
        }
        return fail("Inconsistent solution (1x2)");
    }
    // 2x + 4y = 6 leaves x free and gives y = 1.5 - 0.5x, stored as p[1] = 1.5, m[1] = -0.5,
    // idx[1] = 1.
    if (a[0] != 0 && a[1] != 0) {
        s.idx[0] = 1;
        s.p[1] = t / static_cast<float>(a[1]);
        s.m[1] = -static_cast<float>(a[0]) / static_cast<float>(a[1]);
        s.idx[1] = 1;
    } else if (a[0] != 0) {
        s.p[0] = t / static_cast<float>(a[0]);
        s.m[0] = 0.0f;
        s.idx[0] = 0;
        s.idx[1] = 2;
    } else {
        s.idx[0] = 1;
        s.p[1] = t / static_cast<float>(a[1]);
        s.m[1] = 0.0f;
        s.idx[1] = 0;
    }
    return true;
}

bool solve_1x3(const int a[3], float t, Sol3& s) {
    int zeros = 0;
    for (int k = 0; k < 3; ++k) zeros += a[k] == 0;
    if (zeros == 3) {
        if (std::fabs(t) < Math3D_Epsilon) {
            for (int k = 0; k < 3; ++k) set_free(s, k);
            return true;
        }
        return fail("Inconsistent solution (1 x 3)");
    }
    if (zeros == 2) {
        for (int k = 0; k < 3; ++k) {
            if (a[k] != 0) set_fixed(s, k, t / static_cast<float>(a[k]));
            else set_free(s, k);
        }
        return true;
    }
    if (zeros == 1) {
        // i is the absent variable and u < v are the two present ones, with v expressed through u.
        // For 2x + 4z = 6, i is 1, x and y are free, and z = 1.5 - 0.5x.
        const int i = a[0] == 0 ? 0 : (a[1] == 0 ? 1 : 2);
        const int u = i == 0 ? 1 : 0, v = i == 2 ? 1 : 2;
        set_free(s, i);
        set_free(s, u);
        s.p[v] = t / static_cast<float>(a[v]);
        s.m[v] = -static_cast<float>(a[u]) / static_cast<float>(a[v]);
        s.idx[v] = u + 1;
        return true;
    }
    // With three non-zero coefficients one variable would depend on two parameters, which a single
    // m and idx per variable cannot express, so the case is reported as an error.
    return fail("Inconsistent case ax+by+cz=t (1x3)");
}

bool solve_2x2(const int a[2][2], const float b[2], Sol2& s) {
    const float eps = Math3D_Epsilon;
    const int det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (det != 0) {
        const float fd = static_cast<float>(det);
        // Cramer's rule. For x + y = 3 and x - y = 1 the determinant is -2, p[0] = (-3 - 1) / -2 =
        // 2 and p[1] = (1 - 3) / -2 = 1.
        s.p[0] = (static_cast<float>(a[1][1]) * b[0] - static_cast<float>(a[0][1]) * b[1]) / fd;
        s.p[1] = (static_cast<float>(a[0][0]) * b[1] - static_cast<float>(a[1][0]) * b[0]) / fd;
        s.m[0] = s.m[1] = 0.0f;
        s.idx[0] = s.idx[1] = 0;
        return true;
    }
    const bool zero_row[2] = {a[0][0] == 0 && a[0][1] == 0, a[1][0] == 0 && a[1][1] == 0};
    if (zero_row[0] && zero_row[1]) {
        if (std::fabs(b[0]) <= eps && std::fabs(b[1]) <= eps) {
            s.idx[0] = 1;
            s.idx[1] = 2;
            return true;
        }
        return fail("Inconsistent solution (2x2)");
    }
    if (zero_row[0] || zero_row[1]) {
        const int r = zero_row[0] ? 1 : 0;
        return solve_1x2(a[r], b[r], s);
    }
    const bool zero_col[2] = {a[0][0] == 0 && a[1][0] == 0, a[0][1] == 0 && a[1][1] == 0};
    if (zero_col[0] != zero_col[1]) {
        const int c = zero_col[0] ? 1 : 0, o = 1 - c;
        s.p[c] = a[0][c] != 0 ? b[0] / static_cast<float>(a[0][c]) : b[1] / static_cast<float>(a[1][c]);
        s.m[c] = 0.0f;
        s.idx[c] = 0;
        s.p[o] = 0.0f;
        s.m[o] = 1.0f;
        s.idx[o] = o + 1;
        return true;
    }
    return solve_1x2(a[0], b[0], s);
}

int zero_count(const int r[3]) { return (r[0] == 0) + (r[1] == 0) + (r[2] == 0); }

bool solve_2x3(const int a_in[2][3], const float b_in[2], Sol3& s) {
    const float eps = Math3D_Epsilon;
    // Working copies, because the rows may be exchanged further down.
    int a[2][3];
    float b[2] = {b_in[0], b_in[1]};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = a_in[r][c];

    int zero_cols = 0;
    bool zc[3];
    for (int c = 0; c < 3; ++c) {
        zc[c] = a[0][c] == 0 && a[1][c] == 0;
        zero_cols += zc[c];
    }
    if (zero_cols == 3) {
        if (std::fabs(b[0]) <= eps && std::fabs(b[1]) <= eps) {
            for (int k = 0; k < 3; ++k) set_free(s, k);
            return true;
        }
        return fail("Inconsistent solution in (2x3)");
    }
    if (zero_cols == 2) {
        for (int k = 0; k < 3; ++k) {
            if (zc[k]) {
                set_free(s, k);
            } else {
                set_fixed(s, k, a[0][k] != 0 ? b[0] / static_cast<float>(a[0][k])
                                             : b[1] / static_cast<float>(a[1][k]));
            }
        }
        return true;
    }
    if (zero_cols == 1) {
        const int i = zc[0] ? 0 : (zc[1] ? 1 : 2);
        const int u = i == 0 ? 1 : 0, v = i == 2 ? 1 : 2;
        // An empty column puts no condition on its variable, so that one is free and the other two
        // form a 2x2 system.
        set_free(s, i);
        const int sub[2][2] = {{a[0][u], a[0][v]}, {a[1][u], a[1][v]}};
        Sol2 t;
        if (!solve_2x2(sub, b, t)) return false;
        place(s, t, u, v);
        return true;
    }
    // No zero column.
    const bool zr0 = zero_count(a[0]) == 3, zr1 = zero_count(a[1]) == 3;
    if (zr0 || zr1) {
        // As no column is empty, the row that is not zero has three non-zero coefficients. Its
        // first element is therefore enough to identify it, and solve_1x3 answers with its error
        // for such a row.
        const int r = a[0][0] != 0 ? 0 : 1;
        return solve_1x3(a[r], b[r], s);
    }
    // Putting the row with more zeros first means the cases below are written for one order only.
    // The right side must move with its row.
    if (zero_count(a[1]) > zero_count(a[0])) {
        for (int c = 0; c < 3; ++c) std::swap(a[0][c], a[1][c]);
        std::swap(b[0], b[1]);
    }
    const int* r1 = a[0];
    const int* r2 = a[1];
    const int z1 = zero_count(r1), z2 = zero_count(r2);
    if (z1 == 2) {
        const int k = r1[0] != 0 ? 0 : (r1[1] != 0 ? 1 : 2);
        const int u = k == 0 ? 1 : 0, v = k == 2 ? 1 : 2;
        const float xk = b[0] / static_cast<float>(r1[k]);
        set_fixed(s, k, xk);
        // R2 is non-zero at both u and v, since R1 is zero there and no column is empty, so the
        // 1x2 step cannot fail. With 2y = 4 and x + y + 2z = 5, y is 2, the rest is x + 2z = 3,
        // and z = 1.5 - 0.5x.
        const int coef[2] = {r2[u], r2[v]};
        Sol2 t;
        if (!solve_1x2(coef, b[1] - static_cast<float>(r2[k]) * xk, t)) return false;
        place(s, t, u, v);
        return true;
    }
    if (z1 == 0) return solve_1x3(r1, b[0], s);

    // R1 has one zero, at column i.
    const int i = r1[0] == 0 ? 0 : (r1[1] == 0 ? 1 : 2);
    auto fr = [](int x) { return static_cast<float>(x); };
    if (z2 == 1) {
        // h differs from i, as a shared zero would make an empty column, so e is the one variable
        // present in both rows.
        const int h = r2[0] == 0 ? 0 : (r2[1] == 0 ? 1 : 2);
        const int e = 3 - i - h;
        // Eliminate variable e: q1 x(h) - q2 x(i) = b1/R1(e) - b2/R2(e).
        const int q1 = r1[h] / r1[e];
        const int q2 = r2[i] / r2[e];
        const float t = b[0] / fr(r1[e]) - b[1] / fr(r2[e]);
        const int v = i < h ? h : i;
        const int cu = i < h ? -q2 : q1, cv = i < h ? q1 : -q2;
        // The row that holds variable k (R1 lacks variable i, R2 lacks variable h).
        auto row_of = [&](int k, const int*& row, float& rhs) {
            if (k == i) { row = r2; rhs = b[1]; } else { row = r1; rhs = b[0]; }
        };
        // For 2x + 3y = 6 and y + z = 1, e is y and 2/3 is not whole, so y becomes the parameter:
        // x = 3 - 1.5y and z = 1 - y.
        if (r1[h] % r1[e] != 0 || r2[i] % r2[e] != 0) {
            // The integer quotients are not exact, so the elimination above does not
            // hold: take variable e as the parameter of the exact solution, which the
            // two rows always have (each fixes one variable against e).
            set_free(s, e);
            s.p[h] = b[0] / fr(r1[h]);
            s.m[h] = -fr(r1[e]) / fr(r1[h]);
            s.idx[h] = e + 1;
            s.p[i] = b[1] / fr(r2[i]);
            s.m[i] = -fr(r2[e]) / fr(r2[i]);
            s.idx[i] = e + 1;
            return true;
        }
        // Exact quotients are non-zero: x(v) depends on x(u), and variable 1 carries
        // the parameter.
        {
            for (int k = 0; k < 3; ++k) s.idx[k] = 1;
            s.p[0] = 0.0f;
            s.m[0] = 1.0f;
            if (e == 0) {
                for (int k = 1; k < 3; ++k) {
                    const int* row;
                    float rhs;
                    row_of(k, row, rhs);
                    s.p[k] = rhs / fr(row[k]);
                    s.m[k] = -fr(row[0]) / fr(row[k]);
                }
            } else {
                // Variable 1 is not e here, so it is the smaller of i and h and x(v) follows from
                // it directly. For 2x + y = 4 and y + 3z = 1: t = 3, cu = 2, cv = -3, so z = -1 +
                // 0.667x, and the first row gives y = 4 - 2x.
                s.p[v] = t / fr(cv);
                s.m[v] = -fr(cu) / fr(cv);
                const int* row;
                float rhs;
                row_of(0, row, rhs);
                s.p[e] = rhs / fr(row[e]);
                s.m[e] = -fr(row[0]) / fr(row[e]);
            }
            return true;
        }
    }
    // R2 without zeros: variable 1 is the parameter.
    const float r[3] = {fr(r1[0]), fr(r1[1]), fr(r1[2])};
    const float q[3] = {fr(r2[0]), fr(r2[1]), fr(r2[2])};
    for (int k = 0; k < 3; ++k) s.idx[k] = 1;
    s.p[0] = 0.0f;
    s.m[0] = 1.0f;
    if (i == 0) {
        // x(3) is taken from R1 and put into R2; o is the coefficient that x(2) keeps after that.
        const float o = q[1] - q[2] * r[1] / r[2];
        const float t = b[1] - q[2] * b[0] / r[2];
        // The exact test works because o vanishes only when q[2] * r[1] / r[2] equals the integer
        // q[1], which float division returns exactly while the values stay below 2^24. For y + 2z
        // = 4 and 3x + y + 2z = 10, o is 0 and t is 6, so x = 2 and z = 2 - 0.5y.
        if (o == 0.0f) {
            // R2 = s(1) e1 + (s(3)/r(3)) R1: x(1) is fixed, x(2) is the parameter.
            set_fixed(s, 0, t / q[0]);
            set_free(s, 1);
            s.p[2] = b[0] / r[2];
            s.m[2] = -r[1] / r[2];
            s.idx[2] = 2;
            return true;
        }
        s.p[1] = t / o;
        s.m[1] = -q[0] / o;
        s.p[2] = b[0] / r[2] - (r[1] / r[2]) * (t / o);
        s.m[2] = (r[1] / r[2]) * (q[0] / o);
    } else if (i == 1) {
        // m[1] can come out as 0 while idx[1] stays 1, which still means a fixed value: x + 2z = 4
        // and x + 2y + 2z = 6 give t = 2, p[1] = 1 and m[1] = 0.
        const float t = b[1] - q[2] * b[0] / r[2];
        s.p[1] = t / q[1];
        s.m[1] = (r[0] * q[2] / r[2] - q[0]) / q[1];
        s.p[2] = b[0] / r[2];
        s.m[2] = -r[0] / r[2];
    } else {
        const float t = b[1] - q[1] * b[0] / r[1];
        s.p[2] = t / q[2];
        s.m[2] = (r[0] * q[1] / r[1] - q[0]) / q[2];
        s.p[1] = b[0] / r[1];
        s.m[1] = -r[0] / r[1];
    }
    return true;
}

bool rows_equal(const int a[3], const int b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool solve_3x3(const Mat3i& am, const Vec3& bv, Sol3& s) {
    int a[3][3];
    float b[3];
    for (int r = 0; r < 3; ++r) {
        b[r] = bv[r];
        for (int c = 0; c < 3; ++c) a[r][c] = am[r][c];
    }
    // Integer arithmetic keeps the singularity test free of a tolerance, provided the products fit
    // in an int.
    const int det = a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) +
                    a[1][0] * (a[2][1] * a[0][2] - a[0][1] * a[2][2]) +
                    a[2][0] * (a[0][1] * a[1][2] - a[1][1] * a[0][2]);
    if (det != 0) {
        for (int k = 0; k < 3; ++k) {
            Mat3 ak{};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) ak[r][c] = c == k ? b[r] : static_cast<float>(a[r][c]);
            s.p[k] = Determinant_3x3_R(ak) / static_cast<float>(det);
            s.m[k] = 0.0f;
            s.idx[k] = 0;
        }
        return true;
    }
    bool zr[3];
    int zero_rows = 0;
    for (int r = 0; r < 3; ++r) {
        zr[r] = zero_count(a[r]) == 3;
        zero_rows += zr[r];
    }
    if (zero_rows == 3) {
        for (int r = 0; r < 3; ++r)
            if (!(std::fabs(b[r]) < Math3D_Epsilon)) return fail("Inconsistent system (3 x 3)");
        for (int k = 0; k < 3; ++k) set_free(s, k);
        return true;
    }
    if (zero_rows == 2) {
        const int r = !zr[0] ? 0 : (!zr[1] ? 1 : 2);
        return solve_1x3(a[r], b[r], s);
    }
    if (zero_rows == 1) {
        int sub[2][3];
        float sb[2];
        int n = 0;
        for (int r = 0; r < 3; ++r) {
            if (zr[r]) continue;
            for (int c = 0; c < 3; ++c) sub[n][c] = a[r][c];
            sb[n++] = b[r];
        }
        return solve_2x3(sub, sb, s);
    }
    // Merge proportional rows.
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    auto multiple_of = [](const int x[3], const int y[3], int f) {
        return x[0] == f * y[0] && x[1] == f * y[1] && x[2] == f * y[2];
    };
    // Rows that are whole multiples of each other describe parallel planes, so the larger takes
    // the coefficients of the smaller and rows_equal can find them below. For (2, 4, 0) and (1, 2,
    // 0), f is 2 at the first column and the first row becomes (1, 2, 0). The factor may be
    // negative.
    for (const auto& pr : pairs) {
        const int r = pr[0], q = pr[1];
        for (int c = 0; c < 3; ++c) {
            if (std::abs(a[r][c]) > std::abs(a[q][c]) && a[q][c] != 0) {
                const int f = a[r][c] / a[q][c];
                if (f != 0 && multiple_of(a[r], a[q], f)) {
                    for (int k = 0; k < 3; ++k) a[r][k] = a[q][k];
                    b[r] = b[q];
                    break;
                }
            }
            if (std::abs(a[r][c]) <= std::abs(a[q][c]) && a[r][c] != 0) {
                const int f = a[q][c] / a[r][c];
                if (f != 0 && multiple_of(a[q], a[r], f)) {
                    for (int k = 0; k < 3; ++k) a[q][k] = a[r][k];
                    b[q] = b[r];
                    break;
                }
            }
        }
    }
    if (rows_equal(a[0], a[1]) && rows_equal(a[1], a[2])) return solve_1x3(a[0], b[0], s);
    if (rows_equal(a[0], a[1])) {
        const int sub[2][3] = {{a[1][0], a[1][1], a[1][2]}, {a[2][0], a[2][1], a[2][2]}};
        const float sb[2] = {b[1], b[2]};
        return solve_2x3(sub, sb, s);
    }
    const int sub[2][3] = {{a[0][0], a[0][1], a[0][2]}, {a[1][0], a[1][1], a[1][2]}};
    const float sb[2] = {b[0], b[1]};
    return solve_2x3(sub, sb, s);
}

void out3(const Sol3& s, Vec3& p, Vec3& m, Vec3i& idx) {
    for (int k = 0; k < 3; ++k) {
        p[k] = s.p[k];
        m[k] = s.m[k];
        idx[k] = s.idx[k];
    }
}
void out2(const Sol2& s, Vec2& p, Vec2& m, Vec2i& idx) {
    for (int k = 0; k < 2; ++k) {
        p[k] = s.p[k];
        m[k] = s.m[k];
        idx[k] = s.idx[k];
    }
}

}  // namespace

void Solve_Integer_System_3x3(const Mat3i& a, const Vec3& b, Vec3& p, Vec3& m, Vec3i& idx) {
    Reset_Math3D_Error();
    Sol3 s;
    if (!solve_3x3(a, b, s)) s = Sol3{};
    out3(s, p, m, idx);
}

// The arguments are copied into plain arrays because the solvers call each other on parts of rows
// held in that form.
void Solve_Integer_System_2x3(const Mat23i& a, const Vec2& b, Vec3& p, Vec3& m, Vec3i& idx) {
    Reset_Math3D_Error();
    const int aa[2][3] = {{a[0][0], a[0][1], a[0][2]}, {a[1][0], a[1][1], a[1][2]}};
    const float bb[2] = {b[0], b[1]};
    Sol3 s;
    if (!solve_2x3(aa, bb, s)) s = Sol3{};
    out3(s, p, m, idx);
}

void Solve_Integer_System_1x3(const Vec3i& a, float t, Vec3& p, Vec3& m, Vec3i& idx) {
    Reset_Math3D_Error();
    const int aa[3] = {a[0], a[1], a[2]};
    Sol3 s;
    if (!solve_1x3(aa, t, s)) s = Sol3{};
    out3(s, p, m, idx);
}

void Solve_Integer_System_1x2(const Vec2i& a, float t, Vec2& p, Vec2& m, Vec2i& idx) {
    Reset_Math3D_Error();
    const int aa[2] = {a[0], a[1]};
    Sol2 s;
    if (!solve_1x2(aa, t, s)) s = Sol2{};
    out2(s, p, m, idx);
}

void Solve_Integer_System_2x2(const Mat2i& a, const Vec2& b, Vec2& p, Vec2& m, Vec2i& idx) {
    Reset_Math3D_Error();
    const int aa[2][2] = {{a[0][0], a[0][1]}, {a[1][0], a[1][1]}};
    const float bb[2] = {b[0], b[1]};
    Sol2 s;
    if (!solve_2x2(aa, bb, s)) s = Sol2{};
    out2(s, p, m, idx);
}

}  // namespace odx
