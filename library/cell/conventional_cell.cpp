/*
 * Chooses a conventional crystal cell from the twofold axes of a lattice, using the number of axes
 * to select the crystal system. Each search picks three lattice rows as a, b and c, keeping
 * integer rows in m and matching Cartesian vectors in v, which must change together. The
 * determinant is then made positive, its size tells the centring, and build_cell hands the lengths
 * and angles to Define_Cell. The results are the caller's own objects, bound by reference, so they
 * change as the search proceeds.
 */
#include "cell/conventional_cell.h"

#include <cmath>
#include <vector>

#include "geometry3d/math3d.h"
#include "math/degree_trigonometry.h"
#include "math/integer_utilities.h"
#include "runtime/format.h"

namespace odx {

namespace {

Vec3 neg(const Vec3& a) { return {-a[0], -a[1], -a[2]}; }
Vec3i neg(const Vec3i& a) { return {-a[0], -a[1], -a[2]}; }
float angle(const Vec3& a, const Vec3& b) {
    return Acos_Deg_sp(dot_product(a, b) / (vector_length(a) * vector_length(b)));
}

// Holds the two angular tests used by the searches; tol is in degrees, and cos_perp is the same
// tolerance turned into a cosine so that perpendicular needs no acos.
struct Context {
    const Twofold_Axes_Record& ax;
    float tol;
    float cos_perp;  // |cos| below this: perpendicular
    bool perpendicular(const Vec3& a, const Vec3& b) const {
        // The absolute value accepts either sense of an axis. With a tolerance of 3 degrees the
        // limit is about 0.052, which admits angles between 87 and 93.
        return std::fabs(dot_product(a, b) / (vector_length(a) * vector_length(b))) < cos_perp;
    }
    bool near(float ang, float x) const { return std::fabs(ang - x) < tol; }
    // Turns integer row components into a Cartesian vector using the basis vectors of the axes
    // record.
    Vec3 lattice(const Vec3i& r) const {
        Vec3 t{};
        for (int k = 0; k < 3; ++k)
            t[k] = float(r[0]) * ax.Basis_A[k] + float(r[1]) * ax.Basis_B[k] + float(r[2]) * ax.Basis_C[k];
        return t;
    }
};

Vec3i add(const Vec3i& a, const Vec3i& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
bool coprime3(const Vec3i& v) { return Coprime_Components(v, 3); }

// Centring of a doubled cell from sums of rows; "" when no test holds.
const char* centring_of(const Mat3i& m, bool with_b) {
    // A common factor in the sum of two rows means that half the sum is itself a lattice point.
    // Rows (0,1,1) and (0,-1,1) add to (0,0,2), so (b + c) / 2 is a point and the cell is
    // A-centred. The first test that holds decides.
    if (!coprime3(add(m[1], m[2]))) return "A";
    if (!coprime3(add(add(m[0], m[1]), m[2]))) return "I";
    if (!coprime3(add(m[0], m[1]))) return "C";
    if (with_b && !coprime3(add(m[0], m[2]))) return "B";
    return "";
}

// Makes det(M) positive by negating one row and its vector; returns |det|.
int fix_determinant(Mat3i& m, Vec3 v[3], int row) {
    // The size of the determinant is the cell volume in units of the basis cell: rows (1,1,0),
    // (-1,1,0), (0,0,1) give 2. Coplanar rows give 0, which is returned as it is.
    int d = Determinant_3x3_I(m);
    if (d < 0) {
        m[row] = neg(m[row]);
        v[row] = neg(v[row]);
        d = -d;
    }
    return d;
}

// Expects the vectors in the order a, b, c, and passes no frame or sigmas, so Define_Cell uses its
// default frame and zeroes sigmas and codes. A rejected cell shows in Cell_Error_Flag; ok is not
// changed here.
void build_cell(const Vec3 v[3], Cell_Type& cell) {
    const Vec3 l = {vector_length(v[0]), vector_length(v[1]), vector_length(v[2])};
    const Vec3 a = {Acos_Deg_sp(dot_product(v[1], v[2]) / (l[1] * l[2])),
                    Acos_Deg_sp(dot_product(v[2], v[0]) / (l[2] * l[0])),
                    Acos_Deg_sp(dot_product(v[0], v[1]) / (l[0] * l[1]))};
    Define_Cell(l, a, cell);
}

// The search of the conventional cell: the axes, the rows and vectors of the cell chosen
// so far, and the results.
struct Cell_Search {
    const Twofold_Axes_Record& axes;
    const Context& cx;
    float ltol;
    int n;
    Cell_Type& cell;
    Mat3i& m;
    std::string& message;
    bool& ok;
    Vec3 v[3]{};

    // A null text leaves the message as it was. The void return lets a search end with "return
    // fail(...)".
    void fail(const char* text) {
        if (text) message = text;
        ok = false;
    }
    // Takes rows and vectors by the same indices, which is what keeps m and v in step.
    void set_rows(int i, int j, int k) {
        m = {axes.Direct_Rows[i], axes.Direct_Rows[j], axes.Direct_Rows[k]};
        v[0] = axes.Cartesian_Axes[i];
        v[1] = axes.Cartesian_Axes[j];
        v[2] = axes.Cartesian_Axes[k];
    }
    void monoclinic();
    void orthorhombic_or_trigonal();
    void tetragonal();
    void hexagonal();
    void cubic();
};

// One axis: b, with the two shortest lattice rows normal to it as a and c.
void Cell_Search::monoclinic() {
    m[1] = axes.Direct_Rows[0];
    v[1] = axes.Cartesian_Axes[0];
    // Lattice rows perpendicular to b, one per direction.
    std::vector<Vec3i> kept;
    std::vector<float> lengths;
    std::vector<Vec3> vectors;
    int ia = -1;
    // w starts at 0 because a row and its negative share one line: (1,0,-2) is found as (-1,0,2).
    for (int u = -3; u <= 3; ++u)
        for (int vv = -3; vv <= 3; ++vv)
            for (int w = 0; w <= 3; ++w) {
                const Vec3i row = {u, vv, w};
                // Skips multiples such as (2,0,0), so that a kept row reaches the nearest lattice
                // point along its direction.
                if (!Coprime_Components(row)) continue;
                const Vec3 t = cx.lattice(row);
                if (!cx.perpendicular(t, v[1])) continue;
                // In the w = 0 layer opposite rows both occur, as (-1,0,0) and (1,0,0). Keeping
                // one per direction ensures that the two rows chosen later are not parallel.
                bool known = false;
                for (const auto& k : kept)
                    if (Proportional_Vectors_I(row, k, 3)) known = true;
                if (known) continue;
                const float len = vector_length(t);
                // kept.size() is the index this row is about to receive, so this must run before
                // the push_back calls. On equal lengths the earlier row stays.
                if (ia < 0 || len < lengths[ia]) ia = static_cast<int>(kept.size());
                kept.push_back(row);
                lengths.push_back(len);
                vectors.push_back(t);
            }
    int ic = -1;
    for (int j = 0; j < static_cast<int>(kept.size()); ++j)
        if (j != ia && (ic < 0 || lengths[j] < lengths[ic])) ic = j;
    if (ia < 0 || ic < 0) return fail("Error in monoclinic cell");  // no plane of rows normal to b
    m[0] = kept[ia];
    v[0] = vectors[ia];
    m[2] = kept[ic];
    v[2] = vectors[ic];
    // Row 1 is the one to flip, so a and c keep the directions found above.
    const int d = fix_determinant(m, v, 1);
    // Makes beta obtuse, for example 80 degrees into 100. Both b and c are negated, since two sign
    // changes keep the determinant positive.
    if (dot_product(v[0], v[2]) > 0.0f) {
        m[1] = neg(m[1]);
        v[1] = neg(v[1]);
        m[2] = neg(m[2]);
        v[2] = neg(v[2]);
    }
    // With any other determinant the cell is still built from the chosen rows, but ok ends up
    // false.
    bool good = true;
    if (d == 1) {
        message = "Monoclinic, primitive cell";
    } else if (d == 2) {
        const std::string c = centring_of(m, false);
        if (!c.empty()) message = "Monoclinic, " + c + "-centred cell";
    } else {
        message = "Error in monoclinic cell";
        good = false;
    }
    build_cell(v, cell);
    ok = good;
    return;
}

// Three axes: orthorhombic when they are perpendicular, otherwise a hexagonal or
// rhombohedral cell on two of them at 120 (or 60) degrees.
void Cell_Search::orthorhombic_or_trigonal() {
    const float l0 = axes.Axis_Lengths[0], l1 = axes.Axis_Lengths[1], l2 = axes.Axis_Lengths[2];
    int ia = 0, ic = 0, ib = 0;
    // With three equal lengths there is no shortest or longest axis, so the given order stands;
    // otherwise a is the shortest and c the longest.
    if (l0 == l1 && l1 == l2) {
        ia = 0, ib = 1, ic = 2;
    } else {
        ia = l1 < axes.Axis_Lengths[ia] ? 1 : ia;
        ia = l2 < axes.Axis_Lengths[ia] ? 2 : ia;
        // Starts from an index other than ia, so a and c stay distinct even when lengths tie.
        ic = ia == 0 ? 1 : 0;
        for (int j = 0; j < 3; ++j)
            if (j != ia && axes.Axis_Lengths[j] > axes.Axis_Lengths[ic]) ic = j;
        // The indices 0, 1, 2 add up to 3, so this is the one left over. Lengths 7, 5, 9 give ia =
        // 1, ic = 2 and ib = 0.
        ib = 3 - ia - ic;
    }
    set_rows(ia, ib, ic);
    if (cx.perpendicular(v[1], v[2]) && cx.perpendicular(v[2], v[0]) && cx.perpendicular(v[0], v[1])) {
        const int d = fix_determinant(m, v, 2);
        if (d == 1) {
            message = "Orthorhombic, Primitive cell";
        } else if (d == 2) {
            const std::string c = centring_of(m, true);
            if (!c.empty()) message = "Orthorhombic, " + c + "-centred cell";
        } else {
            message = "Orthorhombic, F-centred cell";
        }
        build_cell(v, cell);
        ok = true;
        return;
    }
    // Rhombohedral: two axes at 120 (or 60) degrees become a and b.
    const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int pick = -1;
    float s = 1.0f;
    for (int p = 0; p < 3 && pick < 0; ++p)
        if (cx.near(angle(v[pairs[p][0]], v[pairs[p][1]]), 120.0f)) pick = p;
    if (pick < 0) {
        // No pair at 120 degrees: accept one at 60 and reverse its second axis, which turns the
        // angle into 120. The s factor carries that sign.
        s = -1.0f;
        for (int p = 0; p < 3 && pick < 0; ++p)
            if (cx.near(angle(v[pairs[p][0]], v[pairs[p][1]]), 60.0f)) pick = p;
    }
    const char* rhombo_fail = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
    if (pick < 0) return fail(rhombo_fail);
    const int si = static_cast<int>(s);
    Vec3i ra, rb;
    Vec3 va, vb;
    if (pick == 0) {
        ra = m[1], va = v[1];
        rb = {si * m[2][0], si * m[2][1], si * m[2][2]}, vb = {s * v[2][0], s * v[2][1], s * v[2][2]};
    } else if (pick == 1) {
        ra = m[0], va = v[0];
        rb = {si * m[2][0], si * m[2][1], si * m[2][2]}, vb = {s * v[2][0], s * v[2][1], s * v[2][2]};
    } else {
        ra = m[0], va = v[0];
        rb = {si * m[1][0], si * m[1][1], si * m[1][2]}, vb = {s * v[1][0], s * v[1][1], s * v[1][2]};
    }
    // Written back only after both were copied out, because for pick 0 the old row 1 becomes row 0
    // and is then overwritten.
    m[0] = ra, v[0] = va;
    m[1] = rb, v[1] = vb;
    // The third axis supplied is dropped; c is instead the first coprime row normal to both a and
    // b.
    bool found = false;
    for (int u = -3; u <= 3 && !found; ++u)
        for (int vv = -3; vv <= 3 && !found; ++vv)
            for (int w = 0; w <= 3 && !found; ++w) {
                const Vec3i row = {u, vv, w};
                if (!Coprime_Components(row)) continue;
                const Vec3 t = cx.lattice(row);
                if (cx.perpendicular(t, v[0]) && cx.perpendicular(t, v[1])) {
                    m[2] = row;
                    v[2] = t;
                    found = true;
                }
            }
    if (!found) return fail(rhombo_fail);
    const int d = fix_determinant(m, v, 2);
    if (d == 1) {
        message = "Primitive hexagonal cell";
    } else if (d == 3) {
        // A determinant of 3 means two extra points inside the cell. If 2a + b + c has a common
        // factor, (2/3, 1/3, 1/3) is one of them, the obverse setting. Rows (1,-1,0), (0,1,-1),
        // (1,1,1) give (3,0,0), hence obverse.
        const Vec3i sum = add(add(add(m[0], m[0]), m[1]), m[2]);
        message = coprime3(sum) ? "Rhombohedral, reverse setting cell" : "Rhombohedral, obverse setting cell";
    }
    build_cell(v, cell);
    ok = true;
    return;
}

// Five axes: a and b from the pairs at 45 degrees, c the axis outside them.
void Cell_Search::tetragonal() {
    bool marked[Max_Twofold_Axes] = {};
    int ia = -1, ib = -1;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const float an = angle(axes.Cartesian_Axes[i], axes.Cartesian_Axes[j]);
            if (!cx.near(an, 45.0f) && !cx.near(an, 135.0f)) continue;
            marked[i] = marked[j] = true;
            // Axes at 45 degrees belong to the two different perpendicular pairs in the ab plane,
            // and the shorter pair gives the smaller cell. With a, b of length 1 and diagonals of
            // 1.41, in that order, ia becomes a, and ib is overwritten until it ends as b.
            const int shorter = axes.Axis_Lengths[j] < axes.Axis_Lengths[i] ? j : i;
            if (ia < 0) ia = shorter;
            else ib = shorter;
        }
    int ic = -1;
    // The fourfold direction is at 90 degrees to the other axes, so it is never marked.
    for (int i = 0; i < n && ic < 0; ++i)
        if (!marked[i]) ic = i;
    // With every axis marked there is no c: reading axis -1 would go before the table.
    if (ia < 0 || ib < 0 || ic < 0) return fail("Basis vectors a-b not found!");
    set_rows(ia, ib, ic);
    const int d = fix_determinant(m, v, 2);
    if (d == 1) message = "Tetragonal, Primitive cell";
    else if (d == 2) message = "Tetragonal, I-centred cell";
    else return fail("Error in tetragonal cell");  // also a singular choice of axes
    build_cell(v, cell);
    ok = true;
    return;
}

// Seven axes: a and b at 120 degrees of equal length, c normal to both.
void Cell_Search::hexagonal() {
    int ia = -1, ib = -1;
    // The length test uses ltol, in the units of the axis lengths, so that a and b come from the
    // same set of equivalent axes.
    for (int i = 0; i < n && ia < 0; ++i)
        for (int j = i + 1; j < n && ia < 0; ++j)
            if (cx.near(angle(axes.Cartesian_Axes[i], axes.Cartesian_Axes[j]), 120.0f) &&
                std::fabs(axes.Axis_Lengths[i] - axes.Axis_Lengths[j]) < ltol) {
                ia = i;
                ib = j;
            }
    // The caller's message is left as it was; only ok reports this failure.
    if (ia < 0) return fail(nullptr);
    int ic = -1;
    for (int k = 0; k < n && ic < 0; ++k)
        if (cx.perpendicular(axes.Cartesian_Axes[k], axes.Cartesian_Axes[ia]) &&
            cx.perpendicular(axes.Cartesian_Axes[k], axes.Cartesian_Axes[ib]))
            ic = k;
    if (ic < 0) return fail("The c-axis of a hexagonal cell was not found!");
    set_rows(ia, ib, ic);
    const int d = fix_determinant(m, v, 2);
    message = d == 1 ? "Hexagonal, Primitive cell" : "Hexagonal, centred cell? possible mistake";
    build_cell(v, cell);
    ok = true;
    return;
}

// Nine axes: three perpendicular ones of equal length.
void Cell_Search::cubic() {
    int t[3] = {-1, -1, -1};
    const auto& ca = axes.Cartesian_Axes;
    const auto& len = axes.Axis_Lengths;
    // Perpendicularity alone is not enough: [110], [1-10] and [001] are mutually perpendicular
    // too, but in a primitive cube their lengths are 1.41, 1.41 and 1. The length tests leave the
    // cube edges.
    for (int i = 0; i < n && t[0] < 0; ++i)
        for (int j = i + 1; j < n && t[0] < 0; ++j)
            for (int k = j + 1; k < n && t[0] < 0; ++k)
                if (cx.perpendicular(ca[i], ca[j]) && cx.perpendicular(ca[i], ca[k]) &&
                    cx.perpendicular(ca[j], ca[k]) && std::fabs(len[i] - len[j]) < ltol &&
                    std::fabs(len[i] - len[k]) < ltol && std::fabs(len[j] - len[k]) < ltol) {
                    t[0] = i, t[1] = j, t[2] = k;
                }
    const char* too_small = "Pseudo-cubic but tolerance too small ...";
    if (t[0] < 0) return fail(too_small);
    set_rows(t[0], t[1], t[2]);
    // Must come before the centring choice, where a determinant of 0 would fall into the last
    // branch and be reported as F-centred.
    if (Determinant_3x3_I(m) == 0) return fail(too_small);
    const int d = fix_determinant(m, v, 2);
    if (d == 1) {
        message = "Cubic, Primitive cell";
    } else if (d == 2) {
        const std::string c = centring_of(m, true);
        if (!c.empty()) message = "Cubic, " + c + "-centred cell";
    } else {
        message = "Cubic, F-centred cell";
    }
    build_cell(v, cell);
    ok = true;
    return;
}

}  // namespace

void Conventional_Cell_From_Twofold_Axes(const Twofold_Axes_Record& axes, Cell_Type& cell, Mat3i& m,
                                         std::string& message, bool& ok, std::optional<float> ltol_arg) {
    // The identity and ok = true are starting values; a wrong axis count therefore returns the
    // identity with ok false and the cell untouched.
    m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ok = true;
    // Only the hexagonal and cubic searches use this length tolerance.
    const float ltol = ltol_arg ? *ltol_arg : 0.2f;
    // cos(90 - tol) equals sin(tol), the largest cosine still counted as perpendicular.
    const Context cx{axes, axes.Tolerance, Cos_Deg_sp(90.0f - axes.Tolerance)};
    const int n = axes.N_Axes;
    Cell_Search search{axes, cx, ltol, n, cell, m, message, ok};
    switch (n) {
        case 1: search.monoclinic(); return;
        case 3: search.orthorhombic_or_trigonal(); return;
        case 5: search.tetragonal(); return;
        case 7: search.hexagonal(); return;
        case 9: search.cubic(); return;
        default:
            message = rt::format("(a,i3)", "Wrong number of two-fold axes! ", n);
            ok = false;
            return;
    }
}

}  // namespace odx
