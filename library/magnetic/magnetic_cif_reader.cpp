#include <algorithm>
#include <cmath>

#include "atoms/cif_items.h"
#include "atoms/file_lines.h"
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

// Words of a row, blank-separated and not cut: a position part with its time inversion
// runs beyond 20 characters (-x+1/2,-y+1/2,z+1/2,+1), as a vector written in one word.
std::vector<std::string> mcif_detail::Blank_Words(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t a = text.find_first_not_of(' '); a != std::string::npos; a = text.find_first_not_of(' ', a)) {
        const std::size_t b = text.find(' ', a);
        words.push_back(text.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b;
    }
    return words;
}

namespace {

using mcif_detail::Mcif_State;
using mcif_detail::Row;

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

// The current line of the pass: left-adjusted and cut to 132 characters, its lower-case
// copy, the item (the lower-case text up to the first blank) and the value (the text
// after that blank, left-adjusted and cut to 40 characters).
struct Current {
    std::string line, lower, item, value;
    int number = 0;  // 1-based line number
};

Current current_line(const std::string& raw, int number) {
    Current c;
    c.number = number;
    c.line = fit(adjustl(raw), 132);
    c.lower = Lower_Case(c.line);
    const std::size_t blank = c.lower.find(' ');
    c.item = c.lower.substr(0, blank);
    if (blank != std::string::npos) c.value = fit(adjustl(std::string_view(c.line).substr(blank + 1)), 40);
    return c;
}

// A quoted value loses its first and last character; inner blanks stay.
std::string unquoted(const std::string& v) {
    if (!v.empty() && (v[0] == '"' || v[0] == '\'')) {
        const std::size_t n = len_trim(v);
        return n >= 2 ? v.substr(1, n - 2) : std::string();
    }
    return v;
}

// Words of a row for the assembly: at most 15 of 20 characters, double quotes removed.
std::vector<std::string> row_words(const std::string& text) {
    std::vector<std::string> dire(15);
    int n = 0;
    Split_Words(text, dire, n, 20);
    Reset_String_Error();
    std::vector<std::string> words;
    for (int k = 0; k < n && k < 15; ++k) words.push_back(trimmed(dire[static_cast<std::size_t>(k)]));
    return words;
}

enum class Row_Kind { assembly, site, operators };

// One pass over the lines: the single-valued items stored as they come, the rows of the
// recognised loops collected raw.
struct Pass {
    const std::vector<std::string>& lines;
    Magnetic_Space_Group_Type& group;
    std::array<float, 6> cv{}, cs{};
    Mcif_State st;

