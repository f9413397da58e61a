/*
 * Builds magnetic space-group records from the group database and carries them over to other
 * settings. A group is found by number or symbol, and a working record in the standard setting is
 * filled in order: identity, parent, centrings, representative operators, centring images,
 * inversion centre. That record is then either copied out or passed through the setting change,
 * which transforms the operators, finds the centrings of the new cell and rebuilds the full list.
 * Both paths write operator texts through the same routine and report failure through the shared
 * magnetic symmetry error state, which each entry point resets at its start.
 */
#include "magnetic/magnetic_groups.h"

#include <algorithm>
#include <cmath>

#include "geometry3d/math3d.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_group_identity.h"
#include "math/math_state.h"
#include "runtime/format.h"
#include "spacegroups/lattice_centring.h"
#include "text/fixed_text.h"
#include "text/fraction_text.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx {
using namespace ftext;

namespace {

constexpr Mat3i unit_i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i minus_unit_i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// A moment is an axial vector, so it turns with det(R) R, and time reversal adds the sign tau. For
// the inversion with tau = 1 the determinant is -1 and the product is the unit matrix: the moment
// stays as it is.
Mat3i moment_rotation(const Mat3i& r, int tau) {
    int d = Determinant_3x3_I(r);
    Mat3i m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = tau * d * r[i][j];
    return m;
}

float abs_sum(const Vec3& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// An integer read in free format: its first item ("12 x" reads 12; "62.448" is none).
bool read_integer(std::string_view text, int& value) {
    std::string s = adjustl(text);
    if (s.empty()) return false;
    int v = 0;
    if (!rt::read_list_from(s, v).ok()) return false;
    value = v;
    return true;
}

// Integer before the first "." of a number text.
int leading_integer(const std::string& text) {
    int v = 0;
    std::string s = text.substr(0, text.find('.'));
    if (!read_integer(s, v)) v = 0;
    return v;
}

std::string without_primes(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\'') out += c;
    return Remove_Blanks(out);
}

}  // namespace

// The numbering runs through the crystal systems in blocks, so the number alone decides. This
// makes the result independent of the setting; a number outside 1 to 1651 gives "Unknown".
std::string Magnetic_Crystal_System(int m) {
    if (m >= 1 && m <= 7) return "Triclinic";
    if (m >= 8 && m <= 98) return "Monoclinic";
    if (m >= 99 && m <= 660) return "Orthorhombic";
    if (m >= 661 && m <= 1230) return "Tetragonal";
    if (m >= 1231 && m <= 1338) return "Trigonal";
    if (m >= 1339 && m <= 1502) return "Hexagonal";
    if (m >= 1503 && m <= 1651) return "Cubic";
    return "Unknown";
}

// Rotation, translation, moment rotation and Moment_Text_Mxyz must be set before this is called,
// and both text lists must already reach index i. The combined text is made once and then split
// into its position and moment parts.
void Set_Magnetic_Operator_Texts(Magnetic_Space_Group_Type& group, int i) {
    const auto& op = group.Operators[static_cast<std::size_t>(i)];
    const auto& mop = group.Magnetic_Operators[static_cast<std::size_t>(i)];
    std::string text;
    if (group.Moment_Text_Mxyz) {
        Magnetic_Operator_To_Text(op.Rot, mop.Moment_Rotation, op.Tr, text, true);
        // In this form the parts are separated by blanks: the first word is the position part, the
        // second the moment part, and what follows the second blank is dropped.
        std::size_t b1 = text.find(' ');
        std::size_t b2 = text.find(' ', b1 + 1);
        group.Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(0, b1), 40);
        group.Magnetic_Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(b1 + 1, b2 - b1 - 1), 40);
    } else {
        Magnetic_Operator_To_Text(op.Rot, mop.Moment_Rotation, op.Tr, text);
        // Here the text is enclosed in parentheses with a semicolon between the parts, so the cuts
        // skip the opening "(", the ";" and the last ")".
        std::size_t semi = text.find(';');
        std::size_t close = text.rfind(')');
        group.Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(1, semi - 1), 40);
        group.Magnetic_Operator_Texts[static_cast<std::size_t>(i)] = Cut_Text(text.substr(semi + 1, close - semi - 1), 40);
    }
}

