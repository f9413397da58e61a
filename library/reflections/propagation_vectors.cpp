#include "reflections/propagation_vectors.h"
#include "reflections/centring_generators.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "math/comparisons.h"
#include "reflections/reflection_records.h"
#include "runtime/format.h"
#include "spacegroups/set_spacegroup.h"
#include "text/fixed_text.h"

namespace odx {

namespace {

char lattice_letter(std::string_view lattice) {
    const std::size_t a = lattice.find_first_not_of(' ');
    if (a == std::string_view::npos) return ' ';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(lattice[a])));
}

bool lattice_vector(const Vec3i& h, char letter) {
    auto even = [](int x) { return x % 2 == 0; };
    switch (letter) {
        case 'P': return true;
        case 'A': return even(h[1] + h[2]);
        case 'B': return even(h[0] + h[2]);
        case 'C': return even(h[0] + h[1]);
        case 'I': return even(h[0] + h[1] + h[2]);
        case 'R': return (-h[0] + h[1] + h[2]) % 3 == 0;
        case 'F': return even(h[0] + h[1]) && even(h[0] + h[2]) && even(h[1] + h[2]);
        default: return false;
    }
}

bool integral_lattice_vector(const Vec3& d, std::string_view lattice) {
    if (!Near_Integer_Vector(d)) return false;
    const Vec3i h{static_cast<int>(std::lround(d[0])), static_cast<int>(std::lround(d[1])),
                  static_cast<int>(std::lround(d[2]))};
    return lattice_vector(h, lattice_letter(lattice));
}

Vec3 neg(const Vec3& v) { return {-v[0], -v[1], -v[2]}; }

std::string op_text(const Space_Group_Type& g, int number) {
    if (number < 1 || number > static_cast<int>(g.SymopSymb.size())) return {};
    return ftext::trimmed(g.SymopSymb[number - 1]);
}

}  // namespace

bool Is_K_Equivalent(const Vec3& k1, const Vec3& k2, std::string_view lattice) {
    return integral_lattice_vector({k1[0] - k2[0], k1[1] - k2[1], k1[2] - k2[2]}, lattice);
}

