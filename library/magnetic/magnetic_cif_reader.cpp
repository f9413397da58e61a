#include <algorithm>
#include <cmath>

#include "atoms/file_lines.h"
#include "cif/cif_document.h"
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

// One packet of a loop: its values and the text of its line for messages.
struct Row {
    std::vector<std::string> words;
    std::string text;
};

// Working state of one read.
struct Mcif_State {
    std::vector<Row> prop_rows, irrep_rows, type_rows, constraint_rows, op_rows, cent_rows, site_rows, moment_rows;
    int first_counter = 0, second_counter = 0;
    bool underscore_ops = false;   // the four-word operator rows
    bool bracketed = false, symm_form = false, cent_without_moment = false;
    // irrep columns (1-based, 0 absent): id, dimension, small dimension, direction, action, modes, presence
    std::array<int, 7> irrep_col{1, 0, 0, 0, 0, 0, 0};
    // site columns: label, type, x, y, z, U, B, occupancy, multiplicity, Wyckoff
    std::array<int, 10> site_col{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};

bool contains(const std::string& s, std::string_view t) { return Lower_Case(s).find(t) != std::string::npos; }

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

// One read: the group and cell values filled item by item, the loops' rows collected.
struct Pass {
    std::span<const std::string> lines;
    Magnetic_Space_Group_Type& group;
    std::array<float, 6> cv{}, cs{};
    Mcif_State st;

