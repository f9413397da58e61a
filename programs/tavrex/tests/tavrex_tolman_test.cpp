// Cone angles of metal-ligand groups in oblique cells against an independent calculation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

const std::string oracle = std::string(TEST_DATA_DIR) + "/oracle/";

double value_after(const std::vector<std::string>& log, const std::string& prefix) {
    int i = find_prefix(log, prefix);
    return i < 0 ? -1e9 : std::atof(log[i].substr(prefix.size()).c_str());
}

TEST(TolmanCone, ObliqueCellsAgreeWithCctbxOrthogonalisation) {
    auto rows = odx_test::table_rows(oracle + "tolman.txt", '|');
    ASSERT_EQ(rows.size(), 2u);
    const char* labels[5] = {"M1", "P1", "C1", "C2", "C3"};
    const char* species[5] = {"NI", "P", "C", "C", "C"};
    for (const auto& row : rows) {
        std::string keywords = "CELL " + row[0] + "\n";
        for (int i = 0; i < 5; ++i)
            keywords += std::string("ATOM ") + labels[i] + " " + species[i] + " " + row[1 + i] + "\n";
        keywords += "TOLMAN M1 P1 C1 C2 C3 " + row[6] + "\n";
        auto r = run_keywords(keywords);
        EXPECT_NEAR(value_after(r.log, "           >>> Cone angle = "), std::stod(row[7]), 0.006) << row[0];
        EXPECT_NEAR(value_after(r.log, "           >>> Tolman cone angle = "), std::stod(row[8]), 0.006) << row[0];
    }
}

}  // namespace
