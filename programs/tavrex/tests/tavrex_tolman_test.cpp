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

// Reads the number that follows a prefix in the log. A missing line gives -1e9, far from a real
// angle, so the caller's comparison fails without indexing the log at a negative position.
double value_after(const std::vector<std::string>& log, const std::string& prefix) {
    int i = find_prefix(log, prefix);
    return i < 0 ? -1e9 : std::atof(log[i].substr(prefix.size()).c_str());
}

TEST(TolmanCone, ObliqueCellsAgreeWithCctbxOrthogonalisation) {
    auto rows = odx_test::table_rows(oracle + "tolman.txt", '|');
    // The count is asserted because an empty table would otherwise let the loop pass without
    // comparing anything.
    ASSERT_EQ(rows.size(), 2u);
    const char* labels[5] = {"M1", "P1", "C1", "C2", "C3"};
    const char* species[5] = {"NI", "P", "C", "C", "C"};
    // Columns of a row: the cell, five atom positions in the order of the labels, the remaining
    // TOLMAN arguments, then the expected cone angle and the expected Tolman cone angle.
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

// NO_DETAILS, NO_DET or NO_OUT on the line of a keyword file only shortens the listing:
// the word is no radius, and radii on either side of it are read.
TEST(TolmanCone, NoDetailsWordIsNoArgument) {
    const std::string structure = "CELL 10 10 10 90 90 90\nATOM M1 NI 0 0 0\nATOM P1 P 0.2 0 0\nATOM C1 C 0.3 0.1 0\n"
                                  "ATOM C2 C 0.3 -0.05 0.087\nATOM C3 C 0.3 -0.05 -0.087\n";
    const std::string tolman = "           >>> Tolman cone angle = ";
    // Runs one keyword line on the common structure and returns its angle. On the way it requires
    // a normal exit, no reading error, and the metal atom line present exactly when a full listing
    // is expected.
    auto angle = [&](const std::string& line, bool listed) {
        auto r = run_keywords(structure + line + "\n");
        EXPECT_EQ(r.status, 0) << line;
        EXPECT_LT(find_prefix(r.log, "   >> Error reading file at line:"), 0) << line;
        EXPECT_EQ(find_prefix(r.log, "           Metal atom    : M1") >= 0, listed) << line;
        return value_after(r.log, tolman);
    };
    const double plain = angle("TOLMAN M1 P1 C1 C2 C3", true);
    const double wide = angle("TOLMAN M1 P1 C1 C2 C3 2.0 2.0 2.0", true);
    ASSERT_GT(plain, 0.0);
    // The gap of more than 1 between the two reference angles is what lets the tolerance of 0.005
    // below tell whether the radii were read.
    ASSERT_GT(wide, plain + 1.0);  // larger radii, a wider cone
    struct Case {
        const char* line;
        bool radii;
    } cases[] = {
        {"TOLMAN M1 P1 C1 C2 C3 NO_DETAILS", false},
        {"TOLMAN_ANGLE M1 P1 C1 C2 C3 NO_OUT 2.0 2.0 2.0", true},
        {"CONE M1 P1 C1 C2 C3 2.0 2.0 2.0 NO_DET", true},
    };
    // The listing is expected to be shortened in these cases, yet the angle line must still be
    // printed, since the returned value comes from it.
    for (const auto& c : cases) EXPECT_NEAR(angle(c.line, false), c.radii ? wide : plain, 0.005) << c.line;
}

}  // namespace
