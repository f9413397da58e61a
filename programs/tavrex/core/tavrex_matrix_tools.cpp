/*
 * Turns cell lengths and angles in degrees into a Cartesian or metric matrix, and does the small
 * matrix algebra applied to such matrices. Results come back through reference arguments or by
 * value, and nothing is kept between calls. The determinant and the inverse both rest on the
 * cofactors, and lengths go through the matrix-vector product. The last function stands apart: it
 * fills a transformation matrix from text, one element per call.
 */
#include "tavrex/core/tavrex_matrix_tools.h"

#include <cctype>
#include <cmath>
#include <numbers>

#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

float radians(float degrees) { return degrees * static_cast<float>(std::numbers::pi) / 180.0f; }

}  // namespace

float calcul_transmission(float mu, float t) { return std::exp(-mu * t); }

void calcul_cart_matrix(const Real3& lengths, const Real3& angles, Real33& m) {
    const float ca = std::cos(radians(angles[0])), sa = std::sin(radians(angles[0]));
    const float cb = std::cos(radians(angles[1])), sb = std::sin(radians(angles[1]));
    const float cg = std::cos(radians(angles[2]));
    // Cosine of the reciprocal gamma angle; alpha and beta must not be 0 or 180 degrees, since
    // their sines divide here.
    const float cgs = (ca * cb - cg) / (sa * sb);
    // a rounded cosine above 1 would give a NaN sine into the orthogonalisation matrix
    const float sgs = std::sqrt(std::max(0.0f, 1.0f - cgs * cgs));
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    // The columns are the cell axes a, b and c in Cartesian components, so the matrix times
    // fractional coordinates gives a Cartesian vector. With three 90 degree angles it reduces, up
    // to rounding, to a, b, c on the diagonal.
    m = {{{a * sb * sgs, 0.0f, 0.0f}, {-a * sb * cgs, b * sa, 0.0f}, {a * cb, b * ca, c}}};
}

// Each off-diagonal term takes the angle between its two axes: gamma for ab, beta for ac, alpha
// for bc.
void calcul_metric_tensor(const Real3& lengths, const Real3& angles, Real33& g) {
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    const float ab = a * b * std::cos(radians(angles[2]));
    const float ac = a * c * std::cos(radians(angles[1]));
    const float bc = b * c * std::cos(radians(angles[0]));
    g = {{{a * a, ab, ac}, {ab, b * b, bc}, {ac, bc, c * c}}};
}

// `c` must be a different object from `m`, because elements of `m` are still read after the first
// ones of `c` are written.
void cofactor_matrix(const Real33& m, Real33& c) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // For i = 0, j = 1 this picks rows 1, 2 and columns 2, 0, giving m12*m20 - m10*m22,
            // already with its minus sign.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cyclic order of the remaining rows and columns carries the sign (-1)^(i+j).
            c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
}

float matrix_determinant(const Real33& m) {
    Real33 c{};
    cofactor_matrix(m, c);
    return m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
}

void calcul_inverse_matrix(const Real33& m, Real33& inverse, int& singular) {
    Real33 c{};
    cofactor_matrix(m, c);
    const float det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    if (std::fabs(det) < 1e-8f) {  // a near-zero determinant would fill the inverse with infinities
        singular = 1;
        return;
    }
    singular = 0;
    // The inverse is the transposed cofactor matrix over the determinant, hence c[j][i]. The
    // cofactors are held locally, so `inverse` may be `m` itself.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inverse[i][j] = c[j][i] / det;
}

void matrix_vector_product(const Real33& m, const Real3& x, Real3& y) {
    // Built in a local so that `x` and `y` may be the same vector.
    Real3 r{};
    for (int i = 0; i < 3; ++i) r[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
    y = r;
}

void calcul_cart_length(const Real33& m, const Real3& x, float& length) {
    Real3 v{};
    matrix_vector_product(m, x, v);
    length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void scalar_product(const Real3& u, const Real3& v, float& s) { s = u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

void transpose_matrix(const Real33& m, Real33& t) {
    // The local copy allows transposing a matrix onto itself.
    Real33 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = m[j][i];
    t = r;
}

Real3 apply_matrix_to_vector(const Real33& m, const Real3& x) {
    Real3 y{};
    matrix_vector_product(m, x, y);
    return y;
}

Real33 matrix_product(const Real33& a, const Real33& b) {
    Real33 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

void decode_abc_term(const std::string& term, int row, char letter, Real33& m, int term_length) {
    const int column = letter - 'A';
    // A row or letter out of range leaves the matrix as it was, whereas a valid letter missing
    // from the term sets its element to 0.
    if (row < 1 || row > 3 || column < 0 || column > 2) return;
    // A negative length, cast to an unsigned size, would take in the whole term; it is held at 0.
    const std::string t = term.substr(0, static_cast<std::size_t>(std::max(0, term_length)));
    const std::size_t p = t.find(letter);
    float& e = m[row - 1][column];
    if (p == std::string::npos) {
        e = 0.0f;
    } else if (p == 0) {
        e = 1.0f;
    } else if (t[p - 1] == '+') {
        e = 1.0f;
    } else if (t[p - 1] == '-') {
        e = -1.0f;
    } else {
        // The coefficient is the number or fraction just in front of the letter (2A, 12A,
        // 1/2A, 0.5A), negative after a "-"; another character in front of the letter counts 0.
        std::size_t start = p;
        while (start > 0 && (std::isdigit(static_cast<unsigned char>(t[start - 1])) || t[start - 1] == '.' ||
                             t[start - 1] == '/'))
            --start;
        float value = 0.0f;
        if (start < p && !read_real_or_fraction(t.substr(start, p - start), value)) value = 0.0f;
        // For "-1/2B" and row 2, the walk back from B stops at index 1, "1/2" reads as 0.5, and
        // the "-" before it makes m[1][1] = -0.5.
        e = start >= 1 && t[start - 1] == '-' ? -value : value;
    }
}

}  // namespace tavrex
