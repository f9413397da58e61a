#include "reflections/editor_reflection_utilities.h"
#include "reflections/centring_generators.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

constexpr int Arms_Max = Max_Star_Arms;         // 48
constexpr int Numbers_Max = Max_Gk_Operators;   // 192

Vec3 neg(const Vec3& v) { return {-v[0], -v[1], -v[2]}; }

int operator_count(const Space_Group_Type& g) { return static_cast<int>(g.SymOp.size()); }

std::string op_text(const Space_Group_Type& g, int number) {
    if (number < 1 || number > static_cast<int>(g.SymopSymb.size())) return {};
    return ftext::trimmed(g.SymopSymb[static_cast<std::size_t>(number - 1)]);
}

Vec3 image(const Space_Group_Type& g, const Vec3& k, int number) {
    return Rotate_Real_Reflection(k, g.SymOp[static_cast<std::size_t>(number - 1)].Rot);
}

// Entry n (from 1) of Operator_Numbers.
int& entry(Star_Of_K_Type& s, int n) { return s.Operator_Numbers[static_cast<std::size_t>(n - 1)]; }
int entry(const Star_Of_K_Type& s, int n) { return s.Operator_Numbers[static_cast<std::size_t>(n - 1)]; }
// Row i, column j (from 1) of Coset_Table: column j is Coset_Table[j-1].
int& cell(Star_Of_K_Type& s, int i, int j) {
    return s.Coset_Table[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
}

rt::OutItem text_item(std::string_view s) {
    rt::OutItem o;
    o.kind = rt::OutItem::Kind::text;
    o.s = s;
    return o;
}

rt::OutItem int_item(int v) {
    rt::OutItem o;
    o.kind = rt::OutItem::Kind::integer;
    o.i = v;
    return o;
}

// nint(real(cos(2 pi h.t))), h.t in single precision.
int cos_sign(const Vec3i& h, const Vec3& t) {
    const float ht = static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] + static_cast<float>(h[2]) * t[2];
    const float c = static_cast<float>(std::cos(2.0 * std::numbers::pi * static_cast<double>(ht)));
    return static_cast<int>(std::lround(c));
}

}  // namespace

void K_Star(const Vec3& k, const Space_Group_Type& group, Star_Of_K_Type& star, std::optional<bool> ext) {
    star = Star_Of_K_Type{};
    std::array<int, Arms_Max> fill;
    fill.fill(1);
    star.Group = group;
    star.Little_Group_Count = 1;
    entry(star, 1) = 1;
    entry(star, Numbers_Max) = 1;
    star.Arm_Representatives[0] = 1;
    star.Arm_Count = 1;
    star.Arms[0] = k;
    star.K_Is_Minus_K = true;

    const Space_Group_Type& g = star.Group;
    const std::string_view L = g.SPG_lat;
    const int n = g.NumOps;
    const int nops = operator_count(g);
    const Vec3 mk = neg(k);
    int last;
    if (g.Centred == 1) {
        star.K_Is_Minus_K = Is_K_Equivalent(k, mk, L);
        last = n;
    } else {
        // Operator N+1 is the inversion when the centre is at the origin; a
        // record without it (centre elsewhere, no centring) is tested on -k.
        // There operator N+1 is another operator or none: its image would give the
        // answer of that operator (or read past the list), not whether k ~ -k.
        star.K_Is_Minus_K = (g.Centred == 2 && n + 1 <= nops && n >= 1) ? Is_K_Equivalent(image(g, k, n + 1), k, L)
                                                                          : Is_K_Equivalent(k, mk, L);
        last = 2 * n;
    }
    // A record holding fewer operators than its counts say would be read past its list.
    // The caps below keep the tables in bounds for such a record as well (a true group
    // never reaches them).
    last = std::min(last, nops);

    for (int i = 2; i <= last; ++i) {
        const Vec3 h = image(g, k, i);
        if (Is_K_Equivalent(h, k, L)) {
            if (star.Little_Group_Count >= Numbers_Max - Arms_Max) continue;
            ++star.Little_Group_Count;
            entry(star, star.Little_Group_Count) = i;
            if (star.Little_Group_Count <= Arms_Max) cell(star, star.Little_Group_Count, 1) = i;
            continue;
        }
        int arm = 0;
        for (int j = 1; j <= star.Arm_Count; ++j)
            if (Is_K_Equivalent(h, star.Arms[static_cast<std::size_t>(j - 1)], L)) {
                arm = j;
                break;
            }
        if (arm > 0) {
            int& f = fill[static_cast<std::size_t>(arm - 1)];
            if (f < Arms_Max) {
                cell(star, f + 1, arm) = i;
                ++f;
            }
            continue;
        }
        if (star.Arm_Count >= Arms_Max) continue;
        const int m = ++star.Arm_Count;
        star.Arms[static_cast<std::size_t>(m - 1)] = h;
        entry(star, Numbers_Max + 1 - m) = i;
        star.Arm_Representatives[static_cast<std::size_t>(m - 1)] = i;
        cell(star, 1, m) = i;
    }

    // Kept for the engine's listing and tests of the same record.
    star.Minus_K_In_Star = g.Centred != 1;
    if (g.Centred == 1)
        for (int i = 2; i <= std::min(n, nops); ++i)
            if (Is_K_Equivalent(image(g, k, i), mk, L)) star.Minus_K_In_Star = true;

    if (ext.has_value() && star.Arm_Count >= 2) {
        for (int j = 2; j <= star.Arm_Count; ++j) {
            if (!Is_K_Equivalent(star.Arms[static_cast<std::size_t>(j - 1)], mk, L)) continue;
            int next = star.Little_Group_Count + 1;
            for (int r = 1; r <= Arms_Max; ++r) {
                const int op = cell(star, r, j);
                if (op == 0) break;
                if (next > Numbers_Max - star.Arm_Count) break;  // never over the representatives
                entry(star, next++) = op;
            }
            break;
        }
    }
}