    int count() const { return static_cast<int>(lines.size()); }
    // Lower-case copy of line i (0-based); blank beyond the file.
    std::string lower(int i) const {
        return i >= 0 && i < count() ? Lower_Case(lines[static_cast<std::size_t>(i)]) : std::string();
    }
    bool has(int i, std::initializer_list<std::string_view> texts) const {
        const std::string l = lower(i);
        for (std::string_view t : texts)
            if (l.find(t) != std::string::npos) return true;
        return false;
    }
    bool all_have(int first, int n, std::initializer_list<std::string_view> texts) const {
        for (int k = 0; k < n; ++k)
            if (!has(first + k, texts)) return false;
        return true;
    }
    // Rows from line first up to the first empty line or the end of the file; the index of
    // the line the pass then stands on (the empty line, or the last row).
    int collect(int first, std::vector<Row>& rows, Row_Kind kind) const {
        rows.clear();
        int i = first;
        for (; i < count(); ++i) {
            const std::string& raw = lines[static_cast<std::size_t>(i)];
            if (len_trim(raw) == 0) return i;
            Row r;
            r.text = fit(kind == Row_Kind::site ? adjustl(raw) : std::string_view(raw), 132);
            r.words = kind == Row_Kind::operators ? mcif_detail::Blank_Words(r.text) : row_words(r.text);
            rows.push_back(std::move(r));
        }
        return std::max(first, count()) - 1;
    }
    bool fail(std::string_view message) {
        Set_Magnetic_Symmetry_Error(message);
        return false;
    }
};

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
    {{"_magnetic_space_group.transform_from_parent_pp_abc", "_magnetic_space_group_transform_from_parent_pp_abc"},
     &MSG::Transform_From_Parent, 40},
    {{"_magnetic_space_group.transform_to_standard_pp_abc", "_magnetic_space_group_transform_to_standard_pp_abc"},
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
    bool (*apply)(Pass&, const Current&);
};

// The other single-valued items.
const Item_Rule item_rules[] = {
    {{"_magnetic_space_group_standard_setting", "_magnetic_space_group.standard_setting"},
     [](Pass& p, const Current& c) {
         // The value is written quoted, 'yes': its second character decides.
         if (c.value.size() > 1 && (c.value[1] == 'y' || c.value[1] == 'Y')) p.group.Standard_Setting = true;
         return true;
     }},
    {{"_parent_space_group.name_h-m", "_parent_space_group_name_h-m"},
     [](Pass& p, const Current& c) {
         const std::size_t n = len_trim(c.value);
         p.group.Parent_Symbol = n >= 2 ? Cut_Text(c.value.substr(1, n - 2), 20) : std::string();
         return true;
     }},
    {{"_parent_space_group.it_number", "_parent_space_group_it_number"},
     [](Pass& p, const Current& c) {
         int n = 0;
         const std::size_t blank = c.line.find(' ');
         const std::string rest = blank == std::string::npos ? std::string() : c.line.substr(blank);
         if (!rt::read_list_from(rest, n).ok()) return p.fail(" Error reading the number of the parent space group");
         p.group.Parent_Number = n;
         return true;
     }},
};

bool same_name(std::string_view item, const std::array<const char*, 3>& names) {
    for (const char* n : names)
        if (n && item == n) return true;
    return false;
}

// One single-valued item; false when it fails.
bool read_item(Pass& p, const Current& c) {
    for (const Text_Item& t : text_items)
        if (same_name(c.item, t.names)) return p.group.*t.field = Cut_Text(unquoted(c.value), t.width), true;
    for (std::size_t k = 0; k < 6; ++k) {
        if (!same_name(c.item, cell_items[k].names)) continue;
        const std::size_t blank = c.lower.find(' ');
        const std::string number = blank == std::string::npos ? std::string() : c.lower.substr(blank);
        if (!mcif_detail::Read_Value_Sigma(number, p.cv[k], p.cs[k]))
            return p.fail(std::string(" Error reading the magnetic unit cell parameter '") + cell_items[k].parameter +
                          "' -> " + std::string(trim_right(String_Error_Message)));
        // A number that no crystal has: a length of 0 or less, an angle out of (0, 180). Kept as an
        // error: such a cell has a zero or negative volume, so its metric cannot be inverted and the
        // reciprocal cell and every distance computed from it come out infinite or NaN.
        if (!CIF_Cell_Value_Sound(k, p.cv[k]))
            return p.fail(std::string(" Error reading the magnetic unit cell parameter '") + cell_items[k].parameter +
                          "' -> " + adjustl(number).substr(0, 24) + " (line " + std::to_string(c.number) + ") is no " +
                          (k < 3 ? "positive length" : "angle between 0 and 180 degrees"));
        if (k == 0) p.group.Magnetic_Cell = true;
        return true;
    }
    for (const Item_Rule& r : item_rules)
        if (same_name(c.item, r.names)) return r.apply(p, c);
    return true;
}

// The operator rows of a loop go into the one operator store from its first row on; rows
// of an earlier, longer loop beyond them stay.
int operator_rows(Pass& p, int first) {
    std::vector<Row> rows;
    const int end = p.collect(first, rows, Row_Kind::operators);
    if (p.st.op_rows.size() < rows.size()) p.st.op_rows.resize(rows.size());
    std::move(rows.begin(), rows.end(), p.st.op_rows.begin());
    p.st.last_op_count = static_cast<int>(rows.size());
    return end;
}

// Loops by the first item of their header (line h); i receives the line the pass stands on.
// False when a header is not as its loop needs.
bool read_loop(Pass& p, int h, int& i) {
    const std::string head = adjustl(p.lower(h));
    const std::string first = head.substr(0, head.find(' '));
    Mcif_State& st = p.st;
    i = h;
    if (first == "_space_group_magn_transforms.id") {
        if (!p.all_have(h + 1, 2, {"_space_group_magn_transforms"}))
            return p.fail(" Error reading _space_group_magn_transforms in loop");
        // Exactly two rows: the first names the BNS setting, the second is read over.
        if (h + 3 < p.count()) {
            const std::vector<std::string> w = row_words(p.lines[static_cast<std::size_t>(h + 3)]);
            if (w.size() >= 3 && w[2].rfind("BNS", 0) == 0) p.group.Transform_To_Standard = Cut_Text(w[1], 40);
        }
        i = std::min(h + 4, p.count() - 1);
    } else if (first == "_irrep_id") {
        // Of the next six lines each recognised one takes the next column.
        static constexpr std::array<std::pair<std::string_view, int>, 7> names{{{"_small_irrep_dimension", 2},
                                                                              {"_irrep_small_dimension", 2},
                                                                              {"_irrep_dimension", 1},
                                                                              {"_irrep_direction_type", 3},
                                                                              {"_irrep_action", 4},
                                                                              {"_irrep_modes_number", 5},
                                                                              {"_irrep_presence", 6}}};
        int column = 1, k = 1;
        for (; k <= 6; ++k) {
            const std::string l = p.lower(h + k);
            int which = 0;
            for (const auto& [name, index] : names)
                if (which == 0 && l.find(name) != std::string::npos) which = index;
            if (which == 0) break;
            st.irrep_col[static_cast<std::size_t>(which)] = ++column;
        }
        i = p.collect(h + k, st.irrep_rows, Row_Kind::assembly);
    } else if (first == "_magnetic_propagation_vector_seq_id") {
        int end = h;
        for (int k = 1; k <= 3; ++k) {
            if (!p.has(h + k, {"_magnetic_propagation_vector"})) return p.fail(" Error reading the propagation vector loop");
            end = h + k;
            if (p.has(h + k, {"_magnetic_propagation_vector_kxkykz"})) {
                st.bracketed = true;
                break;
            }
        }
        i = p.collect(end + 1, st.prop_rows, Row_Kind::assembly);
        p.group.Propagation_Vector_Count = static_cast<int>(st.prop_rows.size());
        p.group.Propagation_Vector_Id.assign(st.prop_rows.size(), {});
        p.group.Propagation_Vectors.assign(st.prop_rows.size(), Vec3{});
    } else if (first == "_atom_type_symbol") {
        if (!p.all_have(h + 1, 3, {"_atom_type_symbol"})) return p.fail(" Error reading the _atom_type_symbol in loop");
        i = p.collect(h + 4, st.type_rows, Row_Kind::assembly);
    } else if (first == "_magnetic_atom_site_moment_symmetry_constraints_label") {
        if (!p.has(h + 1, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"}))
            return p.fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop");
        i = p.collect(h + 2, st.constraint_rows, Row_Kind::assembly);
        p.group.Moment_Constraints = true;
    } else if (first == "_magnetic_space_group_symop_id") {
        if (!p.all_have(h + 1, 3, {"_magnetic_space_group_symop_operation"}))
            return p.fail(" Error reading the _magnetic_space_group_symop_operation loop");
        i = operator_rows(p, h + 4);
        st.first_counter = p.group.Multip = st.last_op_count;
        st.underscore_ops = true;
    } else if (first == "_space_group_symop_magn_operation.id") {
        if (!p.has(h + 1, {"_space_group_symop_magn_operation.xyz"}))
            return p.fail(" Error reading the _space_group_symop_magn_operation loop");
        // A moment column (.mxmymz, as the library's writer gives it) is a header line:
        // taken as the first row it would fail as an operator, and the writer's own
        // files would not read back.
        const bool moments = p.has(h + 2, {"_space_group_symop_magn_operation.mxmymz"});
        i = operator_rows(p, moments ? h + 3 : h + 2);
        st.first_counter = p.group.Multip = st.last_op_count;
        st.underscore_ops = false;
    } else if (first == "_space_group_symop.magn_id" || first == "_space_group_symop_magn_id") {
        // the dotted form names its two columns, position and moment parts
        const bool dotted = first == "_space_group_symop.magn_id";
        if (!p.all_have(h + 1, dotted ? 2 : 1, {"_space_group_symop.magn_operation", "_space_group_symop_magn_operation"}))
            return p.fail(" Error reading the _space_group_symop.magn_operation loop");
        // The moment column is a header line of its own; without it the rows begin.
        const bool moments = dotted && p.has(h + 2, {"_space_group_symop.magn_operation_mxmymz",
                                                     "_space_group_symop_magn_operation_mxmymz"});
        i = operator_rows(p, moments ? h + 3 : h + 2);
        st.second_counter = st.last_op_count;
        st.underscore_ops = false;
    } else if (first == "_space_group_symop.magn_centering_id") {
        if (!p.all_have(h + 1, 2, {"_space_group_symop.magn_centering", "_space_group_symop_magn_centering"}))
            return p.fail(" Error reading the _space_group_symop_magn_centering loop");
        const bool moments = p.has(h + 2, {"_space_group_symop.magn_centering_mxmymz",
                                           "_space_group_symop_magn_centering_mxmymz"});
        st.cent_without_moment = !moments;
        i = p.collect(moments ? h + 3 : h + 2, st.cent_rows, Row_Kind::operators);
    } else if (first == "_space_group_symop_magn_centering.id") {
        if (!p.has(h + 1, {"_space_group_symop_magn_centering.xyz"}))
            return p.fail(" Error reading the _space_group_symop_magn_centering.xyz loop");
        i = p.collect(h + 2, st.cent_rows, Row_Kind::operators);
    } else if (first == "_magnetic_atom_site_label" || first == "_atom_site_label") {
        // Header lines: of the next ten, those that begin with an underscore.
        int k = 1;
        while (k <= 10 && h + k < p.count() && adjustl(p.lines[static_cast<std::size_t>(h + k)]).starts_with('_')) ++k;
        // Columns: each recognised header line takes the next; the first other one ends them.
        static constexpr std::array<std::string_view, 9> names{
            "_atom_site_type_symbol", "_atom_site_fract_x",        "_atom_site_fract_y",
            "_atom_site_fract_z",     "_atom_site_u_iso_or_equiv", "_atom_site_b_iso_or_equiv",
            "_atom_site_occupancy",   "_atom_site_symmetry_multiplicity", "_atom_site_wyckoff_label"};
        st.site_col = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        int column = 1;
        for (int j = 1; j < k; ++j) {
            const std::string l = p.lower(h + j);
            std::size_t which = 0;
            for (std::size_t n = 0; n < names.size() && which == 0; ++n)
                if (l.find(names[n]) != std::string::npos) which = n + 1;
            if (which == 0) break;
            st.site_col[which] = ++column;
        }
        if (st.site_col[2] == 0 || st.site_col[3] == 0 || st.site_col[4] == 0)
            return p.fail(" Error reading the asymmetric unit of magnetic atoms");
        i = p.collect(h + k, st.site_rows, Row_Kind::site);
    } else if (first == "_magnetic_atom_site_moment_label" || first == "_atom_site_moment_label" ||
               first == "_atom_site_moment.label") {
        if (!p.all_have(h + 1, 3, {"_atom_site_moment_crystalaxis", "_atom_site_moment.crystalaxis"}))
            return p.fail(" Error reading the magnetic_atom_site_moment loop");
        st.symm_form = p.has(h + 4, {"_atom_site_moment.symmform"});
        i = p.collect(st.symm_form ? h + 5 : h + 4, st.moment_rows, Row_Kind::assembly);
    }
    return true;
}

// The pass over the lines; false at the first failure.
bool read_lines(Pass& p) {
    for (int i = 0; i < p.count(); ++i) {
        const std::string& raw = p.lines[static_cast<std::size_t>(i)];
        if (len_trim(raw) == 0 || raw[0] == '!' || raw[0] == '#') continue;
        const Current c = current_line(raw, i + 1);
        if (c.item == "loop_") {
            if (i + 1 >= p.count()) break;
            if (!read_loop(p, i + 1, i)) return false;
            continue;
        }
        if (!read_item(p, c)) return false;
    }
    return true;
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
    f.Line.resize(static_cast<std::size_t>(std::max(f.N_Lines, 0)));
    for (auto& l : f.Line)
        for (auto& c : l)
            if (c == '\t') c = ' ';
    Init_Magnetic_Space_Group(group);
    Pass pass{f.Line, group, {}, {}, {}};
    if (!read_lines(pass)) return;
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
        // A time inversion is +1 or -1. Any other integer is refused: it would scale the moment
        // rotation (tau * det(R) * R) by 0 or by more than 1, a wrong magnetic operator that
        // destroys or multiplies every moment it maps.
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
            // Only +1 and -1: any other integer gives a wrong moment rotation (see time_inversion).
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

    mcif_detail::Assemble_MCIF_Structure(st, cell, group, atoms);
}

}  // namespace odx