void Magnetic_Space_Group_From_Database(std::string_view group_text, std::string_view setting_text,
                                        Magnetic_Space_Group_Type& group, std::optional<std::string_view> parent_text,
                                        std::optional<bool> mxyz, std::optional<bool> keep_database) {
    // The output is cleared first and receives the result only near the end, so after a failed
    // lookup it holds a cleared record and not the previous group.
    Clear_Magnetic_Space_Group(group);
    Reset_Magnetic_Symmetry_Error();
    const bool keep = keep_database.has_value();
    auto release = [&] {
        if (!keep) Deallocate_Magnetic_Database();
    };

    // The database is read on every call, also over arrays kept by an earlier one.
    Allocate_Magnetic_Database();
    Load_Magnetic_Database();
    if (Database_Error_Flag) {
        Set_Magnetic_Symmetry_Error(" => The magnetic group database could not be read: " + Database_Error_Message);
        release();
        return;
    }

    int m = 0;
    // A text that starts with an integer is taken as a group number. One such as "62.448" is not
    // an integer and goes to the symbol search.
    if (read_integer(group_text, m)) {
        if (m < 1 || m > Magnetic_Group_Count) {
            Set_Magnetic_Symmetry_Error(rt::format("(a,i4,a)", " => The number of the Shubnikov group: ", m, " is illegal!"));
            release();
            return;
        }
    } else {
        std::string_view want = trim_right(group_text);
        m = 0;
        // The comparison is exact apart from trailing blanks. BNS and OG symbols are tested
        // together in ascending order, so the lowest group number that matches either one wins.
        for (int i = 1; i <= Magnetic_Group_Count; ++i) {
            if (want == BNS_Symbol(i - 1) || want == OG_Symbol(i - 1)) {
                m = i;
                break;
            }
        }
        if (m == 0) {
            Set_Magnetic_Symmetry_Error(" => The BNS symbol: " + std::string(want) + " is illegal! ");
            release();
            return;
        }
    }
    const int e = m - 1;  // the group's slot in the database arrays

    Magnetic_Space_Group_Type w;
    w.Shubnikov_Number = m;
    w.BNS_Number = BNS_Number_Text(e);
    w.OG_Number = OG_Number_Text(e);
    w.BNS_Symbol = BNS_Symbol(e);
    w.OG_Symbol = OG_Symbol(e);
    w.Magnetic_Type = Magnetic_Type(e);
    w.Moment_Text_Mxyz = mxyz.value_or(false);
    w.Magnetic_Cell = true;
    w.Moment_Constraints = false;
    w.Transform_To_Standard = "a,b,c;0,0,0";
    w.Transform_From_Standard = "a,b,c;0,0,0";

    if (parent_text) {
        std::vector<std::string> words(10);
        int nw = 0;
        Split_Words(adjustl(*parent_text), words, nw, 40);
        nw = std::min(nw, 10);
        if (nw >= 1) w.Parent_Symbol = Cut_Text(words[0], 20);
        int num = 0;
        // The number is optional. If the second word is an integer, the third is the
        // transformation; otherwise the second word itself is the transformation and the parent
        // number stays 0.
        if (nw >= 2 && read_integer(words[1], num)) {
            w.Parent_Number = num;
            if (nw >= 3) w.Transform_From_Parent = Cut_Text(words[2], 40);
        } else {
            w.Parent_Number = 0;
            if (nw >= 2) w.Transform_From_Parent = Cut_Text(words[1], 40);
        }
    } else if (w.Magnetic_Type < 4) {
        // For types 1 to 3 the parent follows from the BNS entry: the integer before the point is
        // its number, and the symbol without primes is its symbol.
        w.Parent_Number = leading_integer(w.BNS_Number);
        w.Parent_Symbol = Cut_Text(without_primes(w.BNS_Symbol), 20);
    } else {
        w.Parent_Number = leading_integer(w.OG_Number);
        std::string s = w.OG_Symbol;
        // At least four characters are needed for the test of s[2] and the three-character
        // replacement below.
        s.resize(std::max<std::size_t>(s.size(), 4), ' ');
        // The lattice subscript of a type-4 OG symbol is blanked out and the gap then closed. With
        // a "2" after the underscore three characters go: "P_2b2/m" becomes "P   2/m" and then
        // "P2/m". Otherwise two go, as for "P_a".
        if (s[2] == '2') s.replace(1, 3, "   ");
        else s.replace(1, 2, "  ");
        w.Parent_Symbol = Cut_Text(without_primes(s), 20);
    }
    w.Standard_Setting = true;
    w.Crystal_System = Magnetic_Crystal_System(m);
    w.Lattice_Type = w.Magnetic_Type == 4 ? w.BNS_Symbol.substr(0, 3) : w.BNS_Symbol.substr(0, 1);
    w.Lattice_Symbol = w.Lattice_Type;

    // Centring: lattice translations 4 on (1 to 3 are the unit translations).
    w.Centring_Count = std::max(1, BNS_Lattice_Count(e) - 2);
    w.Centring_Vectors.assign(static_cast<std::size_t>(w.Centring_Count), Vec3{});
    for (int l = 4; l <= BNS_Lattice_Count(e); ++l) {
        float d = static_cast<float>(BNS_Lattice_Denominators(l - 1, e));
        w.Centring_Vectors[static_cast<std::size_t>(l - 3)] =
            Vec3{static_cast<float>(BNS_Lattice_Vectors(0, l - 1, e)) / d, static_cast<float>(BNS_Lattice_Vectors(1, l - 1, e)) / d,
                 static_cast<float>(BNS_Lattice_Vectors(2, l - 1, e)) / d};
    }

    // Operators from the operator list of the entry (point operator,
    // translation, time reversal; moment rotation tau det(R) R), then the
    // centring images. The general position is not used: its Wyckoff list
    // holds positions, not operators (a grey group lists x,y,z once, with a
    // null moment part), and its order need not follow the operator list.
    const int n = Operator_Count(e);
    // The list is laid out in blocks of n, one block for each centring: operator k with centring j
    // stands at j * n + k. The first block holds the representatives, on which the later steps
    // rely.
    w.Multip = n * w.Centring_Count;
    w.Operators.assign(static_cast<std::size_t>(w.Multip), {});
    w.Magnetic_Operators.assign(static_cast<std::size_t>(w.Multip), {});
    w.Operator_Texts.assign(static_cast<std::size_t>(w.Multip), {});
    w.Magnetic_Operator_Texts.assign(static_cast<std::size_t>(w.Multip), {});
    for (int k = 0; k < n; ++k) {
        auto& so = w.Operators[static_cast<std::size_t>(k)];
        so.Rot = Database_Point_Operator(m, BNS_Op_Point_Op(k, e));
        float d = static_cast<float>(BNS_Op_Denominator(k, e));
        so.Tr = Vec3{static_cast<float>(BNS_Op_Translation(0, k, e)) / d, static_cast<float>(BNS_Op_Translation(1, k, e)) / d,
                     static_cast<float>(BNS_Op_Translation(2, k, e)) / d};
        const int tr = BNS_Op_Time_Reversal(k, e);
        w.Magnetic_Operators[static_cast<std::size_t>(k)].Moment_Rotation = moment_rotation(so.Rot, tr);
        w.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal = static_cast<float>(tr);
        // The text is made from the stored operator, so this call must stay after the rotation,
        // translation and moment rotation have been filled.
        Set_Magnetic_Operator_Texts(w, k);
    }
    for (int j = 1; j < w.Centring_Count; ++j)
        for (int k = 0; k < n; ++k) {
            std::size_t t = static_cast<std::size_t>(j * n + k);
            const auto& src = w.Operators[static_cast<std::size_t>(k)];
            const Vec3& c = w.Centring_Vectors[static_cast<std::size_t>(j)];
            w.Operators[t].Rot = src.Rot;
            // The sum can leave the unit cell, for example 1/2 + 1/2 = 1, so it is reduced again.
            // A pure translation changes neither the rotation nor the time reversal, and the
            // magnetic part is copied as it stands.
            w.Operators[t].Tr = Reduce_Vector_To_Cell(Vec3{src.Tr[0] + c[0], src.Tr[1] + c[1], src.Tr[2] + c[2]});
            w.Magnetic_Operators[t] = w.Magnetic_Operators[static_cast<std::size_t>(k)];
            Set_Magnetic_Operator_Texts(w, static_cast<int>(t));
        }
    for (int k = 0; k < w.Multip; ++k)
        if (w.Operators[static_cast<std::size_t>(k)].Rot == unit_i && w.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal < 0.0f)
            w.Anti_Centring_Vectors.push_back(w.Operators[static_cast<std::size_t>(k)].Tr);
    w.Anti_Centring_Count = static_cast<int>(w.Anti_Centring_Vectors.size());

    // Centrosymmetry over the representatives.
    int code = 0;
    int last = -1;
    for (int k = 0; k < n; ++k) {
        const auto& so = w.Operators[static_cast<std::size_t>(k)];
        // An inversion combined with time reversal does not count. The code is 0 for no centre, 1
        // for a centre away from the origin and 2 for one at the origin; the search ends at code
        // 2, while code 1 keeps the last centre found.
        if (so.Rot == minus_unit_i && w.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal > 0.0f) {
            code = 1;
            last = k;
            if (abs_sum(so.Tr) < 0.001f) {
                code = 2;
                break;
            }
        }
    }
    w.Centrosymmetry_Code = code;
    w.Reduced_Operator_Count = n;
    w.Centrosymmetry_Text = "Non-Centrosymmetric";
    if (code == 1) {
        w.Centrosymmetry_Text = "Centrosymmetric, -1 not @the origin";
        const Vec3& t = w.Operators[static_cast<std::size_t>(last)].Tr;
        // An inversion with translation t maps x to t - x, so its fixed point is t/2: a
        // translation of (1/2,0,0) puts the centre at (1/4,0,0).
        w.Centre_Coordinates = Vec3{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    } else if (code == 2) {
        w.Centrosymmetry_Text = "Centrosymmetric, -1@the origin";
        // With the inversion at the origin the operators pair off as R and -R, so half of the
        // representatives are enough to generate the rest.
        w.Reduced_Operator_Count = n / 2;
    }

    std::string setting = std::string(trim_right(setting_text));
    // The test compares text, so another spelling of the identity still goes through the setting
    // change and comes out marked as non-standard. The working record w is separate from the
    // output because the setting change clears its output before it reads its input.
    if (!setting.empty() && setting != "a,b,c;0,0,0") Set_Magnetic_Space_Group(setting, w, group);
    else group = w;
    release();
}

// ---------------------------------------------------------------- setting change
namespace {

// An operator during the change of basis. The rotation is held in floating point because it is a
// product with the inverse matrix; it is rounded back to integers when the result is stored.
struct Work_Operator {
    Mat3 rot{};
    Vec3 tr{};
    int tau = 1;
};

// Translations are compared component by component and not modulo the cell, so operators must be
// reduced to the cell before they are compared.
bool same_operator(const Work_Operator& a, const Work_Operator& b) {
    if (a.tau != b.tau) return false;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a.tr[i] - b.tr[i]) > Math_Epsilon) return false;
        for (int j = 0; j < 3; ++j)
            if (std::fabs(a.rot[i][j] - b.rot[i][j]) > Math_Epsilon) return false;
    }
    return true;
}

