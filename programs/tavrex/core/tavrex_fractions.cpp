#include "tavrex/core/tavrex_fractions.h"

#include <string_view>

#include "tavrex/core/tavrex_keywords.h"
#include "tavrex/core/tavrex_messages.h"
#include "tavrex/core/tavrex_state.h"
#include "tavrex/core/tavrex_structure_state.h"
#include "tavrex/core/tavrex_utilities.h"

namespace tavrex {

namespace {

std::vector<fraction_entry> table_of(const std::vector<std::pair<int, int>>& fractions) {
    std::vector<fraction_entry> t;
    for (auto [p, q] : fractions) {
        const std::string text = std::to_string(p) + "/" + std::to_string(q);
        const float v = static_cast<float>(p) / static_cast<float>(q);
        t.push_back({text, "-" + text, v});
    }
    return t;
}

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

const std::vector<fraction_entry>& atom_fraction_table() {
    static const std::vector<fraction_entry> table =
        table_of({{1, 2}, {1, 3}, {2, 3}, {1, 4}, {3, 4}, {1, 6}, {5, 6}, {1, 8}, {3, 8}, {5, 8}, {7, 8}});
    return table;
}

void set_fraction_tables() {
    qvec_fraction_table = table_of({{1, 2}, {1, 3}, {2, 3}, {4, 3}, {5, 3}, {1, 4}, {3, 4}, {5, 4}, {1, 5},
                                    {2, 5}, {3, 5}, {4, 5}, {6, 5}, {1, 6}, {5, 6}, {7, 6}, {1, 7}, {2, 7},
                                    {3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}, {1, 8}, {3, 8}, {5, 8}, {7, 8},
                                    {9, 8}, {1, 9}, {2, 9}, {4, 9}, {5, 9}, {7, 9}, {8, 9}, {10, 9}});
}

bool read_fraction_word(std::string& text, const std::vector<fraction_entry>& table, bool drop_plus, float& value) {
    value = 0.0f;
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return false;
    }
    const auto blank = text.find(' ', first);
    std::string word = text.substr(first, blank == std::string::npos ? std::string::npos : blank - first);
    text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    if (word.size() > 32) word.resize(32);
    if (drop_plus && !word.empty() && word[0] == '+') word.erase(0, 1);
    // A fraction of the table is known by its whole text: matched on its first three
    // characters, 1/23 would be read as 1/2 (0.5), a wrong coordinate.
    const std::string_view w = trimmed(word);
    for (const auto& e : table) {
        if (w == e.positive) {
            value = e.value;
            return true;
        }
        if (w == e.negative) {
            value = -e.value;
            return true;
        }
    }
    // Any other fraction is divided out: read as a plain real stopping at the slash, 1/10
    // would give the element 1 in place of 0.1, a wrong matrix.
    return read_real_or_fraction(w, value);
}

bool read_matrix_with_fractions(std::string& text, Real33& m) {
    set_fraction_tables();
    Real33 r{};
    for (int i = 0; i < 9; ++i)
        if (!read_fraction_word(text, qvec_fraction_table, true, r[i / 3][i % 3])) return false;
    m = r;
    return true;
}

bool read_nine_matrix_elements(const std::string& argument_text, Real33& m) {
    std::string text = argument_text;
    if (text.find('/') != std::string::npos) return read_matrix_with_fractions(text, m);
    Real33 r{};
    for (int i = 0; i < 9; ++i) {
        const auto first = text.find_first_not_of(' ');
        if (first == std::string::npos) return false;
        const auto blank = text.find(' ', first);
        const std::string word = text.substr(first, blank == std::string::npos ? std::string::npos : blank - first);
        text = blank == std::string::npos ? std::string() : text.substr(blank);
        if (!read_whole_real(word, r[i / 3][i % 3])) return false;
    }
    m = r;
    return true;
}

// The coordinates of the last atom of the list, then its B alone, or B and the occupancy.
bool GET_ATOM_COORD(std::string& text) {
    if (debug.debug_level_2) write_debug_trace(2, "GET_ATOM_COORD");
    const int n = static_cast<int>(atom_list_state.atoms.size());
    if (n == 0) return false;  // no atom counted yet: atom_coord(0) would throw, a crash
    const char* axis[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k)
        if (!read_fraction_word(text, atom_fraction_table(), false, atom_coord(n)[k])) {
            write_screen_and_log(std::string("... Wrong ") + axis[k] + " atomic coordinate ...");
            return false;
        }
    // B alone, or B and the occupancy, counted on the first 32 characters of the rest;
    // no word (or more) leaves both as they were.
    const std::string rest_text = adjust_left(text);
    const int count = get_number_of_fields(std::string_view(rest_text).substr(0, 32));
    const std::vector<std::string> rest = words_of(rest_text);
    if (count == 1 || count == 2) {
        float b = 0.0f;
        if (!read_real_or_fraction(rest[0], b)) {
            write_screen_and_log("... Wrong atomic Biso ...");
            return true;
        }
        atom_Biso(n) = b;
        atom_occ(n) = 1.0f;
        if (count == 2 && !read_real_or_fraction(rest[1], atom_occ(n)))
            write_screen_and_log("... Wrong atomic site occupancy ...");
    }
    return true;
}

}  // namespace tavrex
