#include "atoms/cif_structure.h"
#include "atoms/site_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "atoms/cell_group_check.h"
#include "atoms/cfl_items.h"
#include "atoms/cfl_structure.h"
#include "atoms/cif_items.h"
#include "cif/cif_document.h"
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

// The number at the head of a word that is no well-formed number (0.08*, 0.035(4,
// +0.5): sign, digits with one point, exponent. False when no digit leads the word, or
// when digits follow in the tail other than those of a deviation ("0x.20" is a typing
// fault inside the number, not a stray tail).
bool leading_number(std::string_view word, float& value, std::string& text) {
    std::size_t p = 0;
    text.clear();
    if (p < word.size() && (word[p] == '+' || word[p] == '-')) text += word[p++];
    int digits = 0;
    bool point = false;
    for (; p < word.size(); ++p) {
        const char c = word[p];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        text += c;
    }
    if (digits == 0) return false;
    if (p + 1 < word.size() && (word[p] == 'e' || word[p] == 'E')) {
        std::size_t q = p + 1;
        if (word[q] == '+' || word[q] == '-') ++q;
        if (q < word.size() && word[q] >= '0' && word[q] <= '9') {
            while (q < word.size() && word[q] >= '0' && word[q] <= '9') ++q;
            text += word.substr(p, q - p);
        }
    }
    // a start beyond the word would throw out_of_range from substr
    const std::string_view tail = word.substr(std::min(text.size(), word.size()));
    // tail[0] of an empty tail would read past it
    if (!tail.empty() && tail[0] != '(' && tail.find_first_of("0123456789") != std::string_view::npos) return false;
    value = std::strtof(text.c_str(), nullptr);
    return true;
}

// The warning for a number taken from the head of a damaged word.
void warn_number(const std::string& word, std::string_view tag, int line, const std::string& taken) {
    Add_File_Input_Warning(" The value " + word + " of " + std::string(tag) + " (line " + std::to_string(line) +
                           ") is not a well-formed number: " + taken + " is taken");
}

// A value with its deviation from a word of a loop or an item; a damaged number gives its
// leading number (deviation 0) with a warning: the number reader gives no value for such a
// word, and the atom would stand at 0 (the cell keep 1 A) without a word. False for a word
// that holds no number.
bool value_sigma_or_head(const std::string& word, std::string_view tag, int line, float& value, float& sigma) {
    // A number beyond the range of a real (1e39) is infinite: no value.
    if (value_sigma(word, value, sigma)) return std::isfinite(value) && std::isfinite(sigma);
    std::string taken;
    if (!leading_number(word, value, taken) || !std::isfinite(value)) return false;
    sigma = 0.0f;
    warn_number(word, tag, line, taken);
    return true;
}

}  // namespace

