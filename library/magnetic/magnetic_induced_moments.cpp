/*
 * Multiplies an applied field by each atom's susceptibility tensor to get its induced moment, and
 * turns an ion's name into the key of its form-factor table entry. The field is scaled once per
 * call; each atom's tensor is then passed through the site-symmetry constraints before it is used.
 * The field, codes and multipliers live in namespace variables that every call overwrites, so two
 * calls must not run at the same time. The key function shares none of this state.
 */
#include "magnetic/magnetic_induced_moments.h"

#include "atoms/tensor_site_constraints.h"
#include "geometry3d/math3d.h"
#include "runtime/format.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace odx {
using namespace ftext;

// Field, codes and multipliers of the last call.
inline Vec3 Induced_Field{};
inline std::array<int, 6> Induced_Chi_Codes{};
inline std::array<float, 6> Induced_Chi_Multipliers{};

void Induced_Moments_From_Field(const Cell_Type& cell, const Space_Group_Type& group, float field, const Vec3& direction,
                                Magnetic_Atom_List_Type& atoms, std::optional<int> unit) {
    // Only the sense of the direction counts: doubling it doubles n too, and F stays the same.
    float n = Cartesian_Norm(cell.Cr_Orth_cel, direction);
    // A zero direction would divide by zero and give every atom a NaN moment: no field.
    for (int c = 0; c < 3; ++c) Induced_Field[c] = n > 0.0f ? field * direction[c] / n : 0.0f;
    const Vec3& F = Induced_Field;
    if (unit) rt::write_list(*unit, " => Applied Magnetic Field: ", F[0], F[1], F[2]);
    Induced_Chi_Codes = {1, 2, 3, 4, 5, 6};
    Induced_Chi_Multipliers.fill(1.0f);
    int np = 1;
    // A count above the atoms held would write past the list.
    const int nat = std::min<int>(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
    for (int i = 0; i < nat; ++i) {
        auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
        std::array<float, 6> chi = a.Chi;
        Tensor_Site_Constraints(a.Coords, chi, group, np, Induced_Chi_Codes, Induced_Chi_Multipliers);
        a.Chi = chi;
        // The six values stand in the order 11, 22, 33, 12, 13, 23. With chi = 2,2,2,1,0,0 and F =
        // (3,0,0) the moment is (6,3,0).
        const float X[3][3] = {{chi[0], chi[3], chi[4]}, {chi[3], chi[1], chi[5]}, {chi[4], chi[5], chi[2]}};
        Vec3 m{};
        for (int p = 0; p < 3; ++p) m[p] = X[p][0] * F[0] + X[p][1] * F[1] + X[p][2] * F[2];
        a.Rk[0] = m;
        a.Ik[0] = Vec3{};
        if (unit) {
            rt::write_list(*unit, " Atom # ", i + 1, " Chi      values: ", chi[0], chi[1], chi[2], chi[3], chi[4], chi[5]);
            rt::write_list(*unit, "            Chi constraints: ", Induced_Chi_Codes, Induced_Chi_Multipliers);
            rt::write_list(*unit, "            Induced  Moment: ", m[0], m[1], m[2]);
        }
    }
}

std::string Magnetic_Form_Symbol(std::string_view ion) {
    std::string s = Lower_Case(ion);
    s.resize(6, ' ');
    static const char* rare[] = {"ce", "pr", "nd", "sm", "eu", "gd", "tb", "dy", "ho", "er", "tm", "yb"};
    bool is_rare = false;
    for (const char* r : rare)
        if (s.find(r) != std::string::npos) is_rare = true;
    int v = 3;
    std::string sym;
    if (is_rare) {
        // Blanking the sign lets the list read find the charge on either side of it: ho3+ and ho+3
        // both give JHO3. No sign, or a charge that does not read, gives 3.
        std::string t = s.substr(2);
        std::size_t p = t.find('+');
        if (p != std::string::npos) {
            t[p] = ' ';
            if (!rt::read_list_from(t, v).ok()) v = 3;
        }
        sym = "J" + s.substr(0, 2) + rt::format("(i1)", v);
    } else {
        // Here the charge is the single character before the sign. Both are blanked so that
        // trimming leaves the bare element: fe3+ gives MFE3. Without a sign the charge is 2, so mn
        // gives MMN2.
        std::size_t p = s.find('+');
        if (p != std::string::npos) {
            v = 3;
            // A "+" in the first column has no digit before it: reading there would
            // run before the text.
            if (p >= 1 && !rt::read_from(s.substr(p - 1, 1), "(i1)", v).ok()) v = 3;
            s[p] = ' ';
            if (p >= 1) s[p - 1] = ' ';
        } else {
            v = 2;
        }
        sym = "M" + std::string(trim_right(s)) + rt::format("(i1)", v);
    }
    sym = Upper_Case(sym);
    sym.resize(6, ' ');
    return sym;
}

}  // namespace odx