    // Rows of a loop as magnetic CIF files write them, one a line (a position and time
    // inversion may be followed by its moment part under the same tag); a row on one line
    // keeps that line's text for messages.
    std::vector<Row> rows(const Cif_Loop& l) const {
        std::vector<Row> out;
        for (const auto& values : l.line_rows()) {
            Row r;
            for (const Cif_Value* v : values) r.words.push_back(v->text);
            const int line = values.front()->line;
            if (line == values.back()->line && line >= 1 && line <= static_cast<int>(lines.size())) {
                r.text = std::string(trim_right(lines[static_cast<std::size_t>(line - 1)]));
            } else {
                for (const Cif_Value* v : values) r.text += (r.text.empty() ? "" : " ") + v->written();
            }
            out.push_back(std::move(r));
        }
        return out;
    }
    bool fail(std::string_view message) {
        Set_Magnetic_Symmetry_Error(message);
        return false;
    }
};

// Text of the value of a tag only when it stands on the tag's own line.
std::string on_line(const Cif_Item& it) { return it.value.line == it.line ? it.value.text : std::string(); }
std::string written_on_line(const Cif_Item& it) { return it.value.line == it.line ? it.value.written() : std::string(); }

bool cell_value(Pass& p, const Cif_Item& it, int k, const char* name) {
    if (!read_sigma(on_line(it), p.cv[static_cast<std::size_t>(k)], p.cs[static_cast<std::size_t>(k)]))
        return p.fail(std::string(" Error reading the magnetic unit cell parameter '") + name + "' -> " +
                      std::string(trim_right(String_Error_Message)));
    return true;
}

struct Item_Rule {
    std::array<const char*, 3> names;
    bool (*apply)(Pass&, const Cif_Item&);
};

// Single-valued items, in either naming style.
const Item_Rule item_rules[] = {
    {{"_magnetic_space_group_standard_setting", "_magnetic_space_group.standard_setting"},
     [](Pass& p, const Cif_Item& it) {
         // The value is written quoted, 'yes': its second character decides.
         const std::string v = written_on_line(it);
         if (v.size() > 1 && (v[1] == 'y' || v[1] == 'Y')) p.group.Standard_Setting = true;
         return true;
     }},
    {{"_parent_space_group.name_h-m", "_parent_space_group_name_h-m", "_parent_space_group.name_h-m_alt"},
     [](Pass& p, const Cif_Item& it) {
         const std::string v = written_on_line(it);
         const std::size_t n = len_trim(v);
         p.group.Parent_Symbol = n >= 2 ? Cut_Text(v.substr(1, n - 2), 20) : std::string();
         return true;
     }},
    {{"_parent_space_group.it_number", "_parent_space_group_it_number"},
     [](Pass& p, const Cif_Item& it) {
         int n = 0;
         if (!rt::read_list_from(on_line(it), n).ok()) return p.fail(" Error reading the number of the parent space group");
         p.group.Parent_Number = n;
         return true;
     }},
    {{"_magnetic_space_group_bns_number", "_space_group.magn_number_bns", "_space_group_magn.number_bns"},
     [](Pass& p, const Cif_Item& it) { return p.group.BNS_Number = Cut_Text(on_line(it), 15), true; }},
    {{"_magnetic_space_group_bns_name", "_space_group_magn.name_bns", "_space_group.magn_name_bns"},
     [](Pass& p, const Cif_Item& it) { return p.group.BNS_Symbol = Cut_Text(on_line(it), 34), true; }},
    {{"_magnetic_space_group_og_number", "_space_group_magn.number_og", "_space_group.magn_number_og"},
     [](Pass& p, const Cif_Item& it) { return p.group.OG_Number = Cut_Text(on_line(it), 15), true; }},
    {{"_magnetic_space_group_point_group", "_space_group_magn.point_group", "_space_group.magn_point_group"},
     [](Pass& p, const Cif_Item& it) { return p.group.Point_Group_Symbol = Cut_Text(on_line(it), 34), true; }},
    {{"_magnetic_space_group_og_name", "_space_group_magn.name_og", "_space_group.magn_name_og"},
     [](Pass& p, const Cif_Item& it) { return p.group.OG_Symbol = Cut_Text(on_line(it), 34), true; }},
    {{"_magnetic_space_group.transform_from_parent_pp_abc", "_magnetic_space_group_transform_from_parent_pp_abc",
      "_parent_space_group.child_transform_pp_abc"},
     [](Pass& p, const Cif_Item& it) { return p.group.Transform_From_Parent = Cut_Text(on_line(it), 40), true; }},
    {{"_magnetic_space_group.transform_to_standard_pp_abc", "_magnetic_space_group_transform_to_standard_pp_abc",
      "_space_group_magn.transform_bns_pp_abc"},
     [](Pass& p, const Cif_Item& it) { return p.group.Transform_To_Standard = Cut_Text(on_line(it), 40), true; }},
    {{"_magnetic_cell_length_a", "_cell_length_a"},
     [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 0, "a") && (p.group.Magnetic_Cell = true); }},
    {{"_magnetic_cell_length_b", "_cell_length_b"}, [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 1, "b"); }},
    {{"_magnetic_cell_length_c", "_cell_length_c"}, [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 2, "c"); }},
    {{"_magnetic_cell_angle_alpha", "_cell_angle_alpha"},
     [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 3, "alpha"); }},
    {{"_magnetic_cell_angle_beta", "_cell_angle_beta"},
     [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 4, "beta"); }},
    {{"_magnetic_cell_angle_gamma", "_cell_angle_gamma"},
     [](Pass& p, const Cif_Item& it) { return cell_value(p, it, 5, "gamma"); }},
};

// Tags 1..count of the loop each contain one of the texts (lower case).
bool tags_contain(const Cif_Loop& l, int count, std::initializer_list<std::string_view> texts) {
    if (l.columns() < count + 1) return false;
    for (int k = 1; k <= count; ++k) {
        bool ok = false;
        for (std::string_view t : texts) ok = ok || contains(l.tags[static_cast<std::size_t>(k)], t);
        if (!ok) return false;
    }
    return true;
}

struct Loop_Rule {
    std::array<const char*, 3> first_tags;
    bool (*apply)(Pass&, const Cif_Loop&);
};

