/*
 * Derives lattice quantities from a cell: in-plane vectors and two-fold axes by enumerating small
 * integer vectors, and primitive cells, the crystal family and matrix derivatives by direct
 * formula. The entry points do not call one another; they read a Cell_Type whose metric, volume
 * and Cr_Orth_cel are already filled, and write to outputs supplied by the caller.
 * Search_Matching_Cells hands its work to the search in the Niggli module, so both share one
 * enumeration order and one match test. The plane and matching searches report failure through ok,
 * the crystal family through the cell module's error.
 */
#include "cell/lattice_searches.h"

#include <cmath>
#include <cstdlib>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/index_sort.h"
#include "math/integer_utilities.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

// Halves round away from zero, so 3.5 becomes 4; the index ranges in Plane_Basis_From_HKL rest on
// this.
int nint(float x) { return static_cast<int>(std::lround(x)); }

// Squared length of the integer vector v under the metric g, found without going through Cartesian
// components.
float quad(const Mat3& g, const Vec3i& v) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s += static_cast<float>(v[i]) * g[i][j] * static_cast<float>(v[j]);
    return s;
}

Vec3 column(const Mat3& m, int j) { return {m[0][j], m[1][j], m[2][j]}; }

Vec3 combine(const Vec3& a, const Vec3& b, const Vec3& c, float u, float v, float w) {
    return {u * a[0] + v * b[0] + w * c[0], u * a[1] + v * b[1] + w * c[1], u * a[2] + v * b[2] + w * c[2]};
}

// Negated when two or three components are negative, or one is negative and two are zero.
void normalise_sign(Vec3i& v) {
    int neg = 0, zero = 0;
    for (int x : v) {
        neg += x < 0;
        zero += x == 0;
    }
    // (-1,-2,1) becomes (1,2,-1) and (0,-1,0) becomes (0,1,0), while (1,-1,0) stays because it has
    // only one zero.
    if (neg >= 2 || (neg == 1 && zero == 2))
        for (int& x : v) x = -x;
}

}  // namespace

// Walks index pairs on two axes and solves axis . v = 0 for the third index, keeping the two
// shortest non-parallel solutions. The in-plane vectors are written even on failure, so they mean
// something only when ok is true.
void Plane_Basis_From_HKL(float limit, const Vec3i& axis, const Cell_Type& cell, Lattice_Plane_Record& plane,
                          bool& ok, bool direct) {
    plane.Axis = axis;
    plane.Plane_Number = 0;
    ok = false;
    // n ends at the component of largest magnitude, which is zero only for a zero axis, so it can
    // serve as the divisor r.
    int n = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(axis[i]) > std::abs(axis[n])) n = i;
    Vec3i ax = axis;
    int r = ax[n];
    if (r < 0) {
        for (int& x : ax) x = -x;
        r = -r;
    }
    Vec3i first = {71, 121, 113}, second = {117, 91, -111};
    if (r != 0) {  // a zero axis defines no plane
        const int i1 = n == 0 ? 1 : 0, i2 = n == 2 ? 1 : 2;
        const int L = 3 * r;
        const Mat3& g = direct ? cell.GD : cell.GR;
        // quad gives squared lengths, so the limit is squared too. A reciprocal vector has length
        // 1/d: a d-spacing limit of 2 allows squared lengths up to 0.25.
        const float lim = direct ? limit * limit : 1.0f / (limit * limit);
        int n1, n2;
        if (direct) {
            // With r = 2, a limit of 10 on an edge of 4 gives min(6, nint(3.5)) = 4 steps each
            // way.
            n1 = std::min(L, nint(limit / cell.lengths[i1] + 1.0f));
            n2 = std::min(L, nint(limit / cell.lengths[i2] + 1.0f));
        } else {
            n1 = std::min(L, nint(cell.lengths[i1] / limit + 1.0f));
            n2 = std::min(L, nint(cell.lengths[i2] / limit + 1.0f));
        }
        float len1 = 1.0e5f, len2 = 1.0e5f;
        int found1 = 0, found2 = 0;
        for (int k = n1; k >= -n1; --k)
            for (int l = n2; l >= -n2; --l) {
                if (k == 0 && l == 0) continue;
                // The third index must come out whole. For axis (1,1,2), k = 1 and l = 1 give K =
                // -2 and v = (1,1,-1); k = 1 and l = 0 give K = -1, which 2 does not divide.
                const int K = -(k * ax[i1] + l * ax[i2]);
                if (K % r != 0) continue;
                Vec3i v{};
                v[i1] = k;
                v[i2] = l;
                v[n] = K / r;
                const float s = quad(g, v);
                if (s > lim || s < 1.0e-20f) continue;
                if (s < len1) {
                    // A new shortest vector pushes the old one into second place unless the two
                    // are parallel, as when (1,0,0) follows (2,0,0); second is then kept.
                    if (!Proportional_Vectors_I(first, v, 3)) {
                        second = first;
                        len2 = len1;
                        // The first hit displaces only a start value, which must not count as a
                        // vector found.
                        if (found1 > 0) ++found2;
                    }
                    first = v;
                    len1 = s;
                    ++found1;
                } else if (s < len2 && !Proportional_Vectors_I(v, first, 3)) {
                    second = v;
                    len2 = s;
                    ++found2;
                }
            }
        ok = found1 > 0 && found2 > 0;
    }
    normalise_sign(first);
    normalise_sign(second);
    plane.In_Plane_1 = first;
    plane.In_Plane_2 = second;
}

