/*
 * Answers the MAG keyword by listing magnetic properties of 3d and 4f ions from two tables of
 * ready-made text. Identification stores the requested ion in mag_ion and the later run reads it
 * from there, so the two calls must come in that order. The run fills the tables on first use,
 * then prints the rows whose ion name begins with the request. Both keyword functions return false
 * for a foreign keyword, which lets the dispatcher try its next handler.
 */
#include "tavrex/tavrex_atomic_data.h"

#include <algorithm>

#include "text/string_utilities.h"
#include "tavrex/tavrex_messages.h"
#include "tavrex/tavrex_state.h"

namespace tavrex {

namespace {

// A text field of fixed width, blank-padded or cut.
std::string field(const std::string& text, std::size_t width) {
    // Cutting comes before padding, so the result has exactly the given width: "2F5/2" at width 6
    // gains one blank, while a table entry wider than its column loses its end without notice.
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

bool is_mag_keyword(const std::string& k) { return k == "MAG" || k == "MAGNETISM" || k == "MAGNETIC"; }

// Compares only as many characters as the query has, ignoring case: "fe" finds both Fe3+ and Fe2+,
// "Fe3+" just one. An empty query matches every ion.
bool ion_matches(const std::string& ion, const std::string& query) {
    std::size_t n = query.size();
    return odx::Upper_Case(field(ion, 4).substr(0, n)) == odx::Upper_Case(query);
}

}  // namespace

// Values are kept as text because they include fractions and blanks; an empty string prints as an
// empty column, as for g of Mn3+.
void init_mag_3d_ions() {
    mag_3d_ion_table = {{
        {"Ti3+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"},
        {"V4+", "3d1", "2D3/2", "4/5", "1.55", "1/2", "1.73", "1.8"},
        {"V3+", "3d2", "3F2", "2/3", "1.63", "2/2", "2.83", "2.8"},
        {"Cr3+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"},
        {"V2+", "3d3", "4F3/2", "2/5", "0.77", "3/2", "3.87", "3.8"},
        {"Mn3+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"},
        {"Cr2+", "3d4", "5D0", "", "0", "4/2", "4.90", "4.9"},
        {"Fe3+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "4.9"},
        {"Mn2+", "3d5", "6S5/2", "2", "5.92", "5/2", "5.92", "4.9"},
        {"Fe2+", "3d6", "5D4", "3/2", "6.70", "4/2", "4.90", "5.4"},
        {"Co2+", "3d7", "4F9/2", "4/3", "6.63", "3/2", "3.87", "4.8"},
        {"Ni2+", "3d8", "3F4", "5/4", "5.59", "2/2", "2.83", "3.2"},
        {"Cu2+", "3d9", "2D5/2", "6/5", "3.55", "1/2", "1.73", "1.9"},
    }};
}

// The columns depend on one another, so change them together: for Ce3+, 0.857 x sqrt(5/2 x 7/2)
// gives p = 2.535 and 0.857 x 5/2 gives gJ = 2.14. The leading blanks in p and gJ line up the
// decimal points with values such as 10.64.
void init_mag_4f_ions() {
    mag_4f_ion_table = {{
        {"Ce3+", "4f1", "2F5/2", "3", "1/2", "5/2", "0.857", " 2.535", " 2.14"},
        {"Pr3+", "4f2", "3H4", "5", "1", "4", "0.8", " 3.577", " 3.2"},
        {"Nd3+", "4f3", "4I9/2", "6", "3/2", "9/2", "0.727", " 3.617", " 3.27"},
        {"Pm3+", "4f4", "5I4", "6", "2", "4", "0.6", " 2.68", " 2.4"},
        {"Sm3+", "4f5", "6H5/2", "5", "5/2", "5/2", "0.286", " 0.845", " 0.71"},
        {"Eu3+", "4f6", "7F0", "3", "3", "0", "", " 0", ""},
        {"Gd3+", "4f7", "8S7/2", "0", "7/2", "7/2", "2", " 7.937", " 7"},
        {"Tb3+", "4f8", "7F6", "3", "3", "6", "1.5", " 9.72", " 9"},
        {"Dy3+", "4f9", "6H15/2", "5", "5/2", "15/2", "1.33", "10.64", "10"},
        {"Ho3+", "4f10", "5I8", "6", "3", "8", "1.25", "10.607", "10"},
        {"Er3+", "4f11", "4I15/2", "6", "3/2", "15/2", "1.20", " 9.58", " 9"},
        {"Tm3+", "4f12", "3H6", "5", "1", "6", "1.166", " 7.56", " 7"},
        {"Yb3+", "4f13", "2F7/2", "3", "1/2", "7/2", "1.143", " 4.536", " 4"},
    }};
}

void write_mag_ion_features() {
    if (!mag_ion_tables_ready) {
        init_mag_3d_ions();
        init_mag_4f_ions();
        mag_ion_tables_ready = true;
    }
    // Trailing blanks would take part in the comparison, and "Fe  " would then match nothing.
    const std::string query = trim_right(mag_ion);
    int count = 0;
    for (const auto& r : mag_3d_ion_table) {
        if (!ion_matches(r.ion, query)) continue;
        // The heading waits for the first match, so an unknown ion prints no empty table.
        if (++count == 1) {
            write_screen_and_log("");
            write_screen_and_log("   ion    ec    level   g       p_calc_g     S     p_calc_S   p_exp ");
            write_screen_and_log("");
        }
        write_screen_and_log("   " + field(r.ion, 4) + "   " + field(r.ec, 3) + "   " + field(r.level, 5) + "   " +
                             field(r.g, 5) + "    " + "   " + field(r.p_calc_g, 4) + "   " + field(r.S, 3) + "    " +
                             "     " + field(r.p_calc_S, 4) + "     " + field(r.p_exp, 3));
    }
    for (const auto& r : mag_4f_ion_table) {
        if (!ion_matches(r.ion, query)) continue;
        if (++count == 1) {
            write_screen_and_log("");
            write_screen_and_log("   ion    ec     level    L    S    J      g        p       gJ ");
            write_screen_and_log("");
        }
        write_screen_and_log("   " + field(r.ion, 4) + "   " + field(r.ec, 4) + "   " + field(r.level, 6) + "   " +
                             field(r.L, 1) + "   " + field(r.S, 3) + "   " + field(r.J, 4) + "   " + field(r.g, 5) +
                             "   " + field(r.p, 6) + "   " + field(r.gJ, 5));
    }
    // The count runs over both tables, so this hint appears only when neither holds the ion.
    if (count == 0) {
        write_screen_and_log("");
        write_screen_and_log(" Please check the input magnetic atom (ex: Mn3+ and not Mn+3)");
        write_screen_and_log("");
    }
}

bool identify_atomic_data_tool(const std::string& keyword, int argument_count) {
    if (is_mag_keyword(keyword)) {
        // Clearing first keeps the ion of an earlier MAG from being reused; without an argument
        // the empty text selects all ions. The cut to four characters fits the width compared in
        // ion_matches.
        mag_ion.clear();
        if (argument_count > 0) mag_ion = keyword_input.argument[0].substr(0, 4);
        return true;
    }
    return false;
}

bool run_atomic_data_tool(const std::string& keyword) {
    if (is_mag_keyword(keyword)) {
        write_mag_ion_features();
        return true;
    }
    return false;
}

}  // namespace tavrex