bool operator_loop(Pass& p, const Cif_Loop& l, bool first, bool underscore) {
    p.st.op_rows = p.rows(l);
    const int n = static_cast<int>(p.st.op_rows.size());
    if (first) {
        p.st.first_counter = p.group.Multip = n;
        p.st.underscore_ops = underscore;
    } else {
        p.st.second_counter = n;
        p.st.underscore_ops = false;
    }
    return true;
}

// Loops by their first tag.
const Loop_Rule loop_rules[] = {
    {{"_space_group_magn_transforms.id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 2, {"_space_group_magn_transforms"}))
             return p.fail(" Error reading _space_group_magn_transforms in loop");
         const std::vector<Row> r = p.rows(l);
         if (!r.empty() && r[0].words.size() >= 3 && r[0].words[2].rfind("BNS", 0) == 0)
             p.group.Transform_To_Standard = Cut_Text(r[0].words[1], 40);
         return true;
     }},
    {{"_irrep_id"},
     [](Pass& p, const Cif_Loop& l) {
         static constexpr std::array<std::array<std::string_view, 2>, 6> names{{{"_irrep_dimension", ""},
                                                                                  {"_small_irrep_dimension", "_irrep_small_dimension"},
                                                                                  {"_irrep_direction_type", ""},
                                                                                  {"_irrep_action", ""},
                                                                                  {"_irrep_modes_number", ""},
                                                                                  {"_irrep_presence", ""}}};
         for (int c = 1; c < l.columns(); ++c)
             for (std::size_t w = 0; w < names.size(); ++w)
                 for (std::string_view n : names[w])
                     if (!n.empty() && contains(l.tags[static_cast<std::size_t>(c)], n) &&
                         p.st.irrep_col[w + 1] == 0)
                         p.st.irrep_col[w + 1] = c + 1;
         p.st.irrep_rows = p.rows(l);
         return true;
     }},
    {{"_magnetic_propagation_vector_seq_id"},
     [](Pass& p, const Cif_Loop& l) {
         // Either one kxkykz column or three component columns.
         if (l.columns() >= 2 && contains(l.tags[1], "_magnetic_propagation_vector_kxkykz")) {
             p.st.bracketed = true;
         } else if (!tags_contain(l, 3, {"_magnetic_propagation_vector"})) {
             return p.fail(" Error reading the propagation vector loop");
         }
         p.st.prop_rows = p.rows(l);
         p.group.Propagation_Vector_Count = static_cast<int>(p.st.prop_rows.size());
         p.group.Propagation_Vector_Id.assign(p.st.prop_rows.size(), {});
         p.group.Propagation_Vectors.assign(p.st.prop_rows.size(), Vec3{});
         return true;
     }},
    {{"_atom_type_symbol"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 3, {"_atom_type_symbol"})) return p.fail(" Error reading the _atom_type_symbol in loop");
         p.st.type_rows = p.rows(l);
         return true;
     }},
    {{"_magnetic_atom_site_moment_symmetry_constraints_label"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 1, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"}))
             return p.fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
         p.st.constraint_rows = p.rows(l);
         p.group.Moment_Constraints = true;
         return true;
     }},
    {{"_magnetic_space_group_symop_id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 3, {"_magnetic_space_group_symop_operation"}))
             return p.fail(" Error reading the _magnetic_space_group_symop_operation loop");
         return operator_loop(p, l, true, true);
     }},
    {{"_space_group_symop_magn_operation.id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 1, {"_space_group_symop_magn_operation.xyz"}))
             return p.fail(" Error reading the _space_group_symop_magn_operation loop");
         return operator_loop(p, l, true, false);
     }},
    {{"_space_group_symop.magn_id", "_space_group_symop_magn_id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 1, {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation"}))
             return p.fail(" Error reading the _space_group_symop.magn_operation loop");
         return operator_loop(p, l, false, false);
     }},
    {{"_space_group_symop.magn_centering_id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 1, {"_space_group_symop.magn_centering", "_space_group_symop_magn_centering"}))
             return p.fail(" Error reading the _space_group_symop_magn_centering loop");
         p.st.cent_without_moment = !tags_contain(l, 2, {"_space_group_symop.magn_centering_mxmymz",
                                                          "_space_group_symop_magn_centering_mxmymz"});
         p.st.cent_rows = p.rows(l);
         return true;
     }},
    {{"_space_group_symop_magn_centering.id"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 1, {"_space_group_symop_magn_centering.xyz"}))
             return p.fail(" Error reading the _space_group_symop_magn_centering.xyz loop");
         p.st.cent_rows = p.rows(l);
         return true;
     }},
    {{"_magnetic_atom_site_label", "_atom_site_label"},
     [](Pass& p, const Cif_Loop& l) {
         static constexpr std::array<std::string_view, 9> names{
             "_atom_site_type_symbol",   "_atom_site_fract_x",        "_atom_site_fract_y",
             "_atom_site_fract_z",       "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv",
             "_atom_site_occupancy",     "_atom_site_symmetry_multiplicity", "_atom_site_wyckoff_label"};
         p.st.site_col = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         for (int c = 1; c < l.columns(); ++c) {
             const std::string t = Lower_Case(l.tags[static_cast<std::size_t>(c)]);
             for (std::size_t n = 0; n < names.size(); ++n)
                 if (t == names[n] || t == "_magnetic" + std::string(names[n])) p.st.site_col[n + 1] = c + 1;
         }
         if (p.st.site_col[2] == 0 || p.st.site_col[3] == 0 || p.st.site_col[4] == 0)
             return p.fail(" Error reading the asymmetric unit of magnetic atoms");
         p.st.site_rows = p.rows(l);
         return true;
     }},
    {{"_magnetic_atom_site_moment_label", "_atom_site_moment_label", "_atom_site_moment.label"},
     [](Pass& p, const Cif_Loop& l) {
         if (!tags_contain(l, 3, {"_atom_site_moment_crystalaxis", "_atom_site_moment.crystalaxis"}))
             return p.fail(" Error reading the magnetic_atom_site_moment loop");
         if (l.columns() >= 5 && contains(l.tags[4], "_atom_site_moment.symmform")) p.st.symm_form = true;
         p.st.moment_rows = p.rows(l);
         return true;
     }},
};

