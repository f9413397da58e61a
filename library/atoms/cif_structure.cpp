#include "atoms/cif_structure.h"

#include <algorithm>
#include <array>

#include "atoms/cfl_items.h"
#include "atoms/cfl_structure.h"
#include "cell/cell_conversions.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_operators.h"
#include "text/fixed_text.h"
#include "text/number_reading.h"
#include "text/string_utilities.h"

namespace odx {

namespace {

constexpr float eight_pi2 = 78.95683f;

std::string adjusted(const std::string& line) { return ftext::adjustl(line); }

bool starts_with_ci(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lower_Case(text.substr(0, prefix.size())) == Lower_Case(prefix);
}

bool ends_loop(const std::string& a) {
    return !a.empty() && (a[0] == '_' || starts_with_ci(a, "loop_") || starts_with_ci(a, "data_") ||
                          starts_with_ci(a, "save_") || starts_with_ci(a, "global_"));
}

// First value and deviation of a CIF number ("?" and "." give 0).
// One value with its deviation; false for a word that is no number and not one of the
// unknown-value marks "?" and ".".
bool value_sigma(const std::string& word, float& value, float& sigma) {
    std::vector<float> v(1), s(1);
    int n = 0;
    Read_Numbers_Sigma(word, v, s, n);
    value = n >= 1 ? v[0] : 0.0f;
    sigma = n >= 1 ? s[0] : 0.0f;
    return n == 1 || word == "?" || word == ".";
}

}  // namespace

namespace cif_detail {

std::vector<std::string> Cif_Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        const char c = line[i];
        if (c == '#') break;
        if (c == '\'' || c == '"') {
            // A quote closes only when a blank or the end of the line follows it.
            std::size_t j = i + 1;
            while (j < n && !(line[j] == c && (j + 1 == n || blank(line[j + 1])))) ++j;
            words.emplace_back(line.substr(i + 1, (j < n ? j : n) - i - 1));
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < n && !blank(line[j])) ++j;
            words.emplace_back(line.substr(i, j - i));
            i = j;
        }
    }
    return words;
}

int Cif_Loop::column(std::string_view tag) const {
    const std::string t = Lower_Case(tag);
    for (std::size_t k = 0; k < tags.size(); ++k)
        if (tags[k] == t) return static_cast<int>(k);
    return -1;
}

