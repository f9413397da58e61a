/*
 * Turns lines of the distance and angle listing into CIF geometry rows. Each line is split into
 * its parenthesized texts, which give the atom labels and, for distances, the lattice translation;
 * the value is found after a colon. The symmetry operator is looked up by its text in the current
 * space group, and the finished row goes to CIF_output_unit. The loop headings are not written
 * here, so they must precede the rows.
 */
#include "tavrex/tavrex_connectivity_cif.h"

#include <algorithm>
#include <vector>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"
#include "tavrex/tavrex_cif_state.h"
#include "tavrex/tavrex_keywords.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_state.h"
#include "tavrex/tavrex_structure_state.h"

namespace tavrex {

namespace {

// Labels in columns of four; a longer label is kept whole, as the atom-site loop keeps it,
// so that every row names an atom of that loop.
std::string label4(const std::string& text) {
    std::string t = trim_right(adjust_left(text));
    if (t.size() < 4) t.resize(4, ' ');
    return t;
}

// The texts inside the parenthesis pairs of a line, in order, with the position after each ")".
struct bracketed {
    std::string text;
    std::size_t end = 0;
};
// A "(" without a closing ")" ends the scan, and the pairs found before it are kept.
std::vector<bracketed> bracketed_texts(const std::string& line) {
    std::vector<bracketed> v;
    std::size_t p = 0;
    while ((p = line.find('(', p)) != std::string::npos) {
        std::size_t q = line.find(')', p + 1);
        if (q == std::string::npos) break;
        v.push_back({line.substr(p + 1, q - p - 1), q + 1});
        p = q + 1;
    }
    return v;
}

// "0,-1,1" -> three integers.
bool translation(const std::string& text, int& tx, int& ty, int& tz) {
    // Requiring two commas keeps a label or a deviation such as "(4)" from being taken for a
    // translation.
    if (std::count(text.begin(), text.end(), ',') != 2) return false;
    std::string t = text;
    std::replace(t.begin(), t.end(), ',', ' ');
    return rt::read_list_from(t, tx, ty, tz).ok();
}

void write_row(const std::string& row) { rt::write_record(CIF_output_unit, trim_right(row)); }

}  // namespace

// Only outer blanks are ignored, so "x, y, z" does not match "x,y,z". The loop stops at the
// shorter of the multiplicity and the operator list, which avoids reading past the list.
int find_symmetry_operator_number(const std::string& operator_text) {
    const auto& g = space_group_state.space_group;
    const std::string wanted = trim_right(adjust_left(operator_text));
    for (int k = 0; k < g.Multip && k < static_cast<int>(g.SymopSymb.size()); ++k)
        if (trim_right(adjust_left(g.SymopSymb[k])) == wanted) return k + 1;
    return 0;
}

// The symmetry code is the operator number and the translation shifted by 5: k = 3 with (0,-1,1)
// gives 3_546. Each shifted part has one digit, so translations from -5 to 4 fit. The identity
// without translation gets "." instead.
std::string CIF_bond_row(const std::string& label_1, const std::string& label_2, float d, int k, int tx, int ty,
                         int tz) {
    if (tx != 0 || ty != 0 || tz != 0 || k != 1)
        return rt::format("(A,2X,A,2X,F10.5,A,I3,A,3I1,A)", label4(label_1), label4(label_2), d, " ", k, "_", 5 + tx,
                          5 + ty, 5 + tz, " ?");
    return rt::format("(A,2X,A,2X,F10.5,A)", label4(label_1), label4(label_2), d, "  .  ?");
}

void write_CIF_distance_line(const std::string& line) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_distance_line");
    const auto parts = bracketed_texts(line);
    // Two labels and a translation are the least a usable line holds.
    if (parts.size() < 3) return;
    // The distance follows the first ":" after the second label, up to a blank or "(".
    std::size_t colon = line.find(':', parts[1].end);
    if (colon == std::string::npos) return;
    std::string value = adjust_left(line.substr(colon + 1));
    // Stopping at "(" drops a standard deviation: "1.523(4)" is read as 1.523.
    value = value.substr(0, value.find_first_of(" (")) ;
    float d = 0.0f;
    if (!rt::read_list_from(value, d).ok()) return;
    // The translation is the last pair holding three integers; the operator follows it.
    int tx = 0, ty = 0, tz = 0;
    std::size_t end = std::string::npos;
    // Searching backwards skips such a deviation, which is itself a pair: in "( C1 )-( C2 ):
    // 1.523(4) (0,-1,1) ..." the pair at index 3 is taken. Index 2 is the lower limit, so labels
    // are never tested.
    for (std::size_t i = parts.size(); i-- > 2;)
        if (translation(parts[i].text, tx, ty, tz)) {
            end = parts[i].end;
            break;
        }
    if (end == std::string::npos) return;
    const std::string op = trim_right(adjust_left(line.substr(end)));
    const std::string l1 = label4(parts[0].text), l2 = label4(parts[1].text);
    // Both conditions matter: x,y,z with a translation is a different atom position and needs a
    // symmetry code.
    if (op.rfind("x,y,z", 0) == 0 && tx == 0 && ty == 0 && tz == 0) {
        write_row(rt::format("(A,2X,A,2X,F10.5,5X,A)", l1, l2, d, "  . ?"));
        return;
    }
    write_row(rt::format("(A,2X,A,2X,F10.5,A,I3,A,3I1,A)", l1, l2, d, " ", find_symmetry_operator_number(op), "_",
                         5 + tx, 5 + ty, 5 + tz, " ?"));
}

void write_CIF_angle_line(const std::string& line) {
    if (debug.debug_level_2) write_debug_trace(2, "write_CIF_angle_line");
    const auto parts = bracketed_texts(line);
    if (parts.size() < 3) return;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    // The angle stays text, so a deviation in parentheses survives. Padding and then cutting gives
    // exactly 12 characters, which keeps the columns after it aligned.
    std::string angle = line.substr(colon + 1, 16);
    angle = trim_right(adjust_left(angle));
    angle.resize(std::max<std::size_t>(12, angle.size()), ' ');
    angle = angle.substr(0, 12);
    write_row(rt::format("(A,2X,A,2X,A,2X,A,2X,A)", label4(parts[0].text), label4(parts[1].text),
                         label4(parts[2].text), angle, ".       .       ?"));
}

}  // namespace tavrex