bool same_name(std::string_view tag, const std::array<const char*, 3>& names) {
    const std::string t = Lower_Case(tag);
    for (const char* n : names)
        if (n && t == n) return true;
    return false;
}

// Items and loops of every block and save frame, in file order; false at the first failure.
bool read_document(Pass& p, const Cif_Document& doc) {
    struct Entry {
        int line;
        const Cif_Item* item;
        const Cif_Loop* loop;
    };
    std::vector<Entry> entries;
    auto add = [&](const Cif_Content& c) {
        for (const Cif_Item& it : c.items) entries.push_back({it.line, &it, nullptr});
        for (const Cif_Loop& l : c.loops) entries.push_back({l.line, nullptr, &l});
    };
    for (const Cif_Block& b : doc.blocks) {
        add(b);
        for (const Cif_Frame& f : b.frames) add(f);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.line < b.line; });
    for (const Entry& e : entries) {
        if (e.item) {
            for (const Item_Rule& r : item_rules)
                if (same_name(e.item->tag, r.names)) {
                    if (!r.apply(p, *e.item)) return false;
                    break;
                }
            continue;
        }
        if (e.loop->tags.empty()) continue;
        for (const Loop_Rule& r : loop_rules)
            if (same_name(e.loop->tags[0], r.first_tags)) {
                if (!r.apply(p, *e.loop)) return false;
                break;
            }
    }
    return true;
}

}  // namespace