bool Find_Cif_Loop(std::span<const std::string> lines, int first, int last, std::string_view tag_prefix,
                   Cif_Loop& loop) {
    last = std::min<int>(last, static_cast<int>(lines.size()));
    const std::string prefix = Lower_Case(tag_prefix);
    int i = std::max(first, 1);
    while (i <= last) {
        const std::string a = adjusted(lines[static_cast<std::size_t>(i - 1)]);
        if (!starts_with_ci(a, "loop_")) {
            ++i;
            continue;
        }
        Cif_Loop l;
        l.header_line = i;
        int k = i + 1;
        // Header: the tags, comment lines allowed between them.
        for (; k <= last; ++k) {
            const std::string h = adjusted(lines[static_cast<std::size_t>(k - 1)]);
            if (h.empty() || h[0] == '#') continue;
            if (h[0] != '_') break;
            const std::vector<std::string> w = Cif_Words(h);
            for (const auto& t : w)
                if (!t.empty() && t[0] == '_') l.tags.push_back(Lower_Case(t));
        }
        // Values up to the next tag, loop or block.
        for (; k <= last; ++k) {
            const std::string& raw = lines[static_cast<std::size_t>(k - 1)];
            if (!raw.empty() && raw[0] == ';') {
                // A text field: every line up to the closing ";" is one value.
                std::string text = ftext::adjustl(std::string_view(raw).substr(1));
                int m = k + 1;
                for (; m <= last; ++m) {
                    const std::string& r = lines[static_cast<std::size_t>(m - 1)];
                    if (!r.empty() && r[0] == ';') break;
                    if (!text.empty()) text += ' ';
                    text += ftext::adjustl(r);
                }
                l.values.push_back(text);
                l.value_lines.push_back(k);
                k = m;
                continue;
            }
            const std::string a2 = adjusted(raw);
            if (ends_loop(a2)) break;
            for (auto& w : Cif_Words(a2)) {
                l.values.push_back(std::move(w));
                l.value_lines.push_back(k);
            }
        }
        l.end_line = k - 1;
        const bool wanted =
            std::any_of(l.tags.begin(), l.tags.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
        if (wanted) {
            loop = std::move(l);
            return true;
        }
        i = std::max(k, i + 1);
    }
    return false;
}

int Cif_Item(std::span<const std::string> lines, int first, int last, std::string_view key, std::string& text) {
    text.clear();
    last = std::min<int>(last, static_cast<int>(lines.size()));
    const std::string k = Lower_Case(key);
    for (int i = std::max(first, 1); i <= last; ++i) {
        const std::string a = adjusted(lines[static_cast<std::size_t>(i - 1)]);
        if (a.empty() || a[0] == '!') continue;
        const std::size_t p = Lower_Case(a).find(k);
        if (p == std::string::npos) continue;
        std::string rest = a.substr(p);
        Cut_First_Word(rest);
        text = ftext::adjustl(rest);
        return i;
    }
    return 0;
}

std::string Unquote(std::string_view text, bool& quoted) {
    quoted = false;
    for (char q : {'\'', '"'}) {
        const std::size_t a = text.find(q);
        const std::size_t b = text.rfind(q);
        if (a != std::string_view::npos && b != std::string_view::npos && a < b) {
            quoted = true;
            return std::string(text.substr(a + 1, b - a - 1));
        }
    }
    return {};
}

std::string Normalise_HM_Suffix(std::string text) {
    const std::size_t L = ftext::len_trim(text);
    if (L == 0) return text;
    text.resize(L);
    const char c = Upper_Case(text.substr(L - 1, 1))[0];
    const char b = L >= 2 ? Upper_Case(text.substr(L - 2, 1))[0] : ' ';
    auto cut = [&](std::size_t n) { text.resize(L - n); };
    switch (c) {
        case '1':
            if (b == 'S' || b == 'Z') {
                cut(2);
                text += ":1";
            }
            break;
        case 'S':
        case 'Z':
            if (b == 'H') {
                cut(2);
            } else if (b == 'R') {
                cut(2);
                text += ":R";
            } else {
                cut(1);
            }
            break;
        case 'R':
            if (b == ':') break;
            if (b == 'H') {
                cut(2);
            } else {
                cut(1);
                text += ":R";
            }
            break;
        case 'H':
            cut(b == ':' ? 2 : 1);
            break;
        default: break;
    }
    return std::string(ftext::trim_right(text));
}

}  // namespace cif_detail