// The linear search runs from the end of the list; an operator already present is silently left
// out, and the order of first appearance is kept.
void append_unique(std::vector<Work_Operator>& list, const Work_Operator& op) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (same_operator(*it, op)) return;
    list.push_back(op);
}

Vec3 mat_vec(const Mat3& a, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i) r[i] = a[i][0] * v[0] + a[i][1] * v[1] + a[i][2] * v[2];
    return r;
}
Mat3 mat_mat(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// Expects a vector already reduced to the cell. The plain sum recognises the null vector only
// while no component is negative: (1/2,-1/2,0) would also sum to 0 and be refused.
bool is_new_translation(const std::vector<Vec3>& list, const Vec3& v) {
    if (v[0] + v[1] + v[2] < Centring_Search_Tolerance) return false;
    for (const auto& u : list)
        if (std::fabs(u[0] - v[0]) + std::fabs(u[1] - v[1]) + std::fabs(u[2] - v[2]) < Centring_Search_Tolerance)
            return false;
    return true;
}

}  // namespace

// The input and output must be different records, as the output is cleared before the input is
// used. After an error the output may be partly filled, so the error state has to be checked
// before the record is used.
void Set_Magnetic_Space_Group(std::string_view setting_text, const Magnetic_Space_Group_Type& gin,
                              Magnetic_Space_Group_Type& gout) {
    Clear_Magnetic_Space_Group(gout);
    Reset_Magnetic_Symmetry_Error();
    if (is_blank(setting_text)) {
        Set_Magnetic_Symmetry_Error(" => The string containing the setting change is empty!");
        return;
    }
    Mat3 M{};
    Vec3 p{};
    Setting_From_String(setting_text, M, p);
    // The determinant is the ratio of the new cell volume to the old one. Values below 1 are
    // refused, which excludes cells smaller than the old one as well as left-handed axes.
    float d = Determinant_3x3_R(M);
    if (!(d >= 1.0f)) {  // a non-finite determinant is refused too
        Set_Magnetic_Symmetry_Error(" => The transformation matrix should have a positive determinant!");
        return;
    }
    // The rows of M are the new axes. The transpose P has them as columns, so old coordinates are
    // P x + p, and Q, the inverse of P, leads from old coordinates to new ones.
    Mat3 P{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) P[i][j] = M[j][i];
    Mat3 Q{}, Minv{};
    int ifail = 0;
    Invert_3x3_Flagged(P, Q, ifail);
    if (ifail != 0) {
        Set_Magnetic_Symmetry_Error(" => Wrong setting! Inversion Matrix Failed in Set_Magnetic_Space_Group!");
        return;
    }
    Invert_3x3_Flagged(M, Minv, ifail);

    std::string basis;
    Transformation_To_Text(Minv, basis, "abc");
    // The inverse change has the origin -Q p. For a,b,2c with p = (0,0,1/4), Q halves the third
    // component and the origin becomes (0,0,-1/8).
    Vec3 qp = mat_vec(Q, p);
    std::string origin = Vector_To_Fraction_Text_10(Vec3{-qp[0], -qp[1], -qp[2]});
    origin = adjustl(origin);
    if (!origin.empty() && origin.front() == '(') origin.erase(0, 1);
    if (!origin.empty() && origin.back() == ')') origin.pop_back();
    gout.Transform_To_Standard = Cut_Text(std::string(trim_right(basis)) + ";" + origin, 40);
    gout.Transform_From_Standard =
        Cut_Text(std::string(trim_right(setting_text)) + "   -> det: " + rt::format("(f6.2)", d), 40);

    // The new cell holds d times as many lattice points as the old one; a cell
    // whose centrings would not fit the list of 192 is refused before any search.
    const double points = std::round(static_cast<double>(d)) * std::max(gin.Centring_Count, 1);
    if (!(points - 1.0 <= 192.0)) {
        Set_Magnetic_Symmetry_Error(" => Error! The total multiplicity has not been recovered");
        return;
    }
    // The null vector is not kept in the list, hence the minus one. A cell with two lattice points
    // doubled in volume must hold 4 points, so 3 vectors are wanted.
    const std::size_t wanted = static_cast<std::size_t>(points) - 1;

    // New centring translations, closed under addition modulo the new cell. Every vector is
    // listed once: the images of two old axes (or of an old centring and an axis) can be the
    // same translation of the new cell (a-b,a+b,c gives (1/2,1/2,0) twice), and a repeated
    // centring would count the lattice points twice.
    std::vector<Vec3> L;
    for (int h = 1; h < gin.Centring_Count; ++h) {
        Vec3 v = Reduce_Vector_To_Cell(mat_vec(Q, gin.Centring_Vectors[static_cast<std::size_t>(h)]));
        if (is_new_translation(L, v)) L.push_back(v);
    }
    for (int j = 0; j < 3; ++j) {
        // Column j of Q is the old axis j in the new basis. It is a new centring when it is not a
        // whole translation of the new cell: for a,b,2c the old c becomes (0,0,1/2).
        Vec3 v = Reduce_Vector_To_Cell(Vec3{Q[0][j], Q[1][j], Q[2][j]});
        if (is_new_translation(L, v)) L.push_back(v);
    }
    // The new lattice points of integer old coordinates, up to the whole count of lattice
    // points the new cell must hold (a limit of only n - 1 further vectors stops short when
    // old centrings and new points combine), then the sums of those found: an old centring
    // plus a new point (C2 in a,b,2c: (1/2,1/2,0) + (0,0,1/2)) is a centring that no scan of
    // old lattice points reaches.
    const int nd = static_cast<int>(std::lround(d));
    if (d > 1.0f) {
        // For an integer matrix, d times an old axis is a lattice vector of the new cell, so the
        // coordinates 0 to d - 1 reach each class of old lattice points. The scan stops as soon as
        // the list is complete.
        for (int i = 0; i < nd && L.size() < wanted; ++i)
            for (int j = 0; j < nd && L.size() < wanted; ++j)
                for (int k = 0; k < nd && L.size() < wanted; ++k) {
                    if (i == 0 && j == 0 && k == 0) continue;
                    Vec3 v = Reduce_Vector_To_Cell(
                        mat_vec(Q, Vec3{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
                    if (is_new_translation(L, v)) L.push_back(v);
                }
    }
    for (bool grown = true; grown && L.size() < wanted;) {
        grown = false;
        // The length is fixed for one pass; vectors found in it are combined in the next. Starting
        // b at a includes the double of a vector. The loop ends when the list is complete or a
        // pass adds nothing.
        const std::size_t n0 = L.size();
        for (std::size_t a = 0; a < n0 && L.size() < wanted; ++a)
            for (std::size_t b = a; b < n0 && L.size() < wanted; ++b) {
                Vec3 v = Reduce_Vector_To_Cell(Vec3{L[a][0] + L[b][0], L[a][1] + L[b][1], L[a][2] + L[b][2]});
                if (is_new_translation(L, v)) {
                    L.push_back(v);
                    grown = true;
                }
            }
    }

    const int nl = static_cast<int>(L.size());
    char letter = Lattice_Type_From_Vectors(nl, L);
    Lattice_Centring_Vectors(std::string(1, letter), nl + 1, L);
    gout.Lattice_Type = std::string(1, letter);
    gout.Lattice_Symbol = gout.Lattice_Type;
    gout.Centring_Count = nl + 1;
    gout.Centring_Vectors.assign(1, Vec3{});
    gout.Centring_Vectors.insert(gout.Centring_Vectors.end(), L.begin(), L.end());
    // The operator count grows with the cell volume, whatever the centring: 16 operators in a cell
    // of twice the volume become 32. The finished list is checked against this number.
    gout.Multip = nd * gin.Multip;

    std::vector<Work_Operator> ops;
    ops.reserve(static_cast<std::size_t>(std::max(gout.Multip, 1)));
    for (int k = 0; k < gin.Multip; ++k) {
        const auto& so = gin.Operators[static_cast<std::size_t>(k)];
        Work_Operator w;
        w.tau = static_cast<int>(std::lround(gin.Magnetic_Operators[static_cast<std::size_t>(k)].Time_Reversal));
        // The first operator is taken over untransformed, which holds for the identity, as that is
        // the same in any basis. The input must therefore have the identity first.
        if (k == 0) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) w.rot[i][j] = static_cast<float>(so.Rot[i][j]);
            w.tr = so.Tr;
            ops.push_back(w);
            continue;
        }
        Mat3 W{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) W[i][j] = static_cast<float>(so.Rot[i][j]);
        // The rotation in the new basis is Q W P. The translation is Q (t + W p - p), because
        // moving the origin by p adds W p - p to the translation before the change of basis.
        w.rot = mat_mat(mat_mat(Q, W), P);
        Vec3 wp = mat_vec(W, p);
        w.tr = Reduce_Vector_To_Cell(mat_vec(Q, Vec3{so.Tr[0] + wp[0] - p[0], so.Tr[1] + wp[1] - p[1], so.Tr[2] + wp[2] - p[2]}));
        append_unique(ops, w);
    }
    // Every operator shifted by every new centring, repeats left out. The images of the old
    // centrings give only operators already listed; they are not skipped by position, as an
    // old centring that became a lattice translation of the new cell leaves no image and
    // would shift the positions.
    const std::size_t nbase = ops.size();
    for (const auto& c : L)
        for (std::size_t k = 0; k < nbase; ++k) {
            Work_Operator w = ops[k];
            w.tr = Reduce_Vector_To_Cell(Vec3{w.tr[0] + c[0], w.tr[1] + c[1], w.tr[2] + c[2]});
            append_unique(ops, w);
        }
    // A count that differs from the expected one shows that the centrings or the operators do not
    // close in the new cell. The return comes before the output operator lists are filled,
    // although Multip is already set.
    if (static_cast<int>(ops.size()) != gout.Multip) {
        Set_Magnetic_Symmetry_Error(" => Error! The total multiplicity has not been recovered");
        return;
    }

    const std::size_t mult = static_cast<std::size_t>(gout.Multip);
    gout.Operators.assign(mult, {});
    gout.Magnetic_Operators.assign(mult, {});
    gout.Operator_Texts.assign(mult, {});
    gout.Magnetic_Operator_Texts.assign(mult, {});
    gout.Moment_Text_Mxyz = gin.Moment_Text_Mxyz;
    for (std::size_t i = 0; i < mult; ++i) {
        auto& so = gout.Operators[i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) so.Rot[r][c] = static_cast<int>(std::lround(ops[i].rot[r][c]));
        so.Tr = ops[i].tr;
        // The moment part is rebuilt from the new rotation by the same rule as in moment_rotation,
        // instead of transforming the old one, so the two parts stay consistent in the new basis.
        int det = static_cast<int>(std::lround(Determinant_3x3_R(ops[i].rot)));
        auto& mo = gout.Magnetic_Operators[i];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mo.Moment_Rotation[r][c] = ops[i].tau * det * so.Rot[r][c];
        mo.Time_Reversal = static_cast<float>(ops[i].tau);
        if (so.Rot == unit_i && ops[i].tau == -1) gout.Anti_Centring_Vectors.push_back(so.Tr);
    }
    gout.Anti_Centring_Count = static_cast<int>(gout.Anti_Centring_Vectors.size());

    gout.Shubnikov_Number = gin.Shubnikov_Number;
    // Numbers, symbols, type and parent name the group and not its setting, so they are carried
    // over unchanged.
    Copy_Magnetic_Group_Identity(gin, gout);
    gout.Crystal_System = gin.Crystal_System;
    gout.Standard_Setting = false;

    int code = 0;
    int last = -1;
    // The whole list is searched here, not just the representatives, since an inversion can reach
    // the origin through a new centring: a translation of (1/2,0,0) plus a centring (1/2,0,0)
    // reduces to zero.
    for (std::size_t k = 0; k < mult; ++k) {
        if (gout.Operators[k].Rot == minus_unit_i && gout.Magnetic_Operators[k].Time_Reversal > 0.0f) {
            code = 1;
            last = static_cast<int>(k);
            if (abs_sum(gout.Operators[k].Tr) < 0.001f) {
                code = 2;
                break;
            }
        }
    }
    gout.Centrosymmetry_Code = code;
    gout.Centrosymmetry_Text = "Non-Centrosymmetric";
    if (code == 1) {
        gout.Centrosymmetry_Text = "Centrosymmetric, -1 not @the origin";
        const Vec3& t = gout.Operators[static_cast<std::size_t>(last)].Tr;
        gout.Centre_Coordinates = Vec3{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    } else if (code == 2) {
        gout.Centrosymmetry_Text = "Centrosymmetric, -1@the origin";
    }
    // The number of representatives is that of the input and does not depend on the new cell: 16
    // operators with a centring count of 2 give 8, or 4 with an inversion at the origin.
    gout.Reduced_Operator_Count = gin.Centring_Count > 0 ? gin.Multip / gin.Centring_Count : gin.Multip;
    if (code == 2) gout.Reduced_Operator_Count /= 2;
    for (std::size_t i = 0; i < mult; ++i) Set_Magnetic_Operator_Texts(gout, static_cast<int>(i));
}

}  // namespace odx
