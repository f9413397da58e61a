#include <cmath>

#include "atoms/file_lines.h"
#include "geometry3d/math3d.h"
#include "magnetic/magnetic_cif.h"
#include "magnetic/magnetic_induced_moments.h"
#include "magnetic/magnetic_input_checks.h"
#include "runtime/format.h"
#include "scattering/magnetic_form_table.h"
#include "spacegroups/lattice_centring.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx {
using namespace ftext;

namespace {

constexpr float eight_pi2 = 78.95683f;

// Working state of one read.
struct Mcif_State {
    std::vector<std::string> prop_rows, irrep_rows, type_rows, constraint_rows, op_rows, cent_rows, site_rows, moment_rows;
    int first_counter = 0, second_counter = 0;
    bool underscore_ops = false;   // the four-word operator rows
    bool bracketed = false, symm_form = false, cent_without_moment = false;
    // irrep columns: id, dimension, small dimension, direction, action, modes, presence
    std::array<int, 7> irrep_col{1, 0, 0, 0, 0, 0, 0};
    // site columns: label, type, x, y, z, U, B, occupancy, multiplicity, Wyckoff
    std::array<int, 10> site_col{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

std::string cur_line(const std::string& raw) {
    std::string l = adjustl(raw);
    if (l.size() > 132) l.resize(132);
    return l;
}

std::string unquote(const std::string& v) {
    if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
        std::size_t n = len_trim(v);
        return n >= 2 ? v.substr(1, n - 2) : std::string();
    }
    return v;
}

bool contains(const std::string& s, std::string_view t) { return s.find(t) != std::string::npos; }

std::vector<std::string> words_of(const std::string& row, int& n) {
    std::vector<std::string> w(15);
    Split_Words(row, w, n, 40);  // 20 characters would cut operators such as x+1/2,-y+1/2,-z+1/2,-1
    n = std::min(n, 15);
    return w;
}

// Rows from line i on up to the first empty line (never beyond the end).
void collect(const File_Lines_Type& f, int& i, std::vector<std::string>& rows, bool left_adjust = false) {
    for (; i < f.N_Lines; ++i) {
        const std::string& l = f.Line[static_cast<std::size_t>(i)];
        if (is_blank(l)) break;
        std::string r = left_adjust ? adjustl(l) : l;
        if (r.size() > 132) r.resize(132);
        rows.push_back(r);
    }
}

std::string lower_line(const File_Lines_Type& f, int i) {
    return i < f.N_Lines ? Lower_Case(cur_line(f.Line[static_cast<std::size_t>(i)])) : std::string();
}

bool read_sigma(const std::string& text, float& v, float& s) {
    std::vector<float> vals(10), sig(10);
    int n = 0;
    Read_Numbers_Sigma(text, vals, sig, n);
    if (String_Error_Flag || n < 1) return false;
    v = vals[0];
    s = sig[0];
    return true;
}

// Moment part "mx,-my,mz": letters m removed, read as a rotation.
Mat3i moment_rotation_of(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != 'm' && c != 'M') s += c;
    Mat3i r{};
    Vec3 t{};
    Read_Symmetry_Operator(Remove_Blanks(s), 1, r, t);
    return r;
}

std::string moment_text_of(const Mat3i& m) {
    std::string s = Operator_To_Text(m, Vec3{});
    std::string out;
    for (char c : s) {
        if (c == 'x' || c == 'y' || c == 'z') out += 'm';
        out += c;
    }
    return out;
}

Mat3i times(int t, const Mat3i& r) {
    Mat3i m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = t * r[i][j];
    return m;
}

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

void Magnetic_Structure_From_MCIF(std::string_view file_name, Cell_Type& cell, Magnetic_Space_Group_Type& group,
                                  Magnetic_Atom_List_Type& atoms) {
    Clear_Magnetic_Space_Group(group);
    atoms = Magnetic_Atom_List_Type{};
    Reset_Magnetic_Symmetry_Error();
    File_Lines_Type f;
    Read_File_To_Line_List(file_name, f);
    f.N_Lines = std::min<int>(f.N_Lines, static_cast<int>(f.Line.size()));
    for (auto& l : f.Line)
        for (auto& c : l)
            if (c == '\t') c = ' ';
    std::array<float, 6> cv{}, cs{};
    Init_Magnetic_Space_Group(group);
    Mcif_State st;

    for (int i = 0; i < f.N_Lines; ++i) {
        const std::string& raw = f.Line[static_cast<std::size_t>(i)];
        if (raw.empty() || raw[0] == '!' || raw[0] == '#' || is_blank(raw)) continue;
        std::string line = cur_line(raw);
        std::string low = Lower_Case(line);
        std::size_t blank = low.find(' ');
        std::string item = low.substr(0, blank);
        std::string value = blank == std::string::npos ? std::string() : adjustl(line.substr(blank));
        if (value.size() > 40) value.resize(40);
        value = std::string(trim_right(value));
        std::string rest_low = blank == std::string::npos ? std::string() : low.substr(blank);

        auto is = [&](std::initializer_list<const char*> names) {
            for (const char* n : names)
                if (item == n) return true;
            return false;
        };
        auto cell_value = [&](int k, const char* name) {
            if (!read_sigma(rest_low, cv[static_cast<std::size_t>(k)], cs[static_cast<std::size_t>(k)])) {
                Set_Magnetic_Symmetry_Error(std::string(" Error reading the magnetic unit cell parameter '") + name + "' -> " +
                                            std::string(trim_right(String_Error_Message)));
                return false;
            }
            return true;
        };
        if (is({"_magnetic_space_group_standard_setting", "_magnetic_space_group.standard_setting"})) {
            if (value.size() > 1 && (value[1] == 'y' || value[1] == 'Y')) group.Standard_Setting = true;
        } else if (is({"_parent_space_group.name_h-m", "_parent_space_group_name_h-m", "_parent_space_group.name_h-m_alt"})) {
            std::size_t n = len_trim(value);
            group.Parent_Symbol = n >= 2 ? Cut_Text(value.substr(1, n - 2), 20) : std::string();
        } else if (is({"_parent_space_group.it_number", "_parent_space_group_it_number"})) {
            int n = 0;
            if (!rt::read_list_from(rest_low, n).ok()) {
                Set_Magnetic_Symmetry_Error(" Error reading the number of the parent space group");
                return;
            }
            group.Parent_Number = n;
        } else if (is({"_magnetic_space_group_bns_number", "_space_group.magn_number_bns", "_space_group_magn.number_bns"})) {
            group.BNS_Number = Cut_Text(unquote(value), 15);
        } else if (is({"_magnetic_space_group_bns_name", "_space_group_magn.name_bns", "_space_group.magn_name_bns"})) {
            group.BNS_Symbol = Cut_Text(unquote(value), 34);
        } else if (is({"_magnetic_space_group_og_number", "_space_group_magn.number_og", "_space_group.magn_number_og"})) {
            group.OG_Number = Cut_Text(unquote(value), 15);
        } else if (is({"_magnetic_space_group_point_group", "_space_group_magn.point_group", "_space_group.magn_point_group"})) {
            group.Point_Group_Symbol = Cut_Text(unquote(value), 34);
        } else if (is({"_magnetic_space_group_og_name", "_space_group_magn.name_og", "_space_group.magn_name_og"})) {
            group.OG_Symbol = Cut_Text(unquote(value), 34);
        } else if (is({"_magnetic_space_group.transform_from_parent_pp_abc",
                       "_magnetic_space_group_transform_from_parent_pp_abc",
                       "_parent_space_group.child_transform_pp_abc"})) {
            group.Transform_From_Parent = Cut_Text(unquote(value), 40);
        } else if (is({"_magnetic_space_group.transform_to_standard_pp_abc",
                       "_magnetic_space_group_transform_to_standard_pp_abc",
                       "_space_group_magn.transform_bns_pp_abc"})) {
            group.Transform_To_Standard = Cut_Text(unquote(value), 40);
        } else if (is({"_magnetic_cell_length_a", "_cell_length_a"})) {
            if (!cell_value(0, "a")) return;
            group.Magnetic_Cell = true;
        } else if (is({"_magnetic_cell_length_b", "_cell_length_b"})) {
            if (!cell_value(1, "b")) return;
        } else if (is({"_magnetic_cell_length_c", "_cell_length_c"})) {
            if (!cell_value(2, "c")) return;
        } else if (is({"_magnetic_cell_angle_alpha", "_cell_angle_alpha"})) {
            if (!cell_value(3, "alpha")) return;
        } else if (is({"_magnetic_cell_angle_beta", "_cell_angle_beta"})) {
            if (!cell_value(4, "beta")) return;
        } else if (is({"_magnetic_cell_angle_gamma", "_cell_angle_gamma"})) {
            if (!cell_value(5, "gamma")) return;
        } else if (item == "loop_") {
            ++i;
            if (i >= f.N_Lines) break;
            std::string h = lower_line(f, i);
            std::string kind = h.substr(0, h.find(' '));
            auto need = [&](int count, std::initializer_list<const char*> names, const char* message) {
                for (int k = 1; k <= count; ++k) {
                    std::string l = lower_line(f, i + k);
                    bool ok = false;
                    for (const char* n : names) ok = ok || contains(l, n);
                    if (!ok) {
                        Set_Magnetic_Symmetry_Error(message);
                        return false;
                    }
                }
                i += count + 1;
                return true;
            };
            if (kind == "_space_group_magn_transforms.id") {
                if (!need(2, {"_space_group_magn_transforms"}, " Error reading _space_group_magn_transforms in loop")) return;
                if (i < f.N_Lines) {
                    int n = 0;
                    auto w = words_of(adjustl(f.Line[static_cast<std::size_t>(i)]), n);
                    if (n >= 3 && w[2].rfind("BNS", 0) == 0) group.Transform_To_Standard = Cut_Text(w[1], 40);
                }
                i += 1;
            } else if (kind == "_irrep_id") {
                int col = 1;
                int k = 1;
                for (; k <= 6; ++k) {
                    std::string l = lower_line(f, i + k);
                    int which = -1;
                    if (contains(l, "_irrep_dimension")) which = 1;
                    else if (contains(l, "_small_irrep_dimension") || contains(l, "_irrep_small_dimension")) which = 2;
                    else if (contains(l, "_irrep_direction_type")) which = 3;
                    else if (contains(l, "_irrep_action")) which = 4;
                    else if (contains(l, "_irrep_modes_number")) which = 5;
                    else if (contains(l, "_irrep_presence")) which = 6;
                    if (which < 0) break;
                    st.irrep_col[static_cast<std::size_t>(which)] = ++col;
                }
                i += k;
                collect(f, i, st.irrep_rows);
            } else if (kind == "_magnetic_propagation_vector_seq_id") {
                int k = 1;
                for (; k <= 3; ++k) {
                    std::string l = lower_line(f, i + k);
                    if (!contains(l, "_magnetic_propagation_vector")) {
                        Set_Magnetic_Symmetry_Error(" Error reading the propagation vector loop");
                        return;
                    }
                    if (contains(l, "_magnetic_propagation_vector_kxkykz")) {
                        st.bracketed = true;
                        break;
                    }
                }
                i += std::min(k, 3) + 1;
                collect(f, i, st.prop_rows);
                group.Propagation_Vector_Count = static_cast<int>(st.prop_rows.size());
                group.Propagation_Vector_Id.assign(st.prop_rows.size(), {});
                group.Propagation_Vectors.assign(st.prop_rows.size(), Vec3{});
            } else if (kind == "_atom_type_symbol") {
                if (!need(3, {"_atom_type_symbol"}, " Error reading the _atom_type_symbol in loop")) return;
                collect(f, i, st.type_rows);
            } else if (kind == "_magnetic_atom_site_moment_symmetry_constraints_label") {
                if (!need(1, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"},
                          " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"))
                    return;
                collect(f, i, st.constraint_rows);
                group.Moment_Constraints = true;
            } else if (kind == "_magnetic_space_group_symop_id") {
                if (!need(3, {"_magnetic_space_group_symop_operation"},
                          " Error reading the _magnetic_space_group_symop_operation loop"))
                    return;
                st.op_rows.clear();
                collect(f, i, st.op_rows);
                st.first_counter = group.Multip = static_cast<int>(st.op_rows.size());
                st.underscore_ops = true;
            } else if (kind == "_space_group_symop_magn_operation.id") {
                if (!need(1, {"_space_group_symop_magn_operation.xyz"}, " Error reading the _space_group_symop_magn_operation loop"))
                    return;
                st.op_rows.clear();
                collect(f, i, st.op_rows);
                st.first_counter = group.Multip = static_cast<int>(st.op_rows.size());
                st.underscore_ops = false;
            } else if (kind == "_space_group_symop.magn_id" || kind == "_space_group_symop_magn_id") {
                bool two = kind == "_space_group_symop.magn_id";
                std::string l1 = lower_line(f, i + 1);
                if (!contains(l1, "_space_group_symop.magn_operation") && !contains(l1, "_space_group_symop_magn_operation")) {
                    Set_Magnetic_Symmetry_Error(" Error reading the _space_group_symop.magn_operation loop");
                    return;
                }
                i += 2;
                if (two) {
                    std::string l2 = lower_line(f, i);
                    if (contains(l2, "_space_group_symop.magn_operation_mxmymz") ||
                        contains(l2, "_space_group_symop_magn_operation_mxmymz"))
                        ++i;
                }
                st.op_rows.clear();
                collect(f, i, st.op_rows);
                st.second_counter = static_cast<int>(st.op_rows.size());
                st.underscore_ops = false;
            } else if (kind == "_space_group_symop.magn_centering_id") {
                std::string l1 = lower_line(f, i + 1);
                if (!contains(l1, "_space_group_symop.magn_centering") && !contains(l1, "_space_group_symop_magn_centering")) {
                    Set_Magnetic_Symmetry_Error(" Error reading the _space_group_symop_magn_centering loop");
                    return;
                }
                i += 2;
                std::string l2 = lower_line(f, i);
                if (contains(l2, "_space_group_symop.magn_centering_mxmymz") ||
                    contains(l2, "_space_group_symop_magn_centering_mxmymz"))
                    ++i;
                else
                    st.cent_without_moment = true;
                st.cent_rows.clear();
                collect(f, i, st.cent_rows);
            } else if (kind == "_space_group_symop_magn_centering.id") {
                if (!need(1, {"_space_group_symop_magn_centering.xyz"},
                          " Error reading the _space_group_symop_magn_centering.xyz loop"))
                    return;
                st.cent_rows.clear();
                collect(f, i, st.cent_rows);
            } else if (kind == "_magnetic_atom_site_label" || kind == "_atom_site_label") {
                std::vector<std::string> header;
                int k = 1;
                for (; k <= 10 && i + k < f.N_Lines; ++k) {
                    std::string l = adjustl(f.Line[static_cast<std::size_t>(i + k)]);
                    if (l.empty() || l[0] != '_') break;
                    header.push_back(Lower_Case(l));
                }
                int col = 1;
                static const char* names[] = {"_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
                                              "_atom_site_fract_z", "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv",
                                              "_atom_site_occupancy", "_atom_site_symmetry_multiplicity",
                                              "_atom_site_wyckoff_label"};
                for (const auto& hl : header) {
                    int which = -1;
                    for (int n = 0; n < 9; ++n)
                        if (contains(hl, names[n])) {
                            which = n + 1;
                            break;
                        }
                    if (which < 0) break;
                    st.site_col[static_cast<std::size_t>(which)] = ++col;
                }
                if (st.site_col[2] == 0 || st.site_col[3] == 0 || st.site_col[4] == 0) {
                    Set_Magnetic_Symmetry_Error(" Error reading the asymmetric unit of magnetic atoms");
                    return;
                }
                i += k;
                st.site_rows.clear();
                collect(f, i, st.site_rows, true);
            } else if (kind == "_magnetic_atom_site_moment_label" || kind == "_atom_site_moment_label" ||
                       kind == "_atom_site_moment.label") {
                if (!need(3, {"_atom_site_moment_crystalaxis", "_atom_site_moment.crystalaxis"},
                          " Error reading the magnetic_atom_site_moment loop"))
                    return;
                if (contains(lower_line(f, i), "_atom_site_moment.symmform")) {
                    st.symm_form = true;
                    ++i;
                }
                st.moment_rows.clear();
                collect(f, i, st.moment_rows);
            }
            // An unrecognised loop collects nothing; the pass goes on after its first header line.
        }
    }

    // Cell.
    if (group.Magnetic_Cell) {
        Define_Cell(Vec3{cv[0], cv[1], cv[2]}, Vec3{cv[3], cv[4], cv[5]}, cell);
        cell.lengths_sigma = Vec3{cs[0], cs[1], cs[2]};
        cell.angles_sigma = Vec3{cs[3], cs[4], cs[5]};
    }
    if (st.first_counter == 0 && st.second_counter == 0) {
        Set_Magnetic_Symmetry_Error(" No symmetry operators have been provided in the MCIF file " +
                                    std::string(trim_right(file_name)));
        return;
    }

    // Operator rows.
    auto time_inversion = [&](const std::string& row, std::string& op_text, int& tau) {
        int n = 0;
        auto w = words_of(row, n);
        std::string word = n >= 2 ? w[1] : std::string();
        std::size_t c = word.rfind(',');
        // A time inversion is +1 or -1; anything else is no time inversion.
        if (c == std::string::npos || !rt::read_list_from(word.substr(c + 1), tau).ok() || (tau != 1 && tau != -1)) {
            Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " + std::string(trim_right(row)));
            return std::vector<std::string>{};
        }
        op_text = word.substr(0, c);
        w.resize(static_cast<std::size_t>(n));
        return w;
    };
    if (st.underscore_ops) {
        const std::size_t n = static_cast<std::size_t>(st.first_counter);
        group.Multip = st.first_counter;
        group.Operator_Texts.assign(n, {});
        group.Operators.assign(n, {});
        group.Magnetic_Operator_Texts.assign(n, {});
        group.Magnetic_Operators.assign(n, {});
        for (std::size_t j = 0; j < n; ++j) {
            int nw = 0;
            auto w = words_of(st.op_rows[j], nw);
            int tau = 0;
            if (nw < 4 || !rt::read_list_from(w[3], tau).ok() || (tau != 1 && tau != -1)) {
                Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " +
                                            std::string(trim_right(st.op_rows[j])));
                return;
            }
            group.Operator_Texts[j] = Cut_Text(w[1], 40);
            Read_Symmetry_Operator(w[1], 1, group.Operators[j].Rot, group.Operators[j].Tr);
            group.Magnetic_Operator_Texts[j] = Cut_Text(w[2], 40);
            group.Magnetic_Operators[j].Moment_Rotation = moment_rotation_of(w[2]);
            group.Magnetic_Operators[j].Time_Reversal = static_cast<float>(tau);
            if (!Is_Sound_Rotation(group.Operators[j].Rot) || !Is_Sound_Rotation(group.Magnetic_Operators[j].Moment_Rotation)) {
                Set_Magnetic_Symmetry_Error(" Error reading the symmetry operator in line: " +
                                            std::string(trim_right(st.op_rows[j])));
                return;
            }
        }
    } else {
        const int nops = st.second_counter != 0 ? st.second_counter : st.first_counter;
        const int ncen = static_cast<int>(st.cent_rows.size());
        group.Multip = ncen != 0 ? nops * ncen : nops;
        const std::size_t m = static_cast<std::size_t>(group.Multip);
        group.Operator_Texts.assign(m, {});
        group.Operators.assign(m, {});
        group.Magnetic_Operator_Texts.assign(m, {});
        group.Magnetic_Operators.assign(m, {});
        for (int j = 0; j < nops; ++j) {
            std::string op_text;
            int tau = 0;
            auto w = time_inversion(st.op_rows[static_cast<std::size_t>(j)], op_text, tau);
            if (Magnetic_Symmetry_Error_Flag) return;
            auto& so = group.Operators[static_cast<std::size_t>(j)];
            auto& mo = group.Magnetic_Operators[static_cast<std::size_t>(j)];
            group.Operator_Texts[static_cast<std::size_t>(j)] = Cut_Text(op_text, 40);
            Read_Symmetry_Operator(op_text, 1, so.Rot, so.Tr);
            mo.Time_Reversal = static_cast<float>(tau);
            bool sound = Is_Sound_Rotation(so.Rot);
            if (sound && w.size() >= 3) {
                group.Magnetic_Operator_Texts[static_cast<std::size_t>(j)] = Cut_Text(w[2], 40);
                mo.Moment_Rotation = moment_rotation_of(w[2]);
                sound = Is_Sound_Rotation(mo.Moment_Rotation);
            }
            if (!sound) {
                Set_Magnetic_Symmetry_Error(" Error reading the symmetry operator in line: " +
                                            std::string(trim_right(st.op_rows[static_cast<std::size_t>(j)])));
                return;
            }
            if (w.size() < 3) {
                mo.Moment_Rotation = times(tau * Determinant_3x3_I(so.Rot), so.Rot);
                group.Magnetic_Operator_Texts[static_cast<std::size_t>(j)] = Cut_Text(moment_text_of(mo.Moment_Rotation), 40);
            }
        }
        for (int c = 2; c <= ncen; ++c) {
            std::string ct;
            int tc = 0;
            time_inversion(st.cent_rows[static_cast<std::size_t>(c - 1)], ct, tc);
            if (Magnetic_Symmetry_Error_Flag) return;
            Mat3i rc{};
            Vec3 tcv{};
            Read_Symmetry_Operator(ct, 1, rc, tcv);
            for (int j = 0; j < nops; ++j) {
                std::size_t mi = static_cast<std::size_t>((c - 1) * nops + j);
                const auto& so = group.Operators[static_cast<std::size_t>(j)];
                const auto& mo = group.Magnetic_Operators[static_cast<std::size_t>(j)];
                group.Operators[mi].Rot = so.Rot;
                group.Operators[mi].Tr = Reduce_Vector_To_Cell(Vec3{so.Tr[0] + tcv[0], so.Tr[1] + tcv[1], so.Tr[2] + tcv[2]});
                group.Magnetic_Operators[mi].Moment_Rotation = times(tc, mo.Moment_Rotation);
                group.Magnetic_Operators[mi].Time_Reversal = static_cast<float>(tc) * mo.Time_Reversal;
                group.Operator_Texts[mi] = Cut_Text(Operator_To_Text(group.Operators[mi].Rot, group.Operators[mi].Tr), 40);
                group.Magnetic_Operator_Texts[mi] = Cut_Text(moment_text_of(group.Magnetic_Operators[mi].Moment_Rotation), 40);
            }
        }
    }
    Magnetic_Group_From_MCIF_Operators(group);
    if (Magnetic_Symmetry_Error_Flag) return;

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
            int nw = 0;
            auto w = words_of(st.irrep_rows[j], nw);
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