void Write_K_Star(const Star_Of_K_Type& star, std::optional<int> unit) {
    const int lun = unit.value_or(6);
    const Space_Group_Type& g = star.Group;
    const Vec3& k = star.Arms[0];
    const int nops = operator_count(g);
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "      PROPAGATION VECTOR GROUP INFORMATION");
    rt::write(lun, "(a)", "      ====================================");
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a,3f8.4,a)", " => The input propagation vector is: K=(", k, " )");
    if (star.K_Is_Minus_K)
        rt::write(lun, "(a)", " => K .. IS .. equivalent to -K ");
    else
        rt::write(lun, "(a)", " => K .. IS NOT .. equivalent to -K ");
    rt::write(lun, "(a)", " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
    rt::write(lun, "(a)", "    The list of equivalent k-vectors are also given on the right of operators.     ");

    // more than the 192 operator numbers held would read past Operator_Numbers
    const int lg = std::clamp(star.Little_Group_Count, 1, Numbers_Max);
    int listed = lg;
    // more than the 192 operator numbers held would read past Operator_Numbers
    if (lg < Numbers_Max && entry(star, lg + 1) != 0) listed = std::min(2 * lg, Numbers_Max);
    std::vector<rt::OutItem> items;
    items.push_back(text_item(" => Numerals of the extended little group operators:  {"));
    for (int i = 1; i <= listed; ++i) {
        items.push_back(int_item(entry(star, i)));
        items.push_back(text_item(i < listed ? "," : " }"));
    }
    rt::write_items(lun, "(a,192(i3,a))", items);
    rt::write(lun, "(a,i3,a)", " => The star of K is formed by the following ", star.Arm_Count, " vectors:");
    rt::write(lun, "(a)", "");

    std::size_t width = 0;
    for (const std::string& t : g.SymopSymb) width = std::max(width, ftext::trimmed(t).size());
    const Vec3 mk = neg(k);
    // more than the 48 arms held would read past Arms
    const int arms = std::clamp(star.Arm_Count, 0, Arms_Max);
    for (int j = 1; j <= arms; ++j) {
        const Vec3& arm = star.Arms[static_cast<std::size_t>(j - 1)];
        rt::write(lun, "(a)", "");
        std::string head = Is_K_Equivalent(mk, arm, g.SPG_lat) ? "  Eqv. -K: " : std::string(11, ' ');
        std::string label = "k_" + std::to_string(j);
        if (label.size() < 4) label.resize(4, ' ');
        head += label + " = (";
        const int rep = entry(star, Numbers_Max + 1 - j);
        rt::write(lun, "(a,3f8.4,a,i3,a,a)", head, arm, " )    Op: (", rep, ") ", op_text(g, rep));
        const auto& column = star.Coset_Table[static_cast<std::size_t>(j - 1)];
        for (int r = 2; r <= Arms_Max; ++r) {
            const int m = column[static_cast<std::size_t>(r - 1)];
            if (m == 0) break;
            if (m < 1 || m > nops) continue;  // no such operator: nothing to rotate by
            std::string text = op_text(g, m);
            text.resize(width, ' ');  // the first W characters of the blank-padded text
            rt::write(lun, "(a,i3,a,a,a,3f8.4,a)", std::string(49, ' ') + "Op: (", m, ") ", text, "  -> ( ",
                      image(g, k, m), " )");
        }
    }
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", " => G_k has the following symmetry operators: ");
    rt::write(lun, "(a)", "");
    // more than the 192 operator numbers held would read past Operator_Numbers
    for (int i = 1; i <= std::min(star.Little_Group_Count, Numbers_Max); ++i) {
        const int op = entry(star, i);
        rt::write(lun, "(a,i3,a,i3,a,a)", "    ", i, " SYMM(", op, ") = ", op_text(g, op));
    }
    if (!star.K_Is_Minus_K && g.Centred == 1) {
        rt::write(lun, "(a)", "");
        rt::write(lun, "(a)", " => The original space group is non-centrosymmetric and K is not equivalent to -K");
        rt::write(lun, "(a)", "    If the vector k=-K does not appear within the arm of the K-vector, the propagation");
        rt::write(lun, "(a)", "    vector k=-K should be included in applications where final vector components have ");
        rt::write(lun, "(a)", "    to be real values.   ");
        rt::write(lun, "(a)", "");
    }
}