void Magnetic_Structure_From_MCIF(std::string_view file_name, Cell_Type& cell, Magnetic_Space_Group_Type& group,
                                  Magnetic_Atom_List_Type& atoms) {
    Clear_Magnetic_Space_Group(group);
    atoms = Magnetic_Atom_List_Type{};
    Reset_Magnetic_Symmetry_Error();
    if (Is_Directory(file_name)) {
        Set_Magnetic_Symmetry_Error(Directory_Message(file_name));
        return;
    }
    File_Lines_Type f;
    Read_File_To_Line_List(file_name, f);
    f.N_Lines = std::min<int>(f.N_Lines, static_cast<int>(f.Line.size()));
    f.Line.resize(static_cast<std::size_t>(std::max(f.N_Lines, 0)));
    for (auto& l : f.Line) {
        for (auto& c : l)
            if (c == '\t') c = ' ';
        // Lines hold 132 characters after their leading blanks; "!" begins a comment line.
        const std::size_t lead = l.find_first_not_of(' ');
        if (lead != std::string::npos && l.size() > lead + 132) l.resize(lead + 132);
        if (!l.empty() && l[0] == '!') l.clear();
    }
    Init_Magnetic_Space_Group(group);
    Pass pass{f.Line, group, {}, {}, {}};
    if (!read_document(pass, Parse_Cif(f.Line))) return;
    Mcif_State& st = pass.st;
    const std::array<float, 6>& cv = pass.cv;
    const std::array<float, 6>& cs = pass.cs;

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
    auto time_inversion = [&](const Row& row, std::string& op_text, int& tau) {
        const int n = static_cast<int>(row.words.size());
        auto w = row.words;
        std::string word = n >= 2 ? w[1] : std::string();
        std::size_t c = word.rfind(',');
        // A time inversion is +1 or -1; anything else is no time inversion.
        if (c == std::string::npos || !rt::read_list_from(word.substr(c + 1), tau).ok() || (tau != 1 && tau != -1)) {
            Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " + row.text);
            return std::vector<std::string>{};
        }
        op_text = word.substr(0, c);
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
            const auto& w = st.op_rows[j].words;
            const int nw = static_cast<int>(w.size());
            int tau = 0;
            if (nw < 4 || !rt::read_list_from(w[3], tau).ok() || (tau != 1 && tau != -1)) {
                Set_Magnetic_Symmetry_Error(" Error reading the time inversion in line: " +
                                            st.op_rows[j].text);
                return;
            }
            group.Operator_Texts[j] = Cut_Text(w[1], 40);
            Read_Symmetry_Operator(w[1], 1, group.Operators[j].Rot, group.Operators[j].Tr);
            group.Magnetic_Operator_Texts[j] = Cut_Text(w[2], 40);
            group.Magnetic_Operators[j].Moment_Rotation = moment_rotation_of(w[2]);
            group.Magnetic_Operators[j].Time_Reversal = static_cast<float>(tau);
            if (!Is_Sound_Rotation(group.Operators[j].Rot) || !Is_Sound_Rotation(group.Magnetic_Operators[j].Moment_Rotation)) {
                Set_Magnetic_Symmetry_Error(" Error reading the symmetry operator in line: " +
                                            st.op_rows[j].text);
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
                                            st.op_rows[static_cast<std::size_t>(j)].text);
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

    // Propagation vectors.
    if (st.prop_rows.empty()) group.Propagation_Vector_Count = 0;
    for (std::size_t j = 0; j < st.prop_rows.size(); ++j) {
        const Row& row = st.prop_rows[j];
        if (row.words.empty()) continue;
        group.Propagation_Vector_Id[j] = Cut_Text(row.words[0], 15);
        std::string rest;
        for (std::size_t k = 1; k < row.words.size(); ++k) rest += (k > 1 ? " " : "") + row.words[k];
        char sep = ' ';
        if (st.bracketed) {
            // Brackets go when they are there ([0.5,0,0]); quotes are gone already.
            if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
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
    for (const auto& row : st.constraint_rows) {
        if (row.words.empty()) continue;
        std::string label = Cut_Text(row.words[0], 10);
        std::string rest;
        for (std::size_t k = 1; k < row.words.size(); ++k) rest += (k > 1 ? " " : "") + row.words[k];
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