namespace {

// The symbol of an item, from its line or the next one; unquoted symbols are kept
// when accept_unquoted is true.
std::string symbol_item(std::span<const std::string> lines, int first, int last, std::string_view key,
                        bool next_line, bool accept_unquoted, int& line) {
    std::string text;
    line = cif_detail::Cif_Item(lines, first, last, key, text);
    if (line == 0) return {};
    if (ftext::is_blank(text) && next_line && line < static_cast<int>(lines.size())) {
        text = adjusted(lines[static_cast<std::size_t>(line)]);
        // The next item or loop is no value of this one.
        if (!text.empty() && (text[0] == '_' || starts_with_ci(text, "loop_"))) return {};
    }
    text = std::string(ftext::trim_right(text));
    if (text == "?" || text == "#" || text == ".") return {};
    bool quoted = false;
    std::string s = cif_detail::Unquote(text, quoted);
    if (quoted) return std::string(ftext::trim_right(s));
    if (!accept_unquoted) return {};
    // Unquoted symbols in real files often hold blanks (-P 2ybc, P 21/c): the whole rest of
    // the line is the symbol, less a comment. Its first word alone would build another group.
    for (std::size_t p = text.find('#'); p != std::string::npos; p = text.find('#', p + 1))
        if (p == 0 || text[p - 1] == ' ' || text[p - 1] == '\t') {
            text.erase(p);
            break;
        }
    return std::string(ftext::trim_right(text));
}

std::string hm_symbol(std::span<const std::string> lines, int first, int last, bool accept_unquoted, int& line) {
    std::string s = symbol_item(lines, first, last, "_symmetry_space_group_name_H-M", false, accept_unquoted, line);
    if (s.empty()) s = symbol_item(lines, first, last, "_space_group_name_H-M_alt", true, accept_unquoted, line);
    if (s.empty()) return s;
    return cif_detail::Normalise_HM_Suffix(s);
}

// Operators of the symmetry loop (or of a single item), quoted or not.
void operator_texts(std::span<const std::string> lines, int first, int last, std::vector<std::string>& ops,
                    int& line) {
    ops.clear();
    line = 0;
    for (std::string_view key : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
        cif_detail::Cif_Loop loop;
        if (cif_detail::Find_Cif_Loop(lines, first, last, key, loop)) {
            const int col = loop.column(key);
            const int nc = static_cast<int>(loop.tags.size());
            if (col < 0 || nc == 0) continue;
            const int rows = static_cast<int>(loop.values.size()) / nc;
            for (int r = 0; r < rows; ++r) {
                const std::string& v = loop.values[static_cast<std::size_t>(r * nc + col)];
                if (v.empty() || v[0] == '?' || v[0] == '#') continue;
                ops.push_back(ftext::fit(v, 60));
            }
            line = loop.header_line;
            if (!ops.empty()) return;
        }
        // A single operator written as an item.
        std::string text;
        const int l = cif_detail::Cif_Item(lines, first, last, key, text);
        if (l > 0 && !ftext::is_blank(text)) {
            const std::vector<std::string> w = cif_detail::Cif_Words(text);
            if (!w.empty() && w[0] != "?" && w[0] != ".") {
                ops.push_back(ftext::fit(w[0], 60));
                line = l;
                return;
            }
        }
    }
}

// True when every operator text reads and is an operator of the group, up to lattice
// translations; an unreadable text gives true (the symbol is kept).
bool Operators_In_Group(const std::vector<std::string>& ops, const Space_Group_Type& spg) {
    for (const std::string& text : ops) {
        Mat3i rot{};
        Vec3 tr{};
        Read_Symmetry_Operator(text, rot, tr);
        if (Symmetry_Error_Flag) return true;
        bool found = false;
        for (const Symmetry_Operator_Type& op : spg.SymOp) {
            if (op.Rot != rot) continue;
            const Vec3 d{tr[0] - op.Tr[0], tr[1] - op.Tr[1], tr[2] - op.Tr[2]};
            if (Is_Integral_Vector(d, 1.0e-3f)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

void Read_CIF_HM_Symbol(std::span<const std::string> lines, int& start, int end, std::string& symbol) {
    int line = 0;
    symbol = hm_symbol(lines, start, end, false, line);
    if (line > 0) start = line;
}

void Read_CIF_Atom_Sites(std::span<const std::string> lines, int& start, int end, int& n_atoms,
                         Atom_List_Type& atoms) {
    atoms = Atom_List_Type{};
    n_atoms = 0;
    const int range_first = start;
    cif_detail::Cif_Loop loop;
    // The atom-site loop is the one with the fractional coordinates (an anisotropic
    // loop may come first).
    if (!cif_detail::Find_Cif_Loop(lines, start, end, "_atom_site_fract_x", loop) ||
        loop.column("_atom_site_fract_y") < 0 || loop.column("_atom_site_fract_z") < 0) {
        Set_File_Input_Error(" Error reading atoms");
        return;
    }
    const int nc = static_cast<int>(loop.tags.size());
    const int c_label = loop.column("_atom_site_label");
    const int c_type = loop.column("_atom_site_type_symbol");
    const int c_x = loop.column("_atom_site_fract_x");
    const int c_y = loop.column("_atom_site_fract_y");
    const int c_z = loop.column("_atom_site_fract_z");
    const int c_occ = loop.column("_atom_site_occupancy");
    const int c_u = loop.column("_atom_site_u_iso_or_equiv");
    const int c_b = loop.column("_atom_site_b_iso_or_equiv");
    const std::size_t nv = loop.values.size();
    if (nv % static_cast<std::size_t>(nc) != 0) {
        // A row cut short: the file is truncated or the loop is damaged.
        Set_File_Input_Error(" Error reading atoms: incomplete row in the atom-site loop",
                             loop.value_lines.empty() ? loop.header_line : loop.value_lines.back());
        return;
    }
    const int rows = static_cast<int>(nv / static_cast<std::size_t>(nc));
    if (rows == 0) {
        // Names without values: a file cut after the loop header.
        Set_File_Input_Error(" Error reading atoms: the atom-site loop holds no rows", loop.header_line);
        return;
    }
    std::vector<Atom_Type> list(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto word = [&](int c) -> const std::string& { return loop.values[static_cast<std::size_t>(r * nc + c)]; };
        Atom_Type& a = list[static_cast<std::size_t>(r)];
        if (c_label >= 0) a.Label = ftext::fit(word(c_label), 20);
        if (c_type >= 0) {
            a.Scatt_Symbol = ftext::fit(word(c_type), 4);
            a.Chem_Symbol = cfl_detail::Chem_Symbol_From_Species(word(c_type));
        } else {
            a.Chem_Symbol = cfl_detail::Chem_Symbol_From_Species(a.Label);
            a.Scatt_Symbol = a.Chem_Symbol;
        }
        // A word that is no number (nor "?" or ".") means a damaged row, or words shifted
        // by an unquoted text.
        int bad = -1;
        auto field = [&](int c, float& v, float& sg) {
            if (!value_sigma(word(c), v, sg) && bad < 0) bad = c;
        };
        field(c_x, a.Coords[0], a.Coords_Sigma[0]);
        field(c_y, a.Coords[1], a.Coords_Sigma[1]);
        field(c_z, a.Coords[2], a.Coords_Sigma[2]);
        if (c_occ >= 0) {
            field(c_occ, a.Occ, a.Occ_Sigma);
        } else {
            a.Occ = 1.0f;
            a.Occ_Sigma = 0.0f;
        }
        float v = 0.0f, s = 0.0f;
        if (c_u >= 0) {
            field(c_u, v, s);
            a.U_Equiv = v;
            a.Biso = v * eight_pi2;
            a.Biso_Sigma = s * eight_pi2;
        } else if (c_b >= 0) {
            field(c_b, v, s);
            a.U_Equiv = v / eight_pi2;
            a.Biso = v;
            a.Biso_Sigma = s;
        }
        if (bad >= 0) {
            Set_File_Input_Error(" Error reading atoms: no number in the atom-site field " + word(bad),
                                 loop.value_lines[static_cast<std::size_t>(r * nc + bad)]);
            return;
        }
        a.Aniso_Kind = "u_ij";
    }
    start = loop.end_line + 1;

    // Anisotropic loop, wherever it stands in the block.
    cif_detail::Cif_Loop an;
    if (cif_detail::Find_Cif_Loop(lines, range_first, end, "_atom_site_aniso_", an)) {
        static constexpr std::array<std::string_view, 6> names{"_atom_site_aniso_u_11", "_atom_site_aniso_u_22",
                                                               "_atom_site_aniso_u_33", "_atom_site_aniso_u_12",
                                                               "_atom_site_aniso_u_13", "_atom_site_aniso_u_23"};
        std::array<int, 6> cu{};
        bool all = an.column("_atom_site_aniso_label") >= 0;
        for (std::size_t k = 0; k < 6; ++k) {
            cu[k] = an.column(names[k]);
            all = all && cu[k] >= 0;
        }
        const int na = static_cast<int>(an.tags.size());
        if (all && na > 0) {
            const int cl = an.column("_atom_site_aniso_label");
            const int arows = static_cast<int>(an.values.size()) / na;
            for (int r = 0; r < arows; ++r) {
                auto word = [&](int c) -> const std::string& { return an.values[static_cast<std::size_t>(r * na + c)]; };
                const std::string label = ftext::fit(word(cl), 20);
                // The atom of that label; failing an exact match, the first with the same
                // four leading characters.
                Atom_Type* target = nullptr;
                for (auto& a : list)
                    if (a.Label == label) {
                        target = &a;
                        break;
                    }
                if (!target) {
                    const std::string key = ftext::fit(label, 4);
                    for (auto& a : list)
                        if (ftext::fit(a.Label, 4) == key) {
                            target = &a;
                            break;
                        }
                }
                if (!target) continue;
                for (std::size_t k = 0; k < 6; ++k) value_sigma(word(cu[k]), target->U[k], target->U_Sigma[k]);
                target->Thermal_Kind = "aniso";
                target->Biso = 0.0f;
                target->Biso_Sigma = 0.0f;
            }
        }
    }
    n_atoms = rows;
    if (rows > 0) {
        Allocate_Atom_List(rows, atoms);
        for (int r = 0; r < rows; ++r) atoms.Atoms[static_cast<std::size_t>(r)] = list[static_cast<std::size_t>(r)];
    }
}

void Read_CIF_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                        Atom_List_Type& atoms, std::optional<char> frame, std::optional<int> block) {
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    n_lines = std::min<int>(n_lines, static_cast<int>(lines.size()));

    // Data blocks (data_global does not start the first one).
    std::vector<int> starts(250, n_lines);
    starts[0] = 1;
    int nb = 0;
    for (int i = 1; i <= n_lines; ++i) {
        const std::string a = Lower_Case(adjusted(lines[static_cast<std::size_t>(i - 1)]));
        if (a.rfind("data_", 0) != 0) continue;
        if (nb == 0 && a.rfind("data_global", 0) == 0) continue;
        if (nb == 249) {
            Set_File_Input_Error(" => Too many phases in this file ", i);
            return;
        }
        starts[static_cast<std::size_t>(nb++)] = i;
    }
    const int b = block.value_or(1);
    int first = n_lines, last = n_lines;
    if (b >= 1 && b <= 249) {
        first = starts[static_cast<std::size_t>(b - 1)];
        last = starts[static_cast<std::size_t>(b)];
    }

    // Cell
    static constexpr std::array<std::string_view, 6> cell_items{"_cell_length_a",    "_cell_length_b",
                                                                "_cell_length_c",    "_cell_angle_alpha",
                                                                "_cell_angle_beta",  "_cell_angle_gamma"};
    std::array<float, 6> values{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    std::array<float, 6> sigmas{};
    int lengths_found = 0;
    for (std::size_t k = 0; k < 6; ++k) {
        int i = first;
        std::vector<float> v(1), s(1);
        int n = 0;
        Numbers_Sigma_After_Keyword(lines, i, last, cell_items[k], v, s, n);
        if (n == 1) {
            values[k] = v[0];
            sigmas[k] = s[0];
            if (k < 3) ++lengths_found;
        }
    }
    if (File_Input_Error_Flag) return;
    Reset_Cell_Error();
    Define_Cell({values[0], values[1], values[2]}, {values[3], values[4], values[5]}, cell, frame.value_or('A'),
                Vec3{sigmas[0], sigmas[1], sigmas[2]}, Vec3{sigmas[3], sigmas[4], sigmas[5]});
    cell.lengths_sigma = {sigmas[0], sigmas[1], sigmas[2]};
    cell.angles_sigma = {sigmas[3], sigmas[4], sigmas[5]};
    // Without its three lengths, or with a cell that does not close, a block holds no structure.
    if (lengths_found < 3 || cfl_detail::Cell_Failed(cell)) {
        Set_File_Input_Error(" Bad Cell Parameters...", first);
        return;
    }

    // Atoms
    int start = first;
    int n_atoms = 0;
    Read_CIF_Atom_Sites(lines, start, last, n_atoms, atoms);
    if (File_Input_Error_Flag) return;

    // Space group: symbol, then Hall symbol, then operators; a symbol that the
    // constructor cannot build gives way to the next source.
    std::string failed_symbol;
    bool built = false;
    int line = 0;
    const std::string hm = hm_symbol(lines, first, last, true, line);
    if (!hm.empty()) {
        // The constructor knows the setting suffix written without a blank: "F d -3 m:1".
        std::string symbol = hm;
        for (std::size_t p; (p = symbol.find(" :")) != std::string::npos;) symbol.erase(p, 1);
        Set_SpaceGroup(symbol, spg);
        built = !cfl_detail::Space_Group_Failed(spg);
        if (!built) failed_symbol = hm;
    }
    if (!built) {
        std::string hall = symbol_item(lines, first, last, "_symmetry_space_group_name_Hall", true, true, line);
        if (hall.empty()) hall = symbol_item(lines, first, last, "_space_group_name_Hall", true, true, line);
        if (!hall.empty()) {
            Init_SpaceGroup(spg);
            Set_SpaceGroup(hall, spg);
            built = !cfl_detail::Space_Group_Failed(spg);
            if (!built && failed_symbol.empty()) failed_symbol = hall;
        }
    }
    if (built) {
        // A symbol read without its origin or cell choice (P 42/n m c, F d -3 m) may name
        // another setting than the coordinates are in: when the block's own operators are
        // not all operators of that group, the operators decide. A list that only lacks
        // some operators of the group (a centring left out) keeps the symbol.
        std::vector<std::string> ops;
        int ops_line = 0;
        operator_texts(lines, first, last, ops, ops_line);
        if (!ops.empty() && !Operators_In_Group(ops, spg)) {
            Space_Group_Type from_ops;
            Set_SpaceGroup(" ", from_ops, ops, static_cast<int>(ops.size()), "GEN");
            if (!cfl_detail::Space_Group_Failed(from_ops)) spg = std::move(from_ops);
        }
        Reset_Symmetry_Error();
    }
    if (!built) {
        std::vector<std::string> ops;
        operator_texts(lines, first, last, ops, line);
        if (ops.empty()) {
            Init_SpaceGroup(spg);
            if (failed_symbol.empty())
                Set_File_Input_Error(" => No Space Group/No Symmetry information in this file ");
            else
                Set_File_Input_Error(" => The space group cannot be built from the symbol: " + failed_symbol, line);
            return;
        }
        Init_SpaceGroup(spg);
        Set_SpaceGroup(" ", spg, ops, static_cast<int>(ops.size()), "GEN");
        if (cfl_detail::Space_Group_Failed(spg)) {
            Set_File_Input_Error(" => The space group cannot be built from the symmetry operators: " +
                                     std::string(ftext::trim_right(Symmetry_Error_Message)),
                                 line);
            return;
        }
    }

    // Completion
    const float m = std::max(1.0f, static_cast<float>(spg.Multip));
    for (int k = 0; k < atoms.N_Atoms; ++k) {
        Atom_Type& a = atoms.Atoms[static_cast<std::size_t>(k)];
        a.Mult = Site_Multiplicity(a.Coords, spg);
        const float q = a.Occ * static_cast<float>(a.Mult) / m;
        a.Occ = q >= 1.0e-5f ? q : static_cast<float>(a.Mult) / m;
        if (a.Thermal_Kind == "isotr") {
            a.Biso = a.U_Equiv * eight_pi2;
        } else if (a.Thermal_Kind == "aniso") {
            cfl_detail::Anisotropic_Terms_To_Betas(cell, a);
        } else {
            a.Biso = a.U_Equiv * eight_pi2;
            a.Thermal_Kind = "isotr";
        }
    }
}

}  // namespace odx
