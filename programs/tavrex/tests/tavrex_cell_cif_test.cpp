// The current cell in the CIF output of the built calculator: the unit-cell block with the
// parameters, with their standard deviations when these are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

std::vector<std::string> from_line(const std::vector<std::string>& lines, const std::string& first, int count) {
    int i = find_line(lines, first);
    if (i < 0) return {};
    return std::vector<std::string>(lines.begin() + i, lines.begin() + std::min<int>(i + count, lines.size()));
}

TEST(CellInCif, ParametersWithoutStandardDeviations) {
    run_keywords("ACTA\nCELL 10 11 12 90 95 90\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_GE(find_line(cif, "#                           UNIT CELL INFORMATION                            #"), 0);
    EXPECT_EQ(from_line(cif, "_cell_length_a                        10.00000", 7),
              (std::vector<std::string>{"_cell_length_a                        10.00000",
                                        "_cell_length_b                        11.00000",
                                        "_cell_length_c                        12.00000",
                                        "_cell_angle_alpha                     90.00000",
                                        "_cell_angle_beta                      95.00000",
                                        "_cell_angle_gamma                     90.00000",
                                        "_cell_volume                            1314.97705"}));
}

TEST(CellInCif, ParametersWithStandardDeviations) {
    // V = abc sin(beta); its sigma from the four non-zero sigmas: 0.428 A3.
    run_keywords("CELL 10 11 12 90 95 90\nCELL_ESD 0.001 0.002 0.003 0 0.01 0\nACTA\nWRITE_CELL\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(from_line(cif, "_cell_length_a                         10.0000(10)", 7),
              (std::vector<std::string>{"_cell_length_a                         10.0000(10)",
                                        "_cell_length_b                         11.0000(20)",
                                        "_cell_length_c                         12.0000(30)",
                                        "_cell_angle_alpha                      90.0000",
                                        "_cell_angle_beta                       95.0000(100)",
                                        "_cell_angle_gamma                      90.0000",
                                        "_cell_volume                          1314.977(428)"}));
}

TEST(CellInCif, OneCellBlockWhenTheSpaceGroupFollows) {
    run_keywords("ACTA\nCELL 10 11 12 90 95 90\nSPGR P 21/c\nWRITE_CELL\n");
    auto cif = odx_test::file_lines("tavrex.cif");
    EXPECT_EQ(count_prefix(cif, "_cell_length_a "), 1);
    EXPECT_EQ(count_prefix(cif, "_space_group_name_H-M_alt"), 1);
}

TEST(CellInCif, NoCifOutputWithoutActa) {
    run_keywords("CELL 10 11 12 90 95 90\nWRITE_CELL\n");
    EXPECT_TRUE(odx_test::file_lines("tavrex.cif").empty());
}

}  // namespace