namespace cif_detail {

std::string Normalise_HM_Suffix(std::string text) {
    // The setting written out in words after the symbol: "P n n n (origin choice 1)",
    // "R -3 m (hexagonal axes)", "R -3 c (rhombohedral axes)". Passed on with its words the
    // symbol builds no group, and a file that gives no other symmetry would lose its
    // structure; cut off, the coordinates would be read in the other origin or axes.
    {
        const std::string upper = Upper_Case(text);
        const std::size_t open = upper.find('(');
        const std::size_t close = upper.find(')', open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos && open > 0) {
            std::string words(ftext::trim_right(ftext::adjustl(upper.substr(open + 1, close - open - 1))));
            const std::string base(ftext::trim_right(text.substr(0, open)));
            std::string code;
            if (words.rfind("ORIGIN CHOICE", 0) == 0 || words.rfind("ORIGIN", 0) == 0) {
                const std::size_t d = words.find_first_of("0123456789");
                if (d != std::string::npos) code = words.substr(d, 1);
            } else if (words.rfind("HEXAGONAL", 0) == 0) {
                code = "H";
            } else if (words.rfind("RHOMBOHEDRAL", 0) == 0) {
                code = "R";
            }
            if (code == "H") return base;
            if (!code.empty()) return base + " :" + code;
        }
    }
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

// Loops of a block and of its save frames, in file order.
std::vector<const Cif_Loop*> loops_of(const Cif_Block& b) {
    std::vector<const Cif_Loop*> loops;
    for (const Cif_Loop& l : b.loops) loops.push_back(&l);
    for (const Cif_Frame& f : b.frames)
        for (const Cif_Loop& l : f.loops) loops.push_back(&l);
    std::stable_sort(loops.begin(), loops.end(), [](const Cif_Loop* x, const Cif_Loop* y) { return x->line < y->line; });
    return loops;
}

// Every loop of a document, in file order.
std::vector<const Cif_Loop*> loops_of(const Cif_Document& d) {
    std::vector<const Cif_Loop*> loops;
    for (const Cif_Block& b : d.blocks)
        for (const Cif_Loop* l : loops_of(b)) loops.push_back(l);
    return loops;
}

// The first single item of that name in the block or its frames.
const Cif_Item* item_of(const Cif_Block& b, std::string_view tag) {
    if (const Cif_Item* it = b.item(tag)) return it;
    for (const Cif_Frame& f : b.frames)
        if (const Cif_Item* it = f.item(tag)) return it;
    return nullptr;
}

const Cif_Item* item_of(const Cif_Document& d, std::string_view tag) {
    for (const Cif_Block& b : d.blocks)
        if (const Cif_Item* it = item_of(b, tag)) return it;
    return nullptr;
}

// The text of a symbol item ("?" and "." give none). Only a quoted value is a symbol: a
// bare one is passed over, and the next source of the group decides.
std::string symbol_text(const Cif_Item* it) {
    if (!it || it->value.line == 0 || it->value.missing()) return {};
    const Cif_Value& v = it->value;
    if (v.quote == '\'' || v.quote == '"') return std::string(ftext::trim_right(v.text));
    return {};
}

template <class Source>
std::string hm_symbol(const Source& src, int& line) {
    line = 0;
    std::string s;
    for (std::string_view tag : {"_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"}) {
        const Cif_Item* it = item_of(src, tag);
        if (it) line = it->line;
        s = symbol_text(it);
        if (!s.empty()) break;
    }
    if (s.empty()) return s;
    return cif_detail::Normalise_HM_Suffix(s);
}

// Operators of the symmetry loop (or of a single item), quoted or not: many files write
// them bare (x,y,z; -y,1/2-x,1/4+z), and passing those over would leave a symbol in the
// wrong origin setting (I 41/a m d of origin choice 1 read with twice its atoms in the
// cell) or build a subgroup from the quoted rest of a list.
void operator_texts(const Cif_Block& b, std::vector<std::string>& ops, int& line) {
    ops.clear();
    line = 0;
    const std::vector<const Cif_Loop*> loops = loops_of(b);
    for (std::string_view key : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
        for (const Cif_Loop* l : loops) {
            const int col = l->column(key);
            if (col < 0) continue;
            for (int r = 0; r < l->rows(); ++r) {
                const Cif_Value& v = *l->at(r, col);
                // text[0] of an empty value would read past it
                if (v.text.empty() || v.text[0] == '?') continue;
                ops.push_back(ftext::fit(v.text, 60));
            }
            line = l->line;
            if (!ops.empty()) return;
            break;
        }
        // A single operator written as an item.
        const Cif_Item* it = item_of(b, key);
        if (it && it->value.line > 0 && !it->value.missing() && !it->value.text.empty()) {
            ops.push_back(ftext::fit(it->value.text, 60));
            line = it->line;
            return;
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

// The atom-site loop is the first that holds a fractional coordinate (an anisotropic loop
// may come first); the loop and its columns are found by the same exact tags.
constexpr std::array<std::string_view, 3> coordinate_tags{"_atom_site_fract_x", "_atom_site_fract_y",
                                                          "_atom_site_fract_z"};

// The element symbols of a formula item ("H2 O", "C6 H12 O6", "Fe0.5 Mg1.5 Si O4", also
// written without blanks, "H2O", or in capitals, "CA F2"); empty without the item.
std::vector<std::string> formula_elements(const Cif_Item* it) {
    std::vector<std::string> out;
    if (!it || it->value.line == 0 || it->value.missing()) return out;
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto keep = [&](const std::string& symbol) {
        if (!symbol.empty() && std::find(out.begin(), out.end(), symbol) == out.end()) out.push_back(symbol);
    };
    std::vector<std::string> words;
    for (std::size_t p = 0, q = 0; p < it->value.text.size(); p = q) {
        p = it->value.text.find_first_not_of(" \t", p);
        if (p == std::string::npos) break;
        q = std::min(it->value.text.find_first_of(" \t", p), it->value.text.size());
        words.push_back(it->value.text.substr(p, q - p));
    }
    for (const std::string& word : words) {
        if (std::any_of(word.begin(), word.end(), lower)) {
            // A capital begins a symbol, a small letter after it ends it.
            std::string symbol;
            char previous = ' ';
            for (char c : word) {
                if (upper(c) || (lower(c) && !upper(previous) && !lower(previous))) {
                    keep(symbol);
                    symbol = static_cast<char>(lower(c) ? c - 32 : c);
                } else if (lower(c) && symbol.size() == 1) {
                    symbol += c;
                } else {
                    keep(symbol);
                    symbol.clear();
                }
                previous = c;
            }
            keep(symbol);
        } else {
            // Capitals only: each run of letters is one element when it names one (CA is
            // calcium), else one element per letter.
            for (std::size_t p = 0; p < word.size();) {
                if (!upper(word[p])) {
                    ++p;
                    continue;
                }
                std::size_t q = p;
                while (q < word.size() && upper(word[q])) ++q;
                const std::string run = word.substr(p, q - p);
                const std::string e = cfl_detail::Element_From_Label(run);
                if (run.size() == 2 && e.size() == 2) {
                    keep(e);
                } else {
                    for (char c : run) keep(std::string(1, c));
                }
                p = q;
            }
        }
    }
    return out;
}

// The element of a site without a type symbol, read from its label. When the block gives
// its formula and the reading of the label is not in it, the one-letter reading is taken
// when that is in the formula (HO1 in H2 O is hydrogen, not holmium); otherwise the
// reading stays, with a warning that names the label and its line (Wat1, a water oxygen,
// reads as tungsten).
std::string element_of_label(const std::string& label, int line, const std::vector<std::string>& formula) {
    std::string element = cfl_detail::Element_From_Label(label);
    if (formula.empty() || element.empty()) return element;
    auto in_formula = [&](const std::string& e) { return std::find(formula.begin(), formula.end(), e) != formula.end(); };
    if (in_formula(element)) return element;
    if (element.size() == 2 && in_formula(element.substr(0, 1))) return element.substr(0, 1);
    std::string listed;
    for (const std::string& e : formula) listed += (listed.empty() ? "" : " ") + e;
    Add_File_Input_Warning(" The element " + element + " read from the label " + std::string(ftext::trim_right(label)) +
                           " (line " + std::to_string(line) + ") is not in the formula (" + listed + ")");
    return element;
}

// A dummy site (_atom_site_calc_flag dum): a centroid or another point of the model that
// holds no atom; read as one, it would add a scatterer the structure does not have.
bool dummy_site(const Cif_Loop& loop, int row, int column) {
    return column >= 0 && Lower_Case(std::string(ftext::trim_right(loop.at(row, column)->text))) == "dum";
}

// Atom-site and anisotropic loops among loops; stop_line returns the line at which the
// reading stopped: after the atom-site loop, or after an anisotropic loop read after it
// (0 without a loop). False with the error set. formula: the elements of the block's
// formula, which check the elements read from labels.
bool atom_sites(const std::vector<const Cif_Loop*>& loops, int& stop_line, int& n_atoms, Atom_List_Type& atoms,
                const std::vector<std::string>& formula = {}) {
    atoms = Atom_List_Type{};
    n_atoms = 0;
    stop_line = 0;
    const Cif_Loop* loop = nullptr;
    for (const Cif_Loop* l : loops) {
        for (std::string_view t : coordinate_tags)
            if (l->column(t) >= 0) loop = l;
        if (loop) break;
    }
    if (!loop) {
        Set_File_Input_Error(" Error reading atoms");
        return false;
    }
    stop_line = loop->line;
    // Data names are matched in any case, as CIF defines them: matched as written, a loop
    // headed _atom_site_u_iso_or_equiv (or _atom_site_aniso_u_11 below) would be read
    // without its displacement parameters, every atom at B = 0, and no error said.
    const Cif_Columns col = loop->find("_atom_site_", {"?label", "?type_symbol", "fract_x", "fract_y", "fract_z",
                                                       "?occupancy", "?u_iso_or_equiv", "?b_iso_or_equiv",
                                                       "?calc_flag"});
    if (!col.ok()) {
        Set_File_Input_Error(" Error reading atoms", loop->line);
        return false;
    }
    const int c_label = col[0], c_type = col[1], c_x = col[2], c_y = col[3], c_z = col[4];
    const int c_occ = col[5], c_u = col[6], c_b = col[7], c_flag = col[8];
    if (!loop->complete()) {
        // A row cut short: the file is truncated or the loop is damaged; the last atom
        // would be lost without a word.
        Set_File_Input_Error(" Error reading atoms: incomplete row in the atom-site loop",
                             loop->values.empty() ? loop->line : loop->values.back().line);
        return false;
    }
    const int rows = loop->rows();
    std::vector<Atom_Type> list;
    list.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        auto word = [&](int c) -> const std::string& { return loop->at(r, c)->text; };
        const int row_line = loop->at(r, c_x)->line;
        if (dummy_site(*loop, r, c_flag)) {
            const std::string label = c_label >= 0 ? std::string(ftext::trim_right(word(c_label))) : std::string("?");
            Add_File_Input_Warning(" The dummy atom " + label + " (line " + std::to_string(row_line) +
                                   ") is left out of the structure");
            continue;
        }
        Atom_Type& a = list.emplace_back();
        if (c_label >= 0) a.Label = ftext::fit(word(c_label), 20);
        if (c_type >= 0 && !loop->at(r, c_type)->missing()) {
            // An ion ("Ca2+", "O-2") keeps its charge: the X-ray factors and the magnetic
            // form factors are those of the ion, the neutron lengths those of the element.
            a.Scatt_Symbol = ftext::fit(word(c_type), 4);
            a.Chem_Symbol = cfl_detail::Chem_Symbol_From_Species(word(c_type));
            if (word(c_type).find_first_of("+-") != std::string::npos)
                a.Charge = cfl_detail::Charge_From_Species(word(c_type));
        } else {
            a.Chem_Symbol = element_of_label(a.Label, c_label >= 0 ? loop->at(r, c_label)->line : row_line, formula);
            a.Scatt_Symbol = a.Chem_Symbol;
        }
        // A word that is no number (nor "?" or ".") means a damaged row, or words shifted
        // by an unquoted text: read on, the atom would stand at 0 or take the value of
        // another column, and the structure would be wrong while the reading looked sound.
        int bad = -1;
        auto field = [&](int c, float& v, float& sg) {
            if (!value_sigma_or_head(word(c), loop->tags[static_cast<std::size_t>(c)], loop->at(r, c)->line, v, sg) &&
                bad < 0)
                bad = c;
        };
        field(c_x, a.Coords[0], a.Coords_Sigma[0]);
        field(c_y, a.Coords[1], a.Coords_Sigma[1]);
        field(c_z, a.Coords[2], a.Coords_Sigma[2]);
        if (c_occ >= 0 && !loop->at(r, c_occ)->missing()) {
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
                                 loop->at(r, bad)->line);
            return false;
        }
        a.Aniso_Kind = "u_ij";
    }
    stop_line = loop->end_line + 1;

    // Anisotropic loop, wherever it stands in the block (one written before the atom
    // sites would otherwise lose its terms): U_ij, B_ij (U = B / 8 pi^2) or beta_ij, the
    // last kept as betas for the completion to convert with the cell. A B_ij or beta_ij
    // loop passed over would leave its atoms without any displacement (Biso 0 when the
    // site loop gives none), and every intensity wrong without a word.
    const Cif_Loop* an = nullptr;
    for (const Cif_Loop* l : loops)
        if (l->column_with_prefix("_atom_site_aniso_") >= 0) {
            an = l;
            break;
        }
    if (an) {
        static constexpr std::array<std::string_view, 3> aniso_kinds{"u_ij", "b_ij", "beta"};
        // The label and the six terms of one kind, tried in this order (any case, as above).
        const std::array<Cif_Columns, 3> by_kind{
            an->find("_atom_site_aniso_", {"label", "u_11", "u_22", "u_33", "u_12", "u_13", "u_23"}),
            an->find("_atom_site_aniso_", {"label", "b_11", "b_22", "b_33", "b_12", "b_13", "b_23"}),
            an->find("_atom_site_aniso_", {"label", "beta_11", "beta_22", "beta_33", "beta_12", "beta_13", "beta_23"})};
        std::size_t kind = 0;
        while (kind < by_kind.size() && !by_kind[kind].ok()) ++kind;
        // The reading stops after the loop when its rows are read, else at its first row.
        if (an->line > loop->line)
            stop_line = kind < by_kind.size() || an->values.empty() ? an->end_line + 1 : an->values.front().line;
        if (kind < by_kind.size()) {
            const int cl = by_kind[kind][0];
            std::array<int, 6> cu{};
            for (std::size_t k = 0; k < 6; ++k) cu[k] = by_kind[kind][k + 1];
            for (int r = 0; r < an->rows(); ++r) {
                auto word = [&](int c) -> const std::string& { return an->at(r, c)->text; };
                const std::string label = ftext::fit(word(cl), 20);
                // The atom of exactly that label: a row of no atom is reported and passed
                // over, never given to an atom of a like label (PbA1 and PbA1').
                Atom_Type* target = nullptr;
                for (auto& a : list)
                    if (a.Label == label) {
                        target = &a;
                        break;
                    }
                // Terms of no atom are lost: said, not passed over in silence.
                if (!target) {
                    Add_File_Input_Warning(" The anisotropic row of " + std::string(ftext::trim_right(label)) +
                                           " matches no atom label and is ignored");
                    continue;
                }
                for (std::size_t k = 0; k < 6; ++k)
                    value_sigma_or_head(word(cu[k]), an->tags[static_cast<std::size_t>(cu[k])], an->at(r, cu[k])->line,
                                        target->U[k], target->U_Sigma[k]);
                if (kind == 1)
                    for (std::size_t k = 0; k < 6; ++k) {
                        target->U[k] /= eight_pi2;
                        target->U_Sigma[k] /= eight_pi2;
                    }
                target->Aniso_Kind = std::string(aniso_kinds[kind == 2 ? 2 : 0]);
                target->Thermal_Kind = "aniso";
                target->Biso = 0.0f;
                target->Biso_Sigma = 0.0f;
            }
        }
    }
    n_atoms = static_cast<int>(list.size());
    if (n_atoms == 0) return true;
    Allocate_Atom_List(n_atoms, atoms);
    for (int r = 0; r < n_atoms; ++r) atoms.Atoms[static_cast<std::size_t>(r)] = list[static_cast<std::size_t>(r)];
    return true;
}

// Lines first..last (1-based, clipped to the lines given) as a document, "!" lines passed
// over as in Read_CIF_Structure (a remark among loop rows would shift the loop's values).
Cif_Document range_document(std::span<const std::string> lines, int first, int last,
                            std::span<const std::string>& part) {
    first = std::max(first, 1);
    last = std::min<int>(last, static_cast<int>(lines.size()));
    part = first <= last ? lines.subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1))
                         : std::span<const std::string>{};
    return Parse_Cif(cif_detail::Without_Exclamation_Lines(part), first);
}

}  // namespace