bool Is_K_Equivalent_To_Minus_K(const Vec3& k, std::string_view lattice) {
    return integral_lattice_vector({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, lattice);
}

void Set_Gk_Star(const Vec3& k, const Space_Group_Type& spg, Star_Of_K_Type& star, std::optional<bool> extended) {
    star = Star_Of_K_Type{};
    std::array<int, Max_Star_Arms> counters;
    counters.fill(1);
    star.Group = spg;
    star.Operator_Numbers[0] = 1;
    star.Arm_Representatives[0] = 1;
    star.Arm_Count = 1;
    star.Little_Group_Count = 1;
    star.Arms[0] = k;
    star.K_Is_Minus_K = true;
    const std::string_view lat = spg.SPG_lat;
    const int nops = static_cast<int>(spg.SymOp.size());
    int n = std::min(spg.NumOps, nops);  // a NumOps above the operators held would read past SymOp
    const Vec3 mk = neg(k);
    auto image = [&](int j) { return Rotate_Real_Reflection(k, spg.SymOp[j - 1].Rot); };
    if (spg.Centred == 1) {
        star.Minus_K_In_Star = false;
        for (int j = 2; j <= n; ++j)
            if (Is_K_Equivalent(image(j), mk, lat)) star.Minus_K_In_Star = true;
        star.K_Is_Minus_K = Is_K_Equivalent(k, mk, lat);
    } else if (spg.Centred == 2 && 2 * n <= nops) {
        // Operator n+1 is the centre of symmetry; the second half are its products.
        star.Minus_K_In_Star = true;
        star.K_Is_Minus_K = Is_K_Equivalent(image(n + 1), k, lat);
        n *= 2;
    } else {
        // Centre off the origin: the reduced list already holds the inversion images, one
        // of which sends k to -k. Operator n+1 is no centre here: past the list of a
        // primitive group, the identity's first centring copy in a centred one (k.R = k,
        // so every k would pass as equivalent to -k); and 2n operators would read past the
        // list or count the centring copies as further operators of G_k and the cosets.
        star.Minus_K_In_Star = true;
        star.K_Is_Minus_K = Is_K_Equivalent(k, mk, lat);
    }
    // The tables hold 192 operator numbers, 48 arms and 48 entries per arm: the caps
    // below keep a group record holding more operators than a space group can from
    // writing past them.
    for (int j = 2; j <= n; ++j) {
        const Vec3 kp = image(j);
        if (Is_K_Equivalent(kp, k, lat)) {
            if (star.Little_Group_Count >= Max_Gk_Operators) continue;
            ++star.Little_Group_Count;
            star.Operator_Numbers[star.Little_Group_Count - 1] = j;
            if (star.Little_Group_Count <= Max_Star_Arms) star.Coset_Table[0][star.Little_Group_Count - 1] = j;
            continue;
        }
        bool matched = false;
        for (int i = 0; i < star.Arm_Count; ++i) {
            if (!Is_K_Equivalent(kp, star.Arms[i], lat)) continue;
            if (counters[i] < Max_Star_Arms) {
                star.Coset_Table[i][counters[i]] = j;
                ++counters[i];
            }
            matched = true;
            break;
        }
        if (matched || star.Arm_Count >= Max_Star_Arms) continue;
        const int a = star.Arm_Count++;
        star.Arms[a] = kp;
        star.Arm_Representatives[a] = j;
        star.Coset_Table[a][0] = j;
    }
    if (extended.has_value() && !star.K_Is_Minus_K && star.Minus_K_In_Star) {
        int next = star.Little_Group_Count;
        for (int i = 1; i < star.Arm_Count; ++i) {
            if (!Is_K_Equivalent(star.Arms[i], mk, lat)) continue;
            for (int e = 0; e < Max_Star_Arms && star.Coset_Table[i][e] != 0; ++e)
                if (next < Max_Gk_Operators) star.Operator_Numbers[next++] = star.Coset_Table[i][e];
        }
    }
}

bool Is_Gk_Image(const Vec3& h, const Vec3& h2, const Star_Of_K_Type& star, bool friedel) {
    if (star.Little_Group_Count <= 0) return false;
    const Space_Group_Type& g = star.Group;
    const bool mates = friedel && g.Centred != 2 && star.K_Is_Minus_K;
    for (int i = 0; i < star.Little_Group_Count; ++i) {
        const int j = star.Operator_Numbers[i];
        if (j < 1 || j > static_cast<int>(g.SymOp.size())) continue;
        const Vec3 r = Rotate_Real_Reflection(h, g.SymOp[j - 1].Rot);
        if (Equal_Real_Triples(h2, r)) return true;
        if (mates && Equal_Real_Triples(h2, neg(r))) return true;
    }
    return false;
}

void Gk_To_SpaceGroup(const Star_Of_K_Type& star, Space_Group_Type& spg, std::optional<bool> extended) {
    Init_SpaceGroup(spg);
    const Space_Group_Type& g = star.Group;
    std::vector<std::string> gen;
    // Every operator of G_k lies among the operators without centring
    // translations (the reduced set and, with a centre at the origin, its
    // inversion images), so all of them are generators. Stopping at the first
    // beyond NumOps + 1 would lose the improper operators of G_k past the
    // inversion and build a wrong group: P2/m with k = (0.3,0,0) has
    // G_k = {1, m}, m being operator 4, and would give P1 instead of Pm.
    for (int i = 1; i < star.Little_Group_Count; ++i) {
        const int j = star.Operator_Numbers[i];
        if (j >= 1) gen.push_back(op_text(g, j));
    }
    if (extended.has_value() && !star.K_Is_Minus_K) {
        // more than the 192 operator numbers held would read past Operator_Numbers
        for (int i = star.Little_Group_Count; i < std::min(2 * star.Little_Group_Count, Max_Gk_Operators); ++i)
            if (star.Operator_Numbers[i] != 0) gen.push_back(op_text(g, star.Operator_Numbers[i]));
    }
    reflections_detail::Add_Centring_Generators(lattice_letter(g.SPG_lat), gen);
    // A G_k of the identity alone in a primitive lattice leaves no text: P1 is built
    // from the identity, as no group can be built from no generator.
    if (gen.empty()) gen.push_back("x,y,z");
    Set_SpaceGroup(" ", spg, gen, static_cast<int>(gen.size()), "GEN");
}

void Write_Gk_Star(const Star_Of_K_Type& star, std::optional<int> unit) {
    const int lun = unit.value_or(6);
    const Space_Group_Type& g = star.Group;
    const Vec3& k = star.Arms[0];
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", "      PROPAGATION VECTOR GROUP INFORMATION");
    rt::write(lun, "(a)", "      ====================================");
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a,3f8.4,a)", " => The input propagation vector is: K=(", k, " )");
    if (star.K_Is_Minus_K)
        rt::write(lun, "(a)", " =>  K .. IS .. equivalent to -K, the extended little group is G(k) ");
    else if (star.Minus_K_In_Star)
        rt::write(lun, "(a)", " =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) ");
    else
        rt::write(lun, "(a)", " => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) ");
    rt::write(lun, "(a)", " => The operators following the k-vectors constitute the co-set decomposition G[Gk]");
    rt::write(lun, "(a)", "    The list of equivalent k-vectors are also given on the right of operators.     ");
    int m = star.Little_Group_Count;
    if (!star.K_Is_Minus_K && star.Minus_K_In_Star) m *= 2;
    // more than the 192 operator numbers held would read past Operator_Numbers
    m = std::min(m, Max_Gk_Operators);
    const char* opening = " => Numerals of the extended little group operators:  {";
    if (m < 2) {
        rt::write(lun, "(a,i3,a)", opening, star.Operator_Numbers[0], "}");
    } else {
        std::vector<rt::OutItem> items;
        auto text = [&](std::string_view s) {
            rt::OutItem o;
            o.kind = rt::OutItem::Kind::text;
            o.s = s;
            items.push_back(o);
        };
        auto number = [&](int v) {
            rt::OutItem o;
            o.kind = rt::OutItem::Kind::integer;
            o.i = v;
            items.push_back(o);
        };
        text(opening);
        for (int i = 0; i < m - 1; ++i) {
            number(star.Operator_Numbers[i]);
            text(",");
        }
        number(star.Operator_Numbers[m - 1]);
        text(" }");
        rt::write_items(lun, "(a,48(i3,a))", items);
    }
    rt::write(lun, "(a,i3,a)", " => The star of K is formed by the following ", star.Arm_Count, " vectors:");
    rt::write(lun, "(a)", "");
    std::size_t width = 0;
    const int nall = std::min<int>(g.Multip, static_cast<int>(g.SymopSymb.size()));
    for (int i = 0; i < nall; ++i) width = std::max(width, ftext::trimmed(g.SymopSymb[i]).size());
    const std::string wfmt = "(a,i3,a,a" + std::to_string(std::max<std::size_t>(width, 1)) + ",a,3f8.4,a)";
    for (int i = 0; i < star.Arm_Count; ++i) {
        rt::write(lun, "(a)", "");
        std::string prefix = Is_K_Equivalent(neg(k), star.Arms[i], g.SPG_lat) ? "  Eqv. -K: " : std::string(11, ' ');
        std::string label = "k_" + std::to_string(i + 1);
        label.resize(4, ' ');
        prefix += label + " = (";
        const int rep = star.Arm_Representatives[i];
        rt::write(lun, "(a,3f8.4,a,i3,a,a)", prefix, star.Arms[i], " )    Op: (", rep, ") ", op_text(g, rep));
        for (int e = 1; e < Max_Star_Arms && star.Coset_Table[i][e] != 0; ++e) {
            const int j = star.Coset_Table[i][e];
            const Vec3 kr = Rotate_Real_Reflection(k, g.SymOp[j - 1].Rot);
            // The blank-padded text cut to the field: left-adjusted.
            std::string text = op_text(g, j);
            text.resize(std::max<std::size_t>(width, 1), ' ');
            rt::write(lun, wfmt, std::string(49, ' ') + "Op: (", j, ") ", text, "  -> ( ", kr, " )");
        }
    }
    rt::write(lun, "(a)", "");
    rt::write(lun, "(a)", " => G_k has the following symmetry operators: ");
    rt::write(lun, "(a)", "");
    for (int i = 0; i < star.Little_Group_Count; ++i) {
        const int j = star.Operator_Numbers[i];
        rt::write(lun, "(a,i3,a,i3,a,a)", "    ", i + 1, " SYMM(", j, ") = ", op_text(g, j));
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

}  // namespace odx