// Le Page search: a direct row t is accepted as an axis when a reciprocal row tau lies within
// tolerance of its direction and their integer product is 1 or 2.
void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Axes_Record& axes) {
    axes = Twofold_Axes_Record{};
    const Vec3 a = column(cell.Cr_Orth_cel, 0), b = column(cell.Cr_Orth_cel, 1), c = column(cell.Cr_Orth_cel, 2);
    axes.Basis_A = a;
    axes.Basis_B = b;
    axes.Basis_C = c;
    const float v = cell.volume;
    // Divided by the volume, these become the reciprocal basis, with a . as = 1 and a . bs = 0;
    // that is why the integer m below equals |t . tau|.
    Vec3 as = Vector_Product_R(b, c), bs = Vector_Product_R(c, a), cs = Vector_Product_R(a, b);
    for (int k = 0; k < 3; ++k) {
        as[k] /= v;
        bs[k] /= v;
        cs[k] /= v;
    }
    Twofold_Axes_Record found;
    int n = 0;
    const Vec3i probe = {17, 41, 71};
    // u stays at 0 or above because t and -t are one axis. Testing n in all three loops stops the
    // search before the fixed-size arrays overflow.
    for (int u = 2; u >= 0 && n < Max_Twofold_Axes; --u)
        for (int vv = 2; vv >= -2 && n < Max_Twofold_Axes; --vv)
            for (int w = 2; w >= -2 && n < Max_Twofold_Axes; --w) {
                const Vec3i row = {u, vv, w};
                if (!Coprime_Components(row, 2)) continue;
                const Vec3 t = combine(a, b, c, float(u), float(vv), float(w));
                bool done = false;
                for (int h = 2; h >= 0 && !done; --h)
                    for (int k = 2; k >= -2 && !done; --k)
                        for (int l = 2; l >= -2 && !done; --l) {
                            const Vec3i rec = {h, k, l};
                            if (!Coprime_Components(rec, 2)) continue;
                            const int m = std::abs(u * h + vv * k + w * l);
                            if (m != 1 && m != 2) continue;
                            const Vec3 tau = combine(as, bs, cs, float(h), float(k), float(l));
                            // The cross product has length |t||tau| sin and m is |t||tau| cos of
                            // the same angle, so the arctangent gives the deviation in degrees
                            // without normalising either vector.
                            const float dev =
                                Atan_Deg_sp(vector_length(Vector_Product_R(t, tau)) / static_cast<float>(m));
                            if (dev > tolerance) continue;
                            done = true;  // the first reciprocal row that passes decides
                            bool is_new = true;
                            // The triple product vanishes for parallel rows, so (0,1,0) and
                            // (0,-1,0), both reached at u = 0, count once.
                            for (int j = 0; j < n; ++j)
                                if (Triple_Product_I(probe, row, found.Direct_Rows[j]) == 0) is_new = false;
                            if (!is_new) continue;
                            found.Cartesian_Axes[n] = t;
                            found.Direct_Rows[n] = row;
                            found.Reciprocal_Rows[n] = rec;
                            found.Row_Products[n] = m;
                            found.Deviations[n] = dev;
                            found.Axis_Lengths[n] = vector_length(t);
                            ++n;
                        }
            }
    std::array<int, Max_Twofold_Axes> order{};
    if (n > 0) SORT_Real(found.Axis_Lengths, n, order);
    for (int j = 0; j < n; ++j) {
        // Every array is copied through the same index, so entry j of each still describes the
        // same axis.
        const int o = order[j];
        axes.Cartesian_Axes[j] = found.Cartesian_Axes[o];
        axes.Direct_Rows[j] = found.Direct_Rows[o];
        axes.Reciprocal_Rows[j] = found.Reciprocal_Rows[o];
        axes.Row_Products[j] = found.Row_Products[o];
        axes.Deviations[j] = found.Deviations[o];
        axes.Axis_Lengths[j] = found.Axis_Lengths[o];
    }
    axes.N_Axes = n;
    axes.Tolerance = tolerance;
}

