/*
 * Answers questions about a CIF that is already open by loading its lines into memory and
 * searching them there. The two loop functions share one method: find the first line with the
 * item, go up to its "loop_" and count downwards from there. get_hydrogen_treatment chains them,
 * storing the loop's size, its line and two columns in CIF_item before it walks the atom rows.
 * Since each question reads the file again, the order of calls does not depend on where the
 * channel stands.
 */
#include "tavrex/cif_output/tavrex_cif_lookup.h"

#include "runtime/channels.h"
#include "text/string_utilities.h"
#include "tavrex/core/tavrex_cif_state.h"
#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"

namespace tavrex {

namespace {

// Longer lines are cut here, so an item or token beyond column 256 is not seen by any search
// below.
constexpr std::size_t record_length = 256;

void trace3(std::string_view routine, std::string_view item) {
    if (debug.debug_level_3) write_debug_trace(3, std::string(routine) + " (" + trim_right(item) + ")");
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Index of the "loop_" line above line `from` (0-based), -1 at the start of the file.
int loop_line_above(const std::vector<std::string>& lines, int from) {
    // Starts above the given line, so that line is not tested itself. Leading blanks are ignored,
    // the letter case is not.
    for (int i = from - 1; i >= 0; --i)
        if (starts_with(adjust_left(lines[i]), "loop_")) return i;
    return -1;
}

}  // namespace

std::vector<std::string> read_all_lines(int unit) {
    std::vector<std::string> lines;
    // A channel that cannot be rewound gives no lines, which the callers report in the same way as
    // a missing item.
    if (!rt::rewind(unit).ok()) return lines;
    std::string line;
    while (rt::read_record(unit, line).ok()) {
        if (line.size() > record_length) line.resize(record_length);
        lines.push_back(line);
    }
    return lines;
}

// Tabs separate like blanks: they are white space in a CIF, and a tab-separated row read as
// one token would put the type symbol and the calc flag in the wrong columns.
std::vector<std::string> free_format_tokens(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
        if (i >= n) break;  // line[i] at the end of the line would read past it
        char c = line[i];
        std::string token;
        // A quote groups only at the start of a token, so the atom label O1' stays whole. Without
        // a closing quote the token runs to the end of the line. Separators in a row count as one
        // and give no empty token.
        if (c == '\'' || c == '"') {
            std::size_t close = line.find(c, i + 1);
            if (close == std::string_view::npos) close = n;
            token = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < n && line[end] != ' ' && line[end] != ',' && line[end] != '\t') ++end;
            token = std::string(line.substr(i, end - i));
            i = end;
        }
        tokens.push_back(token);
    }
    return tokens;
}

void GET_CHAMP_VALUE(int unit, std::string_view item_in, std::string& value, bool& found) {
    trace3("GET_CHAMP_VALUE", item_in);
    found = false;
    std::string item = odx::Lower_Case(trim_right(item_in));
    const std::size_t n = item.size();
    auto lines = read_all_lines(unit);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = adjust_left(lines[i]);
        if (trim_right(line).empty()) continue;
        // Both sides are in lower case, so letter case does not matter. The first line that begins
        // with the item decides, even if its value turns out to be unknown.
        if (odx::Lower_Case(line.substr(0, n)) != item) continue;
        std::string v;
        if (trim_right(line).size() == n) {
            // a value due on the line after the last would read past lines
            if (i + 1 >= lines.size()) return;
            v = lines[i + 1];
        } else {
            v = line.substr(n);
        }
        // Written before found is decided, so a "?" reaches the caller together with found =
        // false.
        value = trim_right(adjust_left(v));
        found = !value.empty() && value[0] != '?';
        return;
    }
}

void GET_CIF_CHAMP_NUMOR(int unit, std::string_view item_in, int& column) {
    trace3("GET_CIF_CHAMP_NUMOR", item_in);
    column = 0;
    std::string item = trim_right(item_in);
    if (item.empty()) return;
    auto lines = read_all_lines(unit);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].find(item) == std::string::npos) continue;
        int loop = loop_line_above(lines, i);
        if (loop < 0) return;  // an item outside any loop has no column
        // Counts from the line after "loop_" down to the item: with _atom_site_label first and
        // _atom_site_type_symbol next, the latter gets column 2.
        for (int j = loop + 1; j < static_cast<int>(lines.size()); ++j) {
            ++column;
            if (adjust_left(lines[j]).find(item) != std::string::npos) return;
        }
        return;
    }
}

void GET_CIF_CHAMP_NB(int unit, std::string_view item_in, int& count, int& loop_line) {
    trace3("GET_CIF_CHAMP_NB", item_in);
    count = 0;
    loop_line = 0;
    std::string item = trim_right(item_in);
    if (item.empty()) return;
    auto lines = read_all_lines(unit);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (adjust_left(lines[i]).find(item) == std::string::npos) continue;
        int loop = loop_line_above(lines, i);
        if (loop < 0) return;
        // Turned into a 1-based line number, so that 0 can mean "no loop".
        loop_line = loop + 1;
        for (int j = loop + 1; j < static_cast<int>(lines.size()); ++j) {
            if (!starts_with(adjust_left(lines[j]), "_atom_site_")) break;
            ++count;
        }
        return;
    }
}

void write_CIF_extraction_note(std::string_view item, std::string_view file, std::string_view value) {
    write_screen_and_log("  > " + std::string(item) + "extracted from " + trim_right(file) + " [" +
                         trim_right(value) + "]");
}

void get_hydrogen_treatment(int unit, std::string& treatment) {
    if (debug.debug_level_2) write_debug_trace(2, "get_hydrogen_treatment");
    auto& r = CIF_item;
    GET_CIF_CHAMP_NB(unit, "_atom_site_label", r.atom_site_item_count, r.atom_site_loop_line);
    if (r.atom_site_item_count == 0) return;
    GET_CIF_CHAMP_NUMOR(unit, "_atom_site_type_symbol", r.atom_site_type_symbol_column);
    GET_CIF_CHAMP_NUMOR(unit, "_atom_site_calc_flag", r.atom_site_calc_flag_column);
    auto lines = read_all_lines(unit);
    // The starting answer, which also holds for a file without hydrogen rows. One "H" row whose
    // flag does not start with "c" is enough for "mixed" and ends the search.
    treatment = "constr";
    const int count = r.atom_site_item_count;
    for (std::size_t i = static_cast<std::size_t>(r.atom_site_loop_line + count); i < lines.size(); ++i) {
        std::string line = trim_right(adjust_left(lines[i]));
        if (line.empty()) return;
        if (line[0] == '#') continue;
        auto tokens = free_format_tokens(line);
        if (static_cast<int>(tokens.size()) < count) return;  // a continued row or the loop's end
        // Slots past the row's tokens are blank (a column counted in another loop).
        auto slot = [&](int c) -> std::string {
            // Column 0 means the loop lacks the item; the whole row is then returned in place of
            // one token.
            if (c <= 0) return line;
            return c <= static_cast<int>(tokens.size()) ? tokens[c - 1] : std::string();
        };
        if (trim_right(adjust_left(slot(r.atom_site_type_symbol_column))) != "H") continue;
        std::string flag = slot(r.atom_site_calc_flag_column);
        if (flag.empty() || flag[0] != 'c') {
            treatment = "mixed";
            return;
        }
    }
}

}  // namespace tavrex
