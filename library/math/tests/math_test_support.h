#pragma once
// Helpers shared by the tests of the general-mathematics module.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "math/math_state.h"

namespace odx_test {

// Rows of numbers from a table in tests/data; '#' lines are comments.
inline std::vector<std::vector<double>> read_table(const std::string& name) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream is(line);
        std::vector<double> row;
        double v;
        while (is >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// The module message without its blank padding.
inline std::string math_message() {
    std::string s = odx::Math_Error_Message;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace odx_test
