#include <algorithm>

#include "atoms/site_images.h"
#include "geometry3d/math3d.h"
#include "magnetic/magnetic_cif_rows.h"
#include "magnetic/magnetic_induced_moments.h"
#include "runtime/format.h"
#include "scattering/magnetic_form_table.h"
#include "spacegroups/lattice_centring.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx::mcif_detail {
using namespace ftext;

namespace {

constexpr float eight_pi2 = 78.95683f;

std::string chemical_symbol(const std::string& w) {
    std::string s;
    if (w.empty()) return s;
    s += static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    if (w.size() > 1 && std::string_view("1234567890+-").find(w[1]) == std::string_view::npos)
        s += static_cast<char>(std::tolower(static_cast<unsigned char>(w[1])));
    return s;
}

// The magnetic form-factor key of a scatterer, cut to the four characters of the table keys.
std::string form_symbol_of_scatterer(const std::string& scatt) {
    std::string sym(trim_right(Magnetic_Form_Symbol(scatt)));
    if (sym.size() > 4) sym.resize(4);
    return sym;
}

}  // namespace

bool Read_Value_Sigma(const std::string& text, float& v, float& s) {
    std::vector<float> vals(10), sig(10);
    int n = 0;
    Read_Numbers_Sigma(text, vals, sig, n);
    if (String_Error_Flag || n < 1) return false;
    v = vals[0];
    s = sig[0];
    return true;
}

namespace {

// The row after its first word, its terms one blank apart and none cut: a vector written
// as one word ([0.33333,0.33333,0.5]) runs beyond the 20 characters of a row word.
std::string rest_of_row(const Row& row) {
    const std::vector<std::string> w = Blank_Words(row.text);
    std::string rest;
    for (std::size_t k = 1; k < w.size(); ++k) {
        std::string t = w[k];
        t.erase(std::remove(t.begin(), t.end(), '"'), t.end());
        if (!t.empty()) rest += (rest.empty() ? "" : " ") + t;
    }
    return rest;
}

// Propagation vectors of the rows, in the bracketed or the blank-separated form.
void assemble_propagation_vectors(const Mcif_State& st, Magnetic_Space_Group_Type& group) {
    if (st.prop_rows.empty()) group.Propagation_Vector_Count = 0;
    for (std::size_t j = 0; j < st.prop_rows.size(); ++j) {
        const Row& row = st.prop_rows[j];
        if (row.words.empty()) continue;
        group.Propagation_Vector_Id[j] = Cut_Text(row.words[0], 15);
        // The components after the id, one blank apart: "1/2  0 1/2" aligned with several
        // blanks would otherwise split at two neighbouring blanks into a wrong vector.
        std::string rest = rest_of_row(row);
        char sep = ' ';
        if (st.bracketed) {
            // Brackets or apostrophes go when they are there ([0.5,0,0], '1/2,0,0'): the quotes
            // are CIF delimiters, and a value without blanks may stand bare (-1/2,1/2,0), which
            // cut by a character at each end would read as (1/2,1/2,1).
            if (rest.size() >= 2 && ((rest.front() == '[' && rest.back() == ']') ||
                                     (rest.front() == '\'' && rest.back() == '\'')))
                rest = rest.substr(1, rest.size() - 2);
            sep = ',';
        }
        std::size_t p1 = rest.find(sep);
        std::size_t p2 = p1 == std::string::npos ? std::string::npos : rest.find(sep, p1 + 1);
        // Fewer than three components: the text built around a missing separator holds a
        // bare "b," (or "a,b,"), read as a component 1, a wrong vector; the row is left out.
        if (p2 == std::string::npos) continue;
        std::string t = rest.substr(0, p1) + "a," + rest.substr(p1 + 1, p2 - p1 - 1) + "b," + rest.substr(p2 + 1) + "c";
        Mat3 m{};
        Matrix_From_Triplet_Text(Remove_Blanks(t), m, "abc");
        group.Propagation_Vectors[j] = Vec3{m[0][0], m[1][1], m[2][2]};
    }
}

}  // namespace

