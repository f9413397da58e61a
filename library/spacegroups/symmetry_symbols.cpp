// Symmetry-element symbols: the intrinsic translation w_g = (1/n) sum W^k w
// separates screws and glides; the fixed points of (W, w - w_g) locate the
// element; a rotoinversion also names its inversion point.
#include "spacegroups/symmetry_symbols.h"

#include <cmath>

namespace odx {

namespace {

using Real_Mat = std::array<std::array<double, 3>, 3>;

double det3(const Real_Mat& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Solves A x = b with pivots taken from the last columns first, so that the
// free coordinates are the first ones ("x,x,z", "x,-x+1/2,1/4"). Writes the
// solution set in operator-text form; false when there is no solution.
bool solution_text(Real_Mat A, std::array<double, 3> b, std::string& text, std::array<double, 3>* direction = nullptr,
                   bool flip = false) {
    // Holds for each row the column it was used to solve; a row left at -1 yields no coordinate.
    int pivot_col[3] = {-1, -1, -1};
    bool used_row[3] = {false, false, false};
    for (int col = 2; col >= 0; --col) {
        int best = -1;
        // The largest remaining entry becomes the pivot to limit rounding errors, and on a tie the
        // lower row index wins. A column without a usable entry is skipped, and its coordinate
        // stays free.
        for (int r = 0; r < 3; ++r)
            if (!used_row[r] && std::fabs(A[r][col]) > 1.0e-8 && (best < 0 || std::fabs(A[r][col]) > std::fabs(A[best][col])))
                best = r;
        if (best < 0) continue;
        used_row[best] = true;
        pivot_col[best] = col;
        double p = A[best][col];
        for (int j = 0; j < 3; ++j) A[best][j] /= p;
        b[best] /= p;
        // The column is cleared in rows already used as well, so no back-substitution is needed
        // afterwards.
        for (int r = 0; r < 3; ++r)
            if (r != best && std::fabs(A[r][col]) > 1.0e-12) {
                double f = A[r][col];
                for (int j = 0; j < 3; ++j) A[r][j] -= f * A[best][j];
                b[r] -= f * b[best];
            }
    }
    // A row without a pivot now reads 0 = b[r], so a remaining b[r] means that no point satisfies
    // the system.
    for (int r = 0; r < 3; ++r)
        if (!used_row[r] && std::fabs(b[r]) > 1.0e-5) return false;
    bool is_pivot[3] = {false, false, false};
    for (int r = 0; r < 3; ++r)
        if (pivot_col[r] >= 0) is_pivot[pivot_col[r]] = true;
    Real_Mat M{};
    std::array<double, 3> t{};
    // Column f of M is the direction in which the solution moves with free coordinate f, and t is
    // the point where the free coordinates are 0. For the mirror "y,x,z" the system reduces to -x
    // + y = 0 with x and z free, so M[1][0] = 1 and the text is "x,x,z".
    for (int f = 0; f < 3; ++f)
        if (!is_pivot[f]) M[f][f] = 1.0;
    for (int r = 0; r < 3; ++r) {
        int p = pivot_col[r];
        if (p < 0) continue;
        t[p] = b[r];
        for (int f = 0; f < 3; ++f)
            if (!is_pivot[f]) M[p][f] = -A[r][f];
    }
    // whole-number coefficients: "2x,x,0" rather than "x,1/2x,0"
    for (int f = 0; f < 3; ++f) {
        if (is_pivot[f]) continue;
        // Scaling a free column only rescales its parameter and leaves the solution set unchanged.
        // The smallest factor is used: (1, 1/2, 0) becomes (2, 1, 0) with k = 2.
        for (int k = 1; k <= 12; ++k) {
            bool ok = true;
            for (int i = 0; i < 3; ++i)
                if (std::fabs(k * M[i][f] - std::nearbyint(k * M[i][f])) > 1.0e-6) ok = false;
            if (ok) {
                for (int i = 0; i < 3; ++i) M[i][f] *= k;
                break;
            }
        }
    }
    // Reversing the free directions describes the same set of points, but turns round the axis
    // against which the sense of rotation is measured.
    if (flip)
        for (int f = 0; f < 3; ++f)
            if (!is_pivot[f])
                for (int i = 0; i < 3; ++i) M[i][f] = -M[i][f];
    // The first free column is returned, which for an axis is the only one. Without a free
    // coordinate the caller's value is left as it was.
    if (direction) {
        for (int f = 0; f < 3; ++f)
            if (!is_pivot[f]) {
                *direction = {M[0][f], M[1][f], M[2][f]};
                break;
            }
    }
    Mat3 mf{};
    Vec3 tf{};
    for (int i = 0; i < 3; ++i) {
        tf[i] = static_cast<float>(t[i]);
        for (int j = 0; j < 3; ++j) mf[i][j] = static_cast<float>(M[i][j]);
    }
    text = Matrix_To_Text(mf, tf);
    return true;
}

std::string fraction_triplet(const std::array<double, 3>& v) {
    return Fraction_Text(static_cast<float>(v[0])) + "," + Fraction_Text(static_cast<float>(v[1])) + "," +
           Fraction_Text(static_cast<float>(v[2]));
}

bool is_zero(const std::array<double, 3>& v) {
    return std::fabs(v[0]) < 1.0e-5 && std::fabs(v[1]) < 1.0e-5 && std::fabs(v[2]) < 1.0e-5;
}

std::array<double, 3> mul(const Real_Mat& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Sense of a rotation R (proper) about u: sign of det[u, x, R x].
char sense(const Real_Mat& R, const std::array<double, 3>& u) {
    // The unit vector x is taken along the smallest component of u so that it cannot be parallel
    // to the axis, which would make the determinant vanish. For "-y,x,z" about (0,0,1), x is
    // (1,0,0), R x is (0,1,0), and the determinant is 1, hence '+'.
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(u[i]) < std::fabs(u[k])) k = i;
    std::array<double, 3> x{};
    x[k] = 1.0;
    std::array<double, 3> rx = mul(R, x);
    Real_Mat m{{{u[0], x[0], rx[0]}, {u[1], x[1], rx[1]}, {u[2], x[2], rx[2]}}};
    return det3(m) > 0.0 ? '+' : '-';
}

// Three-fold axes along body diagonals are oriented as in the Tables: the
// product of the direction components positive ([1-1-1], [-11-1], ...).
bool needs_flip(const std::array<double, 3>& u) {
    // A direction such as (0,0,1) or (1,1,0) is no body diagonal and is left alone. For (1,1,-1)
    // the product is -1, so it is turned into (-1,-1,1).
    for (double c : u)
        if (std::fabs(std::fabs(c) - 1.0) > 1.0e-6) return false;
    return u[0] * u[1] * u[2] < 0.0;
}

// Expects a non-zero glide vector. (0,0,1/2) gives 'c', (1/2,1/2,0) gives 'n' and (1/4,1/4,0)
// gives 'd'; a mixture such as (1/2,1/4,0), or a single quarter, falls through to 'g'.
char glide_letter(const std::array<double, 3>& g) {
    int nz = 0, idx = -1;
    bool halves = true, quarters = true;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(g[i]) > 1.0e-5) {
            ++nz;
            idx = i;
            double a = std::fabs(g[i]);
            if (std::fabs(a - 0.5) > 1.0e-5) halves = false;
            if (std::fabs(a - 0.25) > 1.0e-5 && std::fabs(a - 0.75) > 1.0e-5) quarters = false;
        }
    if (nz == 1 && halves) return static_cast<char>('a' + idx);
    if (nz >= 2 && halves) return 'n';
    if (nz >= 2 && quarters) return 'd';
    return 'g';
}

}  // namespace

std::string Symmetry_Symbol(const Mat3i& rot, const Vec3& tr) {
    const int d = Rotation_Determinant(rot), trace = Rotation_Trace(rot);
    Real_Mat W{}, I{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) W[i][j] = rot[i][j];
    std::array<double, 3> w{tr[0], tr[1], tr[2]};
    int order = 0;
    if (d == 1) order = trace == 3 ? 1 : trace == -1 ? 2 : trace == 0 ? 3 : trace == 1 ? 4 : trace == 2 ? 6 : 0;
    else if (d == -1) order = trace == -3 ? 1 : trace == 1 ? 2 : trace == 0 ? 3 : trace == -1 ? 4 : trace == -2 ? 6 : 0;
    // The trace fits none of the listed orders, or the determinant is not +-1; the empty string
    // tells the caller that there is no symbol.
    if (order == 0) return {};
    if (d == 1 && order == 1) return is_zero(w) ? "1" : "t (" + fraction_triplet(w) + ")";
    Real_Mat A{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A[i][j] = W[i][j] - I[i][j];
    if (d == -1 && order == 1) {
        // The inversion x -> -x + w leaves x = w/2 fixed, so a translation of (1/2,0,0) puts the
        // centre at (1/4,0,0).
        std::array<double, 3> c{0.5 * w[0], 0.5 * w[1], 0.5 * w[2]};
        return "-1 " + fraction_triplet(c);
    }
    if (d == 1 || order == 2) {
        // rotation, screw, mirror or glide
        std::array<double, 3> g{};
        Real_Mat P = I;
        // P holds W^k and starts as the identity, so g sums w, W w, and so on over one full cycle.
        // For "-x,y+1/2,-z" the two terms add up to (0,1,0), and half of that is the screw part
        // (0,1/2,0).
        for (int k = 0; k < order; ++k) {
            std::array<double, 3> pw = mul(P, w);
            for (int i = 0; i < 3; ++i) g[i] += pw[i];
            Real_Mat Q{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) Q[i][j] = W[i][0] * P[0][j] + W[i][1] * P[1][j] + W[i][2] * P[2][j];
            P = Q;
        }
        for (auto& x : g) x /= order;
        // A screw or glide has no fixed points. Taking its intrinsic part away leaves an operation
        // that has them, and they lie on the axis or plane to be named.
        std::array<double, 3> wl{w[0] - g[0], w[1] - g[1], w[2] - g[2]};
        std::string loc;
        std::array<double, 3> u{};
        if (!solution_text(A, {-wl[0], -wl[1], -wl[2]}, loc, &u)) return {};
        // The direction is known only after the first solution, so a diagonal pointing the wrong
        // way is solved again with flip; this updates both the location text and u, which the
        // sense below uses.
        if (order == 3 && d == 1 && needs_flip(u)) solution_text(A, {-wl[0], -wl[1], -wl[2]}, loc, &u, true);
        std::string kind;
        if (d == -1) {
            kind = is_zero(g) ? "m" : std::string(1, glide_letter(g));
        } else {
            kind = std::to_string(order);
            // A half turn equals its own inverse, so a two-fold axis gets no sense.
            if (order > 2) kind += sense(W, u);
        }
        if (!is_zero(g)) return kind + " (" + fraction_triplet(g) + ") " + loc;
        return kind + " " + loc;
    }
    // rotoinversion -3, -4, -6: inversion point and the axis through it
    std::string point;
    if (!solution_text(A, {-w[0], -w[1], -w[2]}, point)) return {};
    Real_Mat mw{}, B{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            mw[i][j] = -W[i][j];
            // -W is the proper rotation inside the rotoinversion. Its axis through p satisfies -W
            // (x - p) = x - p, which is B x = B p with B = -W - I.
            B[i][j] = mw[i][j] - I[i][j];
        }
    // inversion point p solves (W - I) p = -w
    Real_Mat A2 = A;
    std::array<double, 3> p{};
    {
        // Cramer's rule: A is invertible here
        double D = det3(A2);
        for (int c = 0; c < 3; ++c) {
            Real_Mat T = A2;
            for (int r = 0; r < 3; ++r) T[r][c] = -w[r];
            p[c] = det3(T) / D;
        }
    }
    std::array<double, 3> bp = mul(B, p);
    std::string axis;
    std::array<double, 3> u{};
    if (!solution_text(B, bp, axis, &u)) return {};
    if (order == 3 && needs_flip(u)) solution_text(B, bp, axis, &u, true);
    // The sense is that of the proper part -W, not of W. For "y,-x,-z+1/2" the inversion point is
    // (0,0,1/4), -W is "-y,x,z", and the symbol becomes "-4+ 0,0,z; 0,0,1/4".
    std::string kind = "-" + std::to_string(order) + sense(mw, u);
    return kind + " " + axis + "; " + fraction_triplet(p);
}

// The symbol stays empty when the text cannot be read, with the error state set, and also when
// Symmetry_Symbol recognises no operation, with the error state clear.
void Symmetry_Symbol_From_Text(std::string_view text, std::string& symbol, std::size_t length) {
    symbol.clear();
    Mat3i rot{};
    Vec3 tr{};
    Read_Symmetry_Operator(text, rot, tr);
    if (Symmetry_Error_Flag) return;
    symbol = Symmetry_Symbol(rot, tr);
    if (length > 0 && symbol.size() > length) symbol.resize(length);
}

}  // namespace odx
