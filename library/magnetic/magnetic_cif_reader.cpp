#include <algorithm>
#include <cmath>

#include "atoms/cif_items.h"
#include "atoms/file_lines.h"
#include "cif/cif_document.h"
#include "geometry3d/math3d.h"
#include "magnetic/magnetic_cif.h"
#include "magnetic/magnetic_cif_rows.h"
#include "magnetic/magnetic_induced_moments.h"
#include "runtime/format.h"
#include "scattering/magnetic_form_table.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/sound_rotation.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"
#include "text/transformation_text.h"

namespace odx {
using namespace ftext;

namespace {

using mcif_detail::Mcif_State;
using mcif_detail::Row;

bool contains(const std::string& s, std::string_view t) { return Lower_Case(s).find(t) != std::string::npos; }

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

// Texts of the group, cut to their field widths.
struct Text_Item {
    std::array<const char*, 3> names;
    std::string Magnetic_Space_Group_Type::*field;
    std::size_t width;
};
using MSG = Magnetic_Space_Group_Type;
const Text_Item text_items[] = {
    {{"_magnetic_space_group_bns_number", "_space_group.magn_number_bns", "_space_group_magn.number_bns"}, &MSG::BNS_Number, 15},
    {{"_magnetic_space_group_bns_name", "_space_group_magn.name_bns", "_space_group.magn_name_bns"}, &MSG::BNS_Symbol, 34},
    {{"_magnetic_space_group_og_number", "_space_group_magn.number_og", "_space_group.magn_number_og"}, &MSG::OG_Number, 15},
    {{"_magnetic_space_group_point_group", "_space_group_magn.point_group", "_space_group.magn_point_group"},
     &MSG::Point_Group_Symbol, 34},
    {{"_magnetic_space_group_og_name", "_space_group_magn.name_og", "_space_group.magn_name_og"}, &MSG::OG_Symbol, 34},
    {{"_magnetic_space_group.transform_from_parent_pp_abc", "_magnetic_space_group_transform_from_parent_pp_abc",
      "_parent_space_group.child_transform_pp_abc"},
     &MSG::Transform_From_Parent, 40},
    {{"_magnetic_space_group.transform_to_standard_pp_abc", "_magnetic_space_group_transform_to_standard_pp_abc",
      "_space_group_magn.transform_bns_pp_abc"},
     &MSG::Transform_To_Standard, 40},
};

// Cell values with their deviations; a cell length a makes the cell the file's own.
struct Cell_Item {
    std::array<const char*, 3> names;
    const char* parameter;
};
const Cell_Item cell_items[6] = {
    {{"_magnetic_cell_length_a", "_cell_length_a"}, "a"},         {{"_magnetic_cell_length_b", "_cell_length_b"}, "b"},
    {{"_magnetic_cell_length_c", "_cell_length_c"}, "c"},         {{"_magnetic_cell_angle_alpha", "_cell_angle_alpha"}, "alpha"},
    {{"_magnetic_cell_angle_beta", "_cell_angle_beta"}, "beta"},  {{"_magnetic_cell_angle_gamma", "_cell_angle_gamma"}, "gamma"},
};

struct Item_Rule {
    std::array<const char*, 3> names;
    bool (*apply)(Pass&, const Cif_Item&);
};

// The other single-valued items.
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
};

bool same_name(std::string_view tag, const std::array<const char*, 3>& names) {
    const std::string t = Lower_Case(tag);
    for (const char* n : names)
        if (n && t == n) return true;
    return false;
}

// One single-valued item; false when it fails.
bool read_item(Pass& p, const Cif_Item& it) {
    for (const Text_Item& t : text_items)
        if (same_name(it.tag, t.names)) return p.group.*t.field = Cut_Text(on_line(it), t.width), true;
    for (std::size_t k = 0; k < 6; ++k) {
        if (!same_name(it.tag, cell_items[k].names)) continue;
        if (!mcif_detail::Read_Value_Sigma(on_line(it), p.cv[k], p.cs[k]))
            return p.fail(std::string(" Error reading the magnetic unit cell parameter '") + cell_items[k].parameter +
                          "' -> " + std::string(trim_right(String_Error_Message)));
        // A number that no crystal has: a length of 0 or less, an angle out of (0, 180).
        if (!CIF_Cell_Value_Sound(k, p.cv[k]))
            return p.fail(std::string(" Error reading the magnetic unit cell parameter '") + cell_items[k].parameter +
                          "' -> " + on_line(it).substr(0, 24) + " (line " + std::to_string(it.line) + ") is no " +
                          (k < 3 ? "positive length" : "angle between 0 and 180 degrees"));
        if (k == 0) p.group.Magnetic_Cell = true;
        return true;
    }
    for (const Item_Rule& r : item_rules)
        if (same_name(it.tag, r.names)) return r.apply(p, it);
    return true;
}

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
         // Columns 1-based (0 absent), each tag with or without "_magnetic"; of both
         // spellings the later column.
         auto columns = [&](std::string_view prefix) {
             return l.find(prefix, {"type_symbol", "fract_x", "fract_y", "fract_z", "u_iso_or_equiv",
                                    "b_iso_or_equiv", "occupancy", "symmetry_multiplicity", "wyckoff_label"});
         };
         const Cif_Columns plain = columns("_atom_site_"), magnetic = columns("_magnetic_atom_site_");
         p.st.site_col = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
         for (std::size_t n = 0; n < plain.at.size(); ++n)
             p.st.site_col[n + 1] = std::max(plain[n], magnetic[n]) + 1;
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
            if (!read_item(p, *e.item)) return false;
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
        // A superspace magnetic group (modulated structure) gives its operators in four or
        // more dimensions, which no three-dimensional group can hold.
        const bool superspace = std::any_of(f.Line.begin(), f.Line.end(), [](const std::string& l) {
            std::string t = Lower_Case(l);
            for (char& c : t)
                if (c == '.') c = '_';
            return t.find("_space_group_symop_magn_ssg_operation") != std::string::npos;
        });
        if (superspace) {
            // The reason first: a long file name is cut off the end of the message.
            Set_Magnetic_Symmetry_Error(" Magnetic superspace groups are not read (_space_group_symop_magn_ssg_operation"
                                        "), MCIF file " + std::string(trim_right(file_name)));
            return;
        }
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
        // The rows are those of the last operator loop, which may hold fewer than counted.
        if (static_cast<std::size_t>(nops) > st.op_rows.size()) {
            Set_Magnetic_Symmetry_Error(" Error reading the symmetry operators in the MCIF file " +
                                        std::string(trim_right(file_name)));
            return;
        }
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

    mcif_detail::Assemble_MCIF_Structure(st, cell, group, atoms);
}

}  // namespace odx