void Read_CIF_HM_Symbol(std::span<const std::string> lines, int& start, int end, std::string& symbol) {
    std::span<const std::string> part;
    const Cif_Document doc = range_document(lines, start, end, part);
    int line = 0;
    symbol = hm_symbol(doc, line);
    if (line > 0) start = line;
}

void Read_CIF_Atom_Sites(std::span<const std::string> lines, int& start, int end, int& n_atoms,
                         Atom_List_Type& atoms) {
    std::span<const std::string> part;
    const Cif_Document doc = range_document(lines, start, end, part);
    int stop_line = 0;
    atom_sites(loops_of(doc), stop_line, n_atoms, atoms, formula_elements(item_of(doc, "_chemical_formula_sum")));
    if (stop_line > 0) start = stop_line;
}

void Read_CIF_Structure(std::span<const std::string> lines, int n_lines, Cell_Type& cell, Space_Group_Type& spg,
                        Atom_List_Type& atoms, std::optional<char> frame, std::optional<int> block) {
    atoms = Atom_List_Type{};
    Init_SpaceGroup(spg);
    n_lines = std::clamp<int>(n_lines, 0, static_cast<int>(lines.size()));
    const std::span<const std::string> all = lines.first(static_cast<std::size_t>(n_lines));
    // Lines that begin with "!" are passed over, in loops too: a "!" remark among the rows
    // of a loop would be read as values, and every later value of the loop would shift into
    // the next column (coordinates read as occupancies, labels as numbers).
    const Cif_Document doc = Parse_Cif(cif_detail::Without_Exclamation_Lines(all));

    // Data blocks: data_global blocks before the first other block are the shared part of
    // a multi-block file and never a phase, so that block numbers are those of the block
    // list. A global_ block, or data_global alone, is read only when no other data block is
    // there, and without any block header the whole file is one block.
    std::vector<const Cif_Block*> blocks;
    for (const Cif_Block& b : doc.blocks) {
        if (b.global || b.line == 0) continue;
        if (blocks.empty() && Lower_Case(b.name).rfind("global", 0) == 0) continue;
        if (blocks.size() == 249) {
            Set_File_Input_Error(" => Too many phases in this file ", b.line);
            return;
        }
        blocks.push_back(&b);
    }
    if (blocks.empty())
        for (const Cif_Block& b : doc.blocks)
            if (b.line > 0 && (b.global || Lower_Case(b.name).rfind("global", 0) == 0)) {
                blocks.push_back(&b);
                break;
            }
    const Cif_Block* whole = nullptr;
    // blocks[0] of a document without blocks would read past the list
    if (blocks.empty() && !doc.blocks.empty() && doc.blocks[0].line == 0) whole = &doc.blocks[0];
    const int b = block.value_or(1);
    const Cif_Block empty_block;
    const Cif_Block* chosen = &empty_block;
    if (b >= 1 && b <= static_cast<int>(blocks.size())) chosen = blocks[static_cast<std::size_t>(b - 1)];
    else if (b == 1 && whole) chosen = whole;
    const Cif_Block& blk = *chosen;
    const int first = blk.line > 0 ? blk.line : (chosen == whole ? 1 : n_lines);

    // Cell
    static constexpr std::array<std::string_view, 6> cell_items{"_cell_length_a",    "_cell_length_b",
                                                                "_cell_length_c",    "_cell_angle_alpha",
                                                                "_cell_angle_beta",  "_cell_angle_gamma"};
    std::array<float, 6> values{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
    std::array<float, 6> sigmas{};
    int lengths_found = 0;
    int cell_line = 0;
    for (std::size_t k = 0; k < 6; ++k) {
        const Cif_Item* it = item_of(blk, cell_items[k]);
        if (it && cell_line == 0) cell_line = it->line;
        float v = 0.0f, s = 0.0f;
        std::string taken;
        bool read = it && it->value.line > 0 && Cif_Number(it->value, v, s);
        if (it && it->value.line > 0 && !read && it->value.text != "?" && it->value.text != "." &&
            leading_number(it->value.text, v, taken)) {
            s = 0.0f;
            warn_number(it->value.text, it->tag, it->value.line, taken);
            read = true;
        }
        // A value that is written (not "?" or ".") must be a number a crystal can have:
        // one that does not read, or a length that is not positive, would leave a cell of
        // 1 A or 90 degrees (or one that cannot be built) under the atoms while the reading
        // looked sound, and every distance and structure factor would be wrong.
        const bool written = it && it->value.line > 0 && it->value.text != "?" && it->value.text != ".";
        if (written && (!read || !CIF_Cell_Value_Sound(k, v))) {
            Set_CIF_Cell_Value_Error(k, it->value.text, it->value.line);
            return;
        }
        if (read) {
            values[k] = v;
            sigmas[k] = std::isfinite(s) ? s : 0.0f;
            if (k < 3) ++lengths_found;
        }
    }
    if (File_Input_Error_Flag) return;
    Reset_Cell_Error();
    Define_Cell({values[0], values[1], values[2]}, {values[3], values[4], values[5]}, cell, frame.value_or('A'),
                Vec3{sigmas[0], sigmas[1], sigmas[2]}, Vec3{sigmas[3], sigmas[4], sigmas[5]});
    cell.lengths_sigma = {sigmas[0], sigmas[1], sigmas[2]};
    cell.angles_sigma = {sigmas[3], sigmas[4], sigmas[5]};
    // Without its three lengths, or with a cell that does not close, a block holds no
    // structure: read on with a cell of 1 A, every distance and every structure factor
    // would be wrong while the reading looked sound.
    if (lengths_found < 3 || cfl_detail::Cell_Failed(cell)) {
        Set_File_Input_Error(" Bad Cell Parameters...", first);
        return;
    }

    // Atoms
    int end_line = 0, n_atoms = 0;
    if (!atom_sites(loops_of(blk), end_line, n_atoms, atoms, formula_elements(item_of(blk, "_chemical_formula_sum"))))
        return;

    // Space group: symbol, then Hall symbol, then operators; a symbol that the
    // constructor cannot build gives way to the next source: the atoms completed with the
    // group a failed constructor leaves would get wrong multiplicities and occupancies while
    // the reading looked sound.
    std::string failed_symbol;
    bool built = false;
    int line = 0;
    const std::string hm = hm_symbol(blk, line);
    if (!hm.empty()) {
        // The constructor knows the setting suffix written without a blank: "F d -3 m:1".
        std::string symbol = hm;
        for (std::size_t p; (p = symbol.find(" :")) != std::string::npos;) symbol.erase(p, 1);
        Set_SpaceGroup(symbol, spg);
        built = !cfl_detail::Space_Group_Failed(spg);
        if (!built) failed_symbol = hm;
    }
    if (!built) {
        std::string hall;
        for (std::string_view tag : {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}) {
            const Cif_Item* it = item_of(blk, tag);
            if (it) line = it->line;
            hall = symbol_text(it);
            if (!hall.empty()) break;
        }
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
        operator_texts(blk, ops, ops_line);
        if (!ops.empty() && !Operators_In_Group(ops, spg)) {
            Space_Group_Type from_ops;
            Set_SpaceGroup(" ", from_ops, ops, static_cast<int>(ops.size()), "GEN");
            if (!cfl_detail::Space_Group_Failed(from_ops)) spg = std::move(from_ops);
        }
        Reset_Symmetry_Error();
    }
    if (!built) {
        std::vector<std::string> ops;
        operator_texts(blk, ops, line);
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
        // Completed with a group that failed, every atom would get a wrong multiplicity
        // and occupancy while the reading looked sound.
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
        // Images closer than a rounding of the written coordinates are one site: 1/3
        // written 0.3333 would otherwise count a special position as a general one.
        a.Mult = Merged_Site_Multiplicity(a.Coords, spg, cell);
        // An occupancy written 0 stays 0: a CIF occupancy is the fraction present, and a
        // vacant site read as a full one would put atoms where the model has none (an
        // unknown one, "?" or ".", was read as 1, a full site).
        a.Occ = a.Occ * static_cast<float>(a.Mult) / m;
        if (a.Thermal_Kind == "isotr") {
            a.Biso = a.U_Equiv * eight_pi2;
        } else if (a.Thermal_Kind == "aniso") {
            cfl_detail::Anisotropic_Terms_To_Betas(cell, a);
        } else {
            a.Biso = a.U_Equiv * eight_pi2;
            a.Thermal_Kind = "isotr";
        }
    }

    // A cell that cannot hold the group (a primitive cell labelled with a centred group, a
    // metric of lower symmetry) is reported; the structure is read as the file gives it.
    // Unreported, the wrong multiplicities and intensities of such a structure would pass
    // for a sound reading.
    const std::string misfit = Cell_Group_Misfit(cell, spg, atoms);
    if (!misfit.empty())
        Add_File_Input_Warning(" The cell of line " + std::to_string(cell_line) + " cannot hold the group " +
                               std::string(ftext::trim_right(spg.SPG_Symb)) + ": " + misfit);
}

}  // namespace odx