// Only the first non-blank character counts, in either case. A letter without a matrix below, P
// included, returns the cell itself and the identity.
void Primitive_Cell_Of_Lattice(std::string_view lattice, const Cell_Type& cell, Cell_Type& primitive_cell, Mat3& m) {
    const std::string first = Upper_Case(ftext::skip_blanks(lattice).substr(0, 1));
    const char letter = first.empty() ? ' ' : first[0];  // first[0] of an empty text would read past it
    const float h = 0.5f, t1 = 0.33333334f, t2 = 0.6666667f;
    // The determinants are 1/2 for A, B, C and I, 1/3 for R and 1/4 for F: the primitive share of
    // the centred volume. The R matrix expects hexagonal axes.
    switch (letter) {
        case 'A': m = {{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
        case 'B': m = {{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
        case 'C': m = {{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
        case 'I': m = {{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
        case 'R': m = {{{t2, t1, t1}, {-t1, t1, t1}, {-t1, -t2, t1}}}; break;
        case 'F': m = {{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
        default:
            primitive_cell = cell;
            m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
            return;
    }
    // For F on a cube of edge 4 the vectors are (2,0,2), (2,2,0) and (0,2,2): edges 2.828, cosines
    // 4/8 and angles of 60 degrees.
    Vec3 v[3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            v[i][k] = cell.Cr_Orth_cel[k][0] * m[i][0] + cell.Cr_Orth_cel[k][1] * m[i][1] + cell.Cr_Orth_cel[k][2] * m[i][2];
    const Vec3 l = {vector_length(v[0]), vector_length(v[1]), vector_length(v[2])};
    const Vec3 ang = {Acos_Deg_sp(dot_product(v[1], v[2]) / (l[1] * l[2])),
                      Acos_Deg_sp(dot_product(v[0], v[2]) / (l[0] * l[2])),
                      Acos_Deg_sp(dot_product(v[0], v[1]) / (l[0] * l[1]))};
    Define_Cell(l, ang, primitive_cell);
}

void Search_Matching_Cells(const Cell_Type& cell, const Cell_Params& target, Mat3& m, bool& ok, float tolerance) {
    // m is overwritten on failure too, so ok has to be read first.
    ok = detail::search_unimodular(cell.GD, target, tolerance, m);
}

void Crystal_Family_From_Cell(const Cell_Type& cell, std::string& family, std::string& symbol, std::string& system) {
    family.clear();
    symbol.clear();
    system.clear();
    // One absolute tolerance serves lengths and degrees: 90.00005 counts as 90, 90.001 does not.
    auto eq = [](float x, float y) { return std::fabs(x - y) < 1.0e-4f; };
    const Vec3& l = cell.lengths;
    const Vec3& an = cell.angles;
    // Both comparisons are with a, so with right angles 5, 5, 7 is tetragonal, while 5, 7, 5 ends
    // in the error.
    const bool ab = eq(l[1], l[0]), ac = eq(l[2], l[0]);
    auto set = [&](const char* f, const char* s, const char* y) {
        family = f;
        symbol = s;
        system = y;
    };
    // Since set is not called on this path, the three strings stay empty.
    auto error = [] { detail::set_cell_error(" Error obtaining Crystal Familiy"); };
    const bool all = eq(an[0], an[1]) && eq(an[0], an[2]);
    if (all) {
        if (!eq(an[0], 90.0f)) {
            if (ab && ac) set("Hexagonal", "h", "Trigonal");
            else error();
        } else if (!ab && !ac) {
            set("Orthorhombic", "o", "Orthorhombic");
        } else if (ab && !ac) {
            set("Tetragonal", "t", "Tetragonal");
        } else if (ab && ac) {
            set("Cubic", "c", "Cubic");
        } else {
            error();
        }
    } else if (eq(an[0], an[1])) {
        if (eq(an[2], 120.0f)) {
            if (ab) set("Hexagonal", "h", "Hexagonal");
            else error();
        } else {
            set("Monoclinic", "m", "Monoclinic");
        }
    } else if (eq(an[0], an[2])) {
        if (eq(an[0], 90.0f)) set("Monoclinic", "m", "Monoclinic");
        else error();
    } else {
        set("Triclinic", "a", "Triclinic");
    }
}

// The result matches Cr_Orth_cel only if frame is the one the cell was built in: A or a puts a
// along x and b in the xy plane, anything else puts c along z and b in the yz plane.
void Orthonormal_Matrix_Derivatives(const Cell_Type& cell, Orthonormal_Derivatives& d, std::optional<char> frame) {
    // This supplies the zeros; only elements that depend on a parameter are assigned below.
    d = Orthonormal_Derivatives{};
    const float a = cell.lengths[0], b = cell.lengths[1], c = cell.lengths[2];
    const float ca = Cos_Deg_sp(cell.angles[0]), cb = Cos_Deg_sp(cell.angles[1]), cg = Cos_Deg_sp(cell.angles[2]);
    const float sa = Sin_Deg_sp(cell.angles[0]), sb = Sin_Deg_sp(cell.angles[1]), sg = Sin_Deg_sp(cell.angles[2]);
    // rd is the volume of the cell with unit edges. It divides several angle terms, so the angles
    // must span a real volume.
    const float dd = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    const float rd = std::sqrt(dd);
    if (frame && (*frame == 'A' || *frame == 'a')) {
        // Cosine and sine of the reciprocal angle alpha*. The product sb * sas equals rd / sg, the
        // form differentiated for element (3,3).
        const float cas = (cb * cg - ca) / (sb * sg);
        const float sas = std::sqrt(1.0f - cas * cas);
        d[0][0][0] = 1.0f;
        d[0][1][1] = cg;
        d[1][1][1] = sg;
        d[0][2][2] = cb;
        d[1][2][2] = (ca - cb * cg) / sg;
        d[2][2][2] = sb * sas;
        // alpha
        d[1][2][3] = -c * sa / sg;
        d[2][2][3] = c * sa * (ca - cb * cg) / (sg * rd);
        // beta
        d[0][2][4] = -c * sb;
        d[1][2][4] = c * sb * cg / sg;
        d[2][2][4] = c * sb * (cb - ca * cg) / (sg * rd);
        // gamma
        d[0][1][5] = -b * sg;
        d[1][1][5] = b * cg;
        d[1][2][5] = c * (cb - ca * cg) / (sg * sg);
        // Quotient rule on c * rd / sg: the first part follows the change in rd, the second the
        // change in sg.
        d[2][2][5] = c * ((cg - ca * cb) / rd - rd * cg / (sg * sg));
        return;
    }
    // The reciprocal angle is gamma* here; sb * sgs equals rd / sa, and -sb * cgs equals (cg - ca
    // * cb) / sa.
    const float cgs = (ca * cb - cg) / (sa * sb);
    const float sgs = std::sqrt(1.0f - cgs * cgs);
    d[0][0][0] = sb * sgs;
    d[1][0][0] = -sb * cgs;
    d[2][0][0] = cb;
    d[1][1][1] = sa;
    d[2][1][1] = ca;
    d[2][2][2] = 1.0f;
    // alpha
    d[0][0][3] = a * ((ca - cb * cg) / rd - rd * ca / (sa * sa));
    d[1][0][3] = a * (cb - ca * cg) / (sa * sa);
    d[1][1][3] = b * ca;
    d[2][1][3] = -b * sa;
    // beta
    d[0][0][4] = a * sb * (cb - ca * cg) / (sa * rd);
    d[1][0][4] = a * ca * sb / sa;
    d[2][0][4] = -a * sb;
    // gamma
    d[0][0][5] = a * sg * (cg - ca * cb) / (sa * rd);
    // With three right angles this is -a, the slope of a cos(gamma) at 90 degrees, per radian.
    d[1][0][5] = -a * sg / sa;
}

}  // namespace odx
