/*
 * Computes the cell of a transformed basis and reduces a lattice to its Niggli cell, working on
 * squared lengths and dot products instead of vectors. The Reduce_ functions turn their input into
 * a Niggli_Form, send it through reduce_form to niggli_reduction and convert the result back. The
 * reduction keeps no record of its steps; the transformation is recovered afterwards by
 * search_unimodular, which compares cells. Errors go to the cell module's shared state, which some
 * entry points clear first and others leave standing.
 */
#include "cell/niggli_reduction.h"

#include <cmath>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"

namespace odx {

namespace {

// Cell parameters of a form with diagonal A, B, C and off-diagonal terms D = b.c,
// E = a.c, F = a.b.
Cell_Params params_of_form(float A, float B, float C, float D, float E, float F) {
    // A, B and C must be positive: their roots divide the dot products to give the cosines.
    const float a = std::sqrt(A), b = std::sqrt(B), c = std::sqrt(C);
    return {a, b, c, Acos_Deg_sp(D / (b * c)), Acos_Deg_sp(E / (a * c)), Acos_Deg_sp(F / (a * b))};
}

Cell_Params params_of_metric(const Mat3& g) {
    // The off-diagonal terms go in as b.c, a.c, a.b, so that the angles come out as alpha, beta,
    // gamma.
    return params_of_form(g[0][0], g[1][1], g[2][2], g[1][2], g[0][2], g[0][1]);
}

void define_from_params(const Cell_Params& p, Cell_Type& cell) {
    Define_Cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
}

// Cell of a Niggli form given by A, B, C, xi = 2D, eta = 2E, zeta = 2F.
void define_from_form(float A, float B, float C, float xi, float eta, float zeta, Cell_Type& cell) {
    define_from_params(params_of_form(A, B, C, xi / 2.0f, eta / 2.0f, zeta / 2.0f), cell);
}

Niggli_Form form_of_metric(const Mat3& gd) {
    return {{{gd[0][0], gd[1][1], gd[2][2]}, {gd[1][2], gd[0][2], gd[0][1]}}};
}

bool niggli_reduction(Niggli_Form& n, Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation);

// Reduces the form and hands out what the caller asked for; false (the cell module's
// error set) when the pass limit was reached. A reduced cell that Define_Cell rejects
// leaves its own message and is still handed out.
bool reduce_form(Niggli_Form& n, Niggli_Ratios* ratios, Mat3* transformation, Cell_Type& reduced) {
    // The cell is requested on every call because niggli_reduction derives a transformation only
    // alongside a reduced cell; callers can thus ask for the matrix alone.
    return niggli_reduction(n, ratios, &reduced, transformation);
}

}  // namespace

namespace detail {

Cell_Params transformed_params(const Mat3& gd, const Mat3& m) {
    // With the new vectors as rows of M, M G M^T is their metric, so no Cartesian basis is needed.
    return params_of_metric(matrix_product(matrix_product(m, gd), transpose(m)));
}

// Exhaustive search, cut down by solving det = 1 for the last entry. The first match wins, so
// another loop order could return a different, equally valid matrix. Rejected candidates are also
// stored in m, which therefore holds no result after false.
bool search_unimodular(const Mat3& gd, const Cell_Params& target, float tol, Mat3& m) {
    // Columns c1, c2, c3 of M; det = c3 . (c1 x c2), accumulated along the loops.
    int c1[3], c2[3], c3[3];
    for (c1[0] = -2; c1[0] <= 2; ++c1[0])
        for (c1[1] = -2; c1[1] <= 2; ++c1[1])
            for (c1[2] = -2; c1[2] <= 2; ++c1[2])
                for (c2[0] = -2; c2[0] <= 2; ++c2[0])
                    for (c2[1] = -2; c2[1] <= 2; ++c2[1])
                        for (c2[2] = -2; c2[2] <= 2; ++c2[2]) {
                            const int w[3] = {c1[1] * c2[2] - c1[2] * c2[1], c1[2] * c2[0] - c1[0] * c2[2],
                                              c1[0] * c2[1] - c1[1] * c2[0]};
                            // Dependent columns c1 and c2 cannot give determinant 1 with any c3.
                            if (w[0] == 0 && w[1] == 0 && w[2] == 0) continue;
                            for (c3[0] = -2; c3[0] <= 2; ++c3[0])
                                for (c3[1] = -2; c3[1] <= 2; ++c3[1]) {
                                    const int partial = w[0] * c3[0] + w[1] * c3[1];
                                    int lo = -2, hi = 2;
                                    if (w[2] == 0) {
                                        // c3[2] has dropped out of the determinant, so either all
                                        // five of its values qualify or none does.
                                        if (partial != 1) continue;
                                    } else {
                                        // At most one value of c3[2] remains. For c1 = (1,0,0), c2
                                        // = (0,1,0) and c3 starting 0, 0, w[2] is 1 and rest is 1,
                                        // so c3[2] = 1: the identity.
                                        const int rest = 1 - partial;
                                        if (rest % w[2] != 0) continue;
                                        lo = hi = rest / w[2];
                                        if (lo < -2 || lo > 2) continue;
                                    }
                                    for (c3[2] = lo; c3[2] <= hi; ++c3[2]) {
                                        Mat3 t{};
                                        for (int i = 0; i < 3; ++i) {
                                            t[i][0] = static_cast<float>(c1[i]);
                                            t[i][1] = static_cast<float>(c2[i]);
                                            t[i][2] = static_cast<float>(c3[i]);
                                        }
                                        const Cell_Params p = transformed_params(gd, t);
                                        float diff = 0.0f;
                                        // Lengths and degrees are summed as they stand: 0.1 off in
                                        // an edge and 0.15 in an angle make 0.25, which passes a
                                        // tol of 0.3.
                                        for (int k = 0; k < 6; ++k) diff += std::fabs(p[k] - target[k]);
                                        if (diff < tol) {
                                            m = t;
                                            return true;
                                        }
                                        m = t;
                                    }
                                }
                        }
    return false;
}

}  // namespace detail

void Cell_From_Transformation(const Cell_Type& cell, const Mat3& m, Cell_Type& new_cell, std::string_view convention) {
    const bool columns = convention.size() >= 2 && ((convention[0] == 'i' && convention[1] == 't') ||
                                                    (convention[0] == 'I' && convention[1] == 'T'));
    // p holds the new vectors as columns in either convention, which the product P^T G P below
    // relies on. On a cubic cell of edge 5, the row (1,1,0) gives a squared length of 50 and an
    // edge of 7.071.
    const Mat3 p = columns ? m : transpose(m);
    const Mat3 g = matrix_product(matrix_product(transpose(p), cell.GD), p);
    define_from_params(params_of_metric(g), new_cell);
}

void Niggli_Cell_NiggliMat(Niggli_Form& n, Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation) {
    // The bool is dropped, so the pass limit shows only in the cell error; n then holds the form
    // reached so far.
    niggli_reduction(n, ratios, reduced_cell, transformation);
}

namespace {

// The reduction itself; false when the pass limit was reached.
bool niggli_reduction(Niggli_Form& n, Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation) {
    float A = n[0][0], B = n[0][1], C = n[0][2];
    float xi = 2.0f * n[1][0], eta = 2.0f * n[1][1], zeta = 2.0f * n[1][2];
    // The sixth root of the product of squared edges is the geometric mean edge, so the tolerance
    // scales with the cell: edges of 10 give 0.001.
    const float eps = 1.0e-4f * std::pow(A * B * C, 1.0f / 6.0f);
    const bool want_matrix = transformation && reduced_cell;
    Cell_Type input;
    // Taken before the loop changes the form, because the matrix search needs the starting metric.
    if (want_matrix) define_from_form(A, B, C, xi, eta, zeta, input);

    // Within the tolerance band sgn gives 1, a usable factor for reduce, whereas f3 gives 0 so
    // that step 3 can recognise a vanishing term.
    auto sgn = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };
    auto f3 = [eps](float x) { return std::fabs(x) < eps ? 0 : (x < -eps ? -1 : 1); };
    bool reduced = false;
    // A change that may upset the ordering restarts the pass; only a pass that falls through all
    // the steps ends the loop.
    for (int pass = 1; pass <= 100 && !reduced; ++pass) {
        // 1
        if (B < A - eps || (std::fabs(A - B) <= eps && std::fabs(eta) < std::fabs(xi) - eps)) {
            Exchange_Reals(A, B);
            // Exchanging a and b also exchanges their products with c; zeta, built from a.b, is
            // unaffected.
            Exchange_Reals(xi, eta);
        }
        // 2
        if (C < B - eps || (std::fabs(B - C) <= eps && std::fabs(zeta) < std::fabs(eta) - eps)) {
            Exchange_Reals(B, C);
            Exchange_Reals(eta, zeta);
            // The new B may be below A: 16, 36, 9 becomes 16, 9, 36 here and 9, 16, 36 on the next
            // pass.
            continue;
        }
        // 3
        if (f3(xi) * f3(eta) * f3(zeta) == 1) {
            // Reversing a basis vector flips two signs at once, so the sign of the product is
            // fixed: -, -, + can become all positive, but +, +, - only all negative. A term near
            // zero makes the product 0 and takes the other branch.
            xi = std::fabs(xi);
            eta = std::fabs(eta);
            zeta = std::fabs(zeta);
        } else {
            xi = -std::fabs(xi);
            eta = -std::fabs(eta);
            zeta = -std::fabs(zeta);
        }
        // 4 to 6: reduce an off-diagonal term x against the diagonal term d, adding to t;
        // y is the term compared with 2y < z, z the third.
        auto reduce = [eps, &sgn](float d, float& t, float& x, float& y, float z) {
            // The first test finds a term larger than its diagonal; the other two settle the ties
            // x = d and x = -d.
            if (!(d < std::fabs(x) - eps || (std::fabs(x - d) <= eps && 2.0f * y < z - eps) ||
                  (std::fabs(x + d) <= eps && z < -eps)))
                return false;
            const float s = sgn(x);
            // Subtracts s times the vector of d from the vector of t. The old x is needed here, so
            // x changes last. B = 9, C = 25, xi = 12 give C = 25 + 9 - 12 = 22 and xi = 12 - 18 =
            // -6.
            t = t + d - x * s;
            y = y - z * s;
            x = x - 2.0f * d * s;
            return true;
        };
        if (reduce(B, C, xi, eta, zeta)) continue;
        if (reduce(A, C, eta, xi, zeta)) continue;
        if (reduce(A, B, zeta, xi, eta)) continue;
        // 7
        const float S = A + B + xi + eta + zeta;
        // S is the squared length of a + b + c minus C, so a negative S means that this diagonal
        // is shorter than c and should replace it.
        if (S < -eps || (std::fabs(S) < eps && 2.0f * (A + eta) + zeta > eps)) {
            C = C + S;
            xi = xi + zeta + 2.0f * B;
            eta = eta + zeta + 2.0f * A;
            continue;
        }
        reduced = true;
    }
    n = {{{A, B, C}, {xi / 2.0f, eta / 2.0f, zeta / 2.0f}}};
    if (!reduced) {
        detail::set_cell_error(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
        return false;
    }
    if (ratios) *ratios = {A / C, B / C, xi / C, eta / C, zeta / C};
    if (!reduced_cell) return true;
    define_from_form(A, B, C, xi, eta, zeta, *reduced_cell);
    if (!want_matrix) return true;
    const Cell_Params target = {reduced_cell->lengths[0], reduced_cell->lengths[1], reduced_cell->lengths[2],
                                reduced_cell->angles[0],  reduced_cell->angles[1],  reduced_cell->angles[2]};
    Mat3 m{};
    // An identity result can mean an already reduced cell or that no matrix within the entry range
    // matched.
    if (!detail::search_unimodular(input.GD, target, 0.3f, m))
        m = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    *transformation = m;
    return true;
}

}  // namespace

void Reduce_Params_Niggli(Cell_Params& params, Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation) {
    const float ca = Cos_Deg_sp(params[3]), cb = Cos_Deg_sp(params[4]), cg = Cos_Deg_sp(params[5]);
    const float a = params[0], b = params[1], c = params[2];
    Niggli_Form n = {{{a * a, b * b, c * c}, {b * c * ca, a * c * cb, a * b * cg}}};
    Cell_Type cell;
    // On failure params keeps its input values. On success it is updated even when reduced_cell is
    // given, unlike the cell in Reduce_Cell_Niggli.
    if (!reduce_form(n, ratios, transformation, cell)) return;
    if (reduced_cell) *reduced_cell = cell;
    params = params_of_form(n[0][0], n[0][1], n[0][2], n[1][0], n[1][1], n[1][2]);
}

void Reduce_Cell_Niggli(Cell_Type& cell, Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation) {
    Reset_Cell_Error();
    Niggli_Form n = form_of_metric(cell.GD);
    Cell_Type red;
    // Working through red leaves cell intact when the pass limit is reached.
    if (!reduce_form(n, ratios, transformation, red)) return;
    if (reduced_cell) *reduced_cell = red;
    else cell = red;
}

void Reduce_Scalars_Niggli(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                           Niggli_Ratios* ratios, Cell_Type* reduced_cell, Mat3* transformation) {
    // Needed before the flag test below, where an error left from an earlier call would stop a
    // valid cell.
    Reset_Cell_Error();
    // Each angle must be at least one degree below the sum of the other two: 60, 60, 119 passes,
    // while the flat 60, 60, 120 is refused.
    if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
        detail::set_cell_error(" The provided angles cannot set a unit cell!");
        return;
    }
    Cell_Type cell;
    Define_Cell({a, b, c}, {alpha, beta, gamma}, cell);
    if (Cell_Error_Flag) return;
    Niggli_Form n = form_of_metric(cell.GD);
    Cell_Type red;
    if (!reduce_form(n, ratios, transformation, red)) return;
    // With reduced_cell given, the six scalars keep their input values.
    if (reduced_cell) {
        *reduced_cell = red;
        return;
    }
    a = red.lengths[0];
    b = red.lengths[1];
    c = red.lengths[2];
    alpha = red.angles[0];
    beta = red.angles[1];
    gamma = red.angles[2];
}

void Reduce_Vectors_Niggli(const Vec3& u, const Vec3& v, const Vec3& w, Niggli_Ratios* ratios,
                           Cell_Type* reduced_cell, Mat3* transformation) {
    // This is the signed volume; fabs admits left-handed sets, and the threshold is absolute,
    // whatever the size of the vectors.
    if (std::fabs(Triple_Product_R(u, v, w)) < 1.0e-4f) {
        detail::set_cell_error(" The three input vectors are nor linearly independent!");
        return;
    }
    // Dot products lose the orientation in space; a matched transformation still applies to u, v
    // and w as the old vectors.
    Niggli_Form n = {{{dot_product(u, u), dot_product(v, v), dot_product(w, w)},
                      {dot_product(v, w), dot_product(w, u), dot_product(u, v)}}};
    Cell_Type red;
    if (!reduce_form(n, ratios, transformation, red)) return;
    if (reduced_cell) *reduced_cell = red;
}

}  // namespace odx