void Assemble_MCIF_Structure(const Mcif_State& st, const Cell_Type& cell, Magnetic_Space_Group_Type& group,
                            Magnetic_Atom_List_Type& atoms) {
    // Irreducible representations.
    group.Irrep_Count = static_cast<int>(st.irrep_rows.size());
    if (group.Irrep_Count > 0) {
        const std::size_t n = st.irrep_rows.size();
        group.Irrep_Id.assign(n, {});
        group.Irrep_Dimension.assign(n, 0);
        group.Small_Irrep_Dimension.assign(n, 0);
        group.Irrep_Direction_Type.assign(n, {});
        group.Irrep_Action.assign(n, {});
        group.Irrep_Modes_Number.assign(n, 0);
        for (std::size_t j = 0; j < n; ++j) {
            const auto& w = st.irrep_rows[j].words;
            const int nw = static_cast<int>(w.size());
            auto word = [&](int col) { return (col >= 1 && col <= nw) ? w[static_cast<std::size_t>(col - 1)] : std::string(); };
            auto number = [&](int col) {
                int v = 0;
                if (col == 0 || !rt::read_list_from(word(col), v).ok()) v = 0;
                return v;
            };
            group.Irrep_Id[j] = Cut_Text(word(st.irrep_col[0]), 15);
            if (group.Irrep_Id[j] == "?") {
                group.Irrep_Count = 0;
                break;
            }
            group.Irrep_Dimension[j] = number(st.irrep_col[1]);
            group.Small_Irrep_Dimension[j] = number(st.irrep_col[2]);
            if (st.irrep_col[3]) group.Irrep_Direction_Type[j] = Cut_Text(word(st.irrep_col[3]), 20);
            if (st.irrep_col[4]) group.Irrep_Action[j] = Cut_Text(word(st.irrep_col[4]), 20);
            group.Irrep_Modes_Number[j] = number(st.irrep_col[5]);
        }
    }

    assemble_propagation_vectors(st, group);

    // Atoms.
    if (st.site_rows.empty()) {
        atoms.N_Atoms = 0;
        return;
    }
    const int nat = static_cast<int>(st.site_rows.size());
    Allocate_Magnetic_Atom_List(nat, atoms);
    atoms.N_Atoms = nat;
    for (int j = 0; j < nat; ++j) {
        auto& a = atoms.Atoms[static_cast<std::size_t>(j)];
        const auto& w = st.site_rows[static_cast<std::size_t>(j)].words;
        const int nw = static_cast<int>(w.size());
        auto word = [&](int col) { return (col >= 1 && col <= nw) ? w[static_cast<std::size_t>(col - 1)] : std::string(); };
        const auto& col = st.site_col;
        a.Label = Cut_Text(word(1), 10);
        if (col[1] == 0) {
            a.Chem_Symbol = chemical_symbol(a.Label);
            a.Scatt_Symbol = a.Chem_Symbol;
        } else {
            a.Scatt_Symbol = Cut_Text(word(col[1]), 4);
            a.Chem_Symbol = chemical_symbol(word(col[1]));
        }
        for (int k = 0; k < 3; ++k) {
            float v = 0.0f, s = 0.0f;
            if (!Read_Value_Sigma(word(col[static_cast<std::size_t>(2 + k)]), v, s)) v = s = 0.0f;
            a.Coords[k] = v;
            a.Coords_Sigma[k] = s;
        }
        float u = 0.0f, su = 0.0f;
        if (col[5] != 0 && Read_Value_Sigma(word(col[5]), u, su)) {
            a.Biso = eight_pi2 * u;
            a.Biso_Sigma = eight_pi2 * su;
            a.U_Equiv = u;
        } else if (col[6] != 0 && Read_Value_Sigma(word(col[6]), u, su)) {
            a.Biso = u;
            a.Biso_Sigma = su;
            a.U_Equiv = u / eight_pi2;
        } else {
            a.Biso = a.Biso_Sigma = a.U_Equiv = 0.0f;
        }
        a.Aniso_Kind = "u_ij";
        a.Occ = 1.0f;
        a.Occ_Sigma = 0.0f;
        if (col[7] != 0) {
            float o = 0.0f, so = 0.0f;
            if (Read_Value_Sigma(word(col[7]), o, so)) {
                a.Occ = o;
                a.Occ_Sigma = so;
            }
        }
        // The multiplicity column is taken as written; without it (or when it cannot be
        // read) the orbit is counted. Images closer than the readers' merge distance are
        // one site there, as published coordinates are rounded (1/3 written 0.33333).
        int mult = 0;
        if (col[8] == 0 || !rt::read_list_from(word(col[8]), mult).ok()) {
            std::vector<Vec3> seen{a.Coords};
            const int n = std::min<int>(group.Multip, static_cast<int>(group.Operators.size()));
            for (int k = 1; k < n; ++k) {
                const Vec3 y =
                    Reduce_Vector_To_Cell(Apply_Symmetry_Operator(group.Operators[static_cast<std::size_t>(k)], a.Coords));
                const bool old =
                    std::any_of(seen.begin(), seen.end(), [&](const Vec3& s) { return Same_Site(y, s, {}, cell); });
                if (!old) seen.push_back(y);
            }
            mult = static_cast<int>(seen.size());
        }
        a.Mult = mult;
        // A group without operators would divide by zero: the occupancy turns infinite.
        if (group.Multip > 0) a.Occ = a.Occ * static_cast<float>(a.Mult) / static_cast<float>(group.Multip);
        if (col[9] != 0) {
            std::string wl = adjustl(word(col[9]));
            if (!wl.empty()) a.Wyckoff_Letter = wl.substr(0, 1);
        }
    }

    // Moments.
    for (std::size_t r = 0; r < st.moment_rows.size(); ++r) {
        const auto& w = st.moment_rows[r].words;
        const int nw = static_cast<int>(w.size());
        if (nw != (st.symm_form ? 5 : 4)) {
            Set_Magnetic_Symmetry_Error(rt::format("(a,i4,a)", " Error reading magnetic moment #", static_cast<int>(r + 1),
                                                   " -> 4-5 items expected in this line: 'Label mx my mz', read: ") +
                                        st.moment_rows[r].text);
            return;
        }
        std::string label = Cut_Text(w[0], 10);
        for (auto& a : atoms.Atoms) {
            if (a.Label != label) continue;
            for (int k = 0; k < 3; ++k) {
                float v = 0.0f, s = 0.0f;
                if (!Read_Value_Sigma(w[static_cast<std::size_t>(k + 1)], v, s)) v = s = 0.0f;
                a.Rk[0][k] = v;
                a.Rk_Sigma[0][k] = s;
                a.Ik[0][k] = 0.0f;
                a.Ik_Sigma[0][k] = 0.0f;
            }
            a.Moment = 99.0f;
        }
    }
    // Moment constraints.
    for (const auto& row : st.constraint_rows) {
        if (row.words.empty()) continue;
        std::string label = Cut_Text(row.words[0], 10);
        // Terms one blank apart, so that "mx  mx 0" gives the commas between its terms and
        // not a doubled one after the first.
        std::string rest = rest_of_row(row);
        if (rest.find(',') == std::string::npos)
            for (int k = 0; k < 2; ++k) {
                std::size_t p = rest.find(' ');
                if (p != std::string::npos) rest[p] = ',';
            }
        for (auto& c : rest)
            if (c == 'm') c = ' ';
        Mat3 C{};
        Matrix_From_Triplet_Text(Remove_Blanks(rest), C, "xyz");
        for (auto& a : atoms.Atoms) {
            if (a.Label != label) continue;
            for (auto& s : a.Rk) {
                Vec3 t = s;
                for (int i = 0; i < 3; ++i) s[i] = C[i][0] * t[0] + C[i][1] * t[1] + C[i][2] * t[2];
            }
            a.Info = Cut_Text(row.text, 40);
            a.Moment = 99.0f;
        }
    }
    // Atom types.
    for (const auto& row : st.type_rows) {
        const auto& w = row.words;
        const int nw = static_cast<int>(w.size());
        // A row without its second word would blank the scattering symbol of every atom of
        // that element, and with it the atom's form factor.
        if (nw < 2) continue;
        for (auto& a : atoms.Atoms)
            if (a.Chem_Symbol == w[0]) {
                a.Scatt_Symbol = Cut_Text(w[1], 4);
                if (w[1] != ".") a.Moment = 99.0f;
            }
    }
    // Magnetic form factors.
    Fill_Magnetic_Form_Table();
    for (auto& a : atoms.Atoms) {
        std::string key = form_symbol_of_scatterer(a.Scatt_Symbol);
        for (int r = 0; r < static_cast<int>(Magnetic_j0_Table.size()) && r < Num_Magnetic_j0; ++r)
            if (equal_padded(Magnetic_j0_Table[static_cast<std::size_t>(r)].Symbol, key)) {
                a.Mag_Form_Index() = r + 1;
                break;
            }
    }
}

}  // namespace odx::mcif_detail
