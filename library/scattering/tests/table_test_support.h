#pragma once
// Readers' rules and evaluation formulas used by the table tests.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "scattering/magnetic_form_table.h"
#include "scattering/xray_form_table.h"
#include "text/fixed_text.h"
#include "text/string_utilities.h"

namespace scattering_test {

// A reader's 4-character key: lower case, left-justified, cut to four characters.
inline std::string xray_key(std::string_view species) {
    return odx::ftext::fit(odx::ftext::skip_blanks(odx::Lower_Case(species)), 4);
}

// Row number (1-based) of a species in the X-ray table, 0 when absent.
inline int xray_row(std::string_view species) {
    const std::string key = xray_key(species);
    for (std::size_t i = 0; i < odx::Xray_Form_Table.size(); ++i)
        if (odx::Xray_Form_Table[i].Symbol == key) return static_cast<int>(i) + 1;
    return 0;
}

inline double xray_f(const odx::Xray_Form_Type& r, double s) {
    double f = r.c;
    for (std::size_t k = 0; k < 4; ++k) f += r.a[k] * std::exp(-static_cast<double>(r.b[k]) * s * s);
    return f;
}

// Row number (1-based) of a symbol in the <j0> table: four characters, byte for byte.
inline int magnetic_row(std::string_view symbol) {
    const std::string key = odx::ftext::fit(symbol, 4);
    for (std::size_t i = 0; i < odx::Magnetic_j0_Table.size(); ++i)
        if (odx::Magnetic_j0_Table[i].Symbol == key) return static_cast<int>(i) + 1;
    return 0;
}

inline double radial(const odx::Magnetic_Form_Type& r, double s, int l) {
    const double s2 = s * s;
    const auto& q = r.Coeff;
    const double v = q[0] * std::exp(-q[1] * s2) + q[2] * std::exp(-q[3] * s2) +
                     q[4] * std::exp(-q[5] * s2) + q[6];
    return l == 0 ? v : s2 * v;
}

// The table's symbols are the blank-separated keys, row by row, and there are as many.
template <class Table>
void expect_symbols_are_keys(const Table& table, const char* keys) {
    std::istringstream in(keys);
    std::string key;
    std::size_t i = 0;
    while (in >> key) {
        ASSERT_LT(i, table.size());
        EXPECT_EQ(table[i].Symbol, key) << "row " << i + 1;
        ++i;
    }
    EXPECT_EQ(i, table.size());
}

inline std::vector<std::string> data_lines(const std::string& name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

}  // namespace scattering_test