    // Propagation vectors.
    if (st.prop_rows.empty()) group.Propagation_Vector_Count = 0;
    for (std::size_t j = 0; j < st.prop_rows.size(); ++j) {
        std::string row = adjustl(st.prop_rows[j]);
        std::size_t b = row.find(' ');
        group.Propagation_Vector_Id[j] = Cut_Text(row.substr(0, b), 15);
        std::string rest = b == std::string::npos ? std::string() : adjustl(row.substr(b));
        char sep = ' ';
        if (st.bracketed) {
            rest = rest.size() >= 2 ? rest.substr(1, rest.size() - 2) : std::string();
            sep = ',';
        }
        std::size_t p1 = rest.find(sep);
        std::size_t p2 = p1 == std::string::npos ? std::string::npos : rest.find(sep, p1 + 1);
        if (p2 == std::string::npos) continue;
        std::string t = rest.substr(0, p1) + "a," + rest.substr(p1 + 1, p2 - p1 - 1) + "b," + rest.substr(p2 + 1) + "c";
        Mat3 m{};
        Matrix_From_Triplet_Text(Remove_Blanks(t), m, "abc");
        group.Propagation_Vectors[j] = Vec3{m[0][0], m[1][1], m[2][2]};
    }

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
        int nw = 0;
        auto w = words_of(st.site_rows[static_cast<std::size_t>(j)], nw);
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
            if (!read_sigma(word(col[static_cast<std::size_t>(2 + k)]), v, s)) v = s = 0.0f;
            a.Coords[k] = v;
            a.Coords_Sigma[k] = s;
        }
        float u = 0.0f, su = 0.0f;
        if (col[5] != 0 && read_sigma(word(col[5]), u, su)) {
            a.Biso = eight_pi2 * u;
            a.Biso_Sigma = eight_pi2 * su;
            a.U_Equiv = u;
        } else if (col[6] != 0 && read_sigma(word(col[6]), u, su)) {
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
            if (read_sigma(word(col[7]), o, so)) {
                a.Occ = o;
                a.Occ_Sigma = so;
            }
        }
        if (col[8] != 0) {
            int m = 0;
            if (!rt::read_list_from(word(col[8]), m).ok()) m = 1;
            a.Mult = m;
        } else {
            std::vector<Vec3> seen{Reduce_Vector_To_Cell(a.Coords)};
            seen[0] = a.Coords;
            for (int k = 1; k < group.Multip; ++k) {
                Vec3 y = Reduce_Vector_To_Cell(Apply_Symmetry_Operator(group.Operators[static_cast<std::size_t>(k)], a.Coords));
                bool old = false;
                for (const auto& s : seen)
                    if (Is_Lattice_Vector(Vec3{s[0] - y[0], s[1] - y[1], s[2] - y[2]}, "P")) old = true;
                if (!old) seen.push_back(y);
            }
            a.Mult = static_cast<int>(seen.size());
        }
        if (group.Multip > 0) a.Occ = a.Occ * static_cast<float>(a.Mult) / static_cast<float>(group.Multip);
        if (col[9] != 0) {
            std::string wl = adjustl(word(col[9]));
            if (!wl.empty()) a.Wyckoff_Letter = wl.substr(0, 1);
        }
    }

    // Moments.
    for (std::size_t r = 0; r < st.moment_rows.size(); ++r) {
        int nw = 0;
        auto w = words_of(st.moment_rows[r], nw);
        if (nw != (st.symm_form ? 5 : 4)) {
            Set_Magnetic_Symmetry_Error(rt::format("(a,i4,a)", " Error reading magnetic moment #", static_cast<int>(r + 1),
                                                   " -> 4-5 items expected in this line: 'Label mx my mz', read: ") +
                                        std::string(trim_right(st.moment_rows[r])));
            return;
        }
        std::string label = Cut_Text(w[0], 10);
        for (auto& a : atoms.Atoms) {
            if (a.Label != label) continue;
            for (int k = 0; k < 3; ++k) {
                float v = 0.0f, s = 0.0f;
                if (!read_sigma(w[static_cast<std::size_t>(k + 1)], v, s)) v = s = 0.0f;
                a.Rk[0][k] = v;
                a.Rk_Sigma[0][k] = s;
                a.Ik[0][k] = 0.0f;
                a.Ik_Sigma[0][k] = 0.0f;
            }
            a.Moment = 99.0f;
        }
    }
    // Moment constraints.
    for (const auto& raw : st.constraint_rows) {
        std::string row = adjustl(raw);
        std::size_t b = row.find(' ');
        std::string label = Cut_Text(row.substr(0, b), 10);
        std::string rest = b == std::string::npos ? std::string() : adjustl(row.substr(b));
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
            a.Info = Cut_Text(raw, 40);
            a.Moment = 99.0f;
        }
    }
    // Atom types.
    for (const auto& row : st.type_rows) {
        int nw = 0;
        auto w = words_of(row, nw);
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
                a.Table_Index[0] = r + 1;
                break;
            }
    }
}

}  // namespace odx