bool Is_K_Equivalent_Under_Gk(const Vec3& k1, const Vec3& k2, const Star_Of_K_Type& star,
                              std::optional<bool> friedel) {
    if (star.Little_Group_Count <= 0) return false;
    const Space_Group_Type& g = star.Group;
    const bool mates = friedel.value_or(false) && g.Centred != 2 && star.K_Is_Minus_K;
    // more than the 192 operator numbers held would read past Operator_Numbers
    for (int i = 1; i <= std::min(star.Little_Group_Count, Numbers_Max); ++i) {
        const int op = entry(star, i);
        if (op < 1 || op > operator_count(g)) continue;  // no such operator in the record
        const Vec3 h = image(g, k1, op);
        if (Equal_Real_Triples(k2, h)) return true;
        if (mates && Equal_Real_Triples(k2, neg(h))) return true;
    }
    return false;
}

void Space_Group_Of_Gk(const Star_Of_K_Type& star, Space_Group_Type& group, std::optional<bool> ext) {
    group = Space_Group_Type{};
    Init_SpaceGroup(group);
    const Space_Group_Type& g = star.Group;
    std::vector<std::string> gen;
    // Every operator of G_k is a generator: the scan that built the star never
    // goes past the inversion images, so none carries a centring translation.
    // Stopping at the first operator number above N + 1 would drop the members -R of
    // G_k whose R is not in it: for k = (x, 0, z) in P 2/m, G_k = {1, m} would give P 1.
    const int lg = std::min(star.Little_Group_Count, Numbers_Max);
    for (int i = 2; i <= lg; ++i)
        if (entry(star, i) != 0) gen.push_back(op_text(g, entry(star, i)));
    if (ext.has_value()) {
        // more than the 192 operator numbers held would read past Operator_Numbers
        for (int i = lg + 1; i <= std::min(2 * lg, Numbers_Max); ++i)
            if (entry(star, i) != 0) gen.push_back(op_text(g, entry(star, i)));
    }
    // SPG_lat[0] of an empty symbol would read past it
    reflections_detail::Add_Centring_Generators(g.SPG_lat.empty() ? ' ' : g.SPG_lat[0], gen);
    // The list keeps room for as many texts as the group has operators, so
    // that a count of 0 (P 1) is a list given without generators.
    const int count = static_cast<int>(gen.size());
    if (gen.size() < static_cast<std::size_t>(std::max(g.Multip, 0))) gen.resize(static_cast<std::size_t>(g.Multip));
    Set_SpaceGroup(" ", group, gen, count, "GEN");
}

namespace editor_build {

bool Is_Absent_Magnetic_Reflection(const Vec3i& h, const Magnetic_Space_Group_Type& group) {
    switch (group.Magnetic_Type) {
        case 2:
            return true;
        case 4: {
            // a count above the vectors held would read past Anti_Centring_Vectors
            const int a = std::min<int>(group.Anti_Centring_Count, static_cast<int>(group.Anti_Centring_Vectors.size()));
            if (a <= 0) return true;
            for (int i = 0; i < a; ++i)
                if (cos_sign(h, group.Anti_Centring_Vectors[static_cast<std::size_t>(i)]) == -1) return false;
            return true;
        }
        case 1:
        case 3: {
            if (group.Reduced_Operator_Count <= 0) return true;
            // a count above the operators held would read past Operators or Magnetic_Operators
            const int n = std::min({group.Reduced_Operator_Count, static_cast<int>(group.Operators.size()),
                                    static_cast<int>(group.Magnetic_Operators.size())});
            int s = 0;
            for (int i = 0; i < n; ++i) {
                const Mat3i& r = group.Magnetic_Operators[static_cast<std::size_t>(i)].Moment_Rotation;
                if (Rotate_Reflection(h, r) != h) continue;
                s += cos_sign(h, group.Operators[static_cast<std::size_t>(i)].Tr) * (r[0][0] + r[1][1] + r[2][2]);
            }
            return s == 0;
        }
        default:
            return false;
    }
}

}  // namespace editor_build

}  // namespace odx
