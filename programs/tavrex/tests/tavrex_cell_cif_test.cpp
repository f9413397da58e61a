// The current cell in the CIF output of the built calculator: the unit-cell block with the
// parameters, with their standard deviations when these are known.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// The value gemmi reads for a tag of the sole data block of tavrex.cif; gemmi refuses a block
// that names a tag twice.
std::string value_read_by_gemmi(const std::string& tag) {
    std::remove("gemmi.txt");
    const std::string command = "/usr/bin/python3 -c \"import gemmi, sys; "
                                "print(gemmi.cif.read('tavrex.cif').sole_block().find_value(sys.argv[1]))\" '" +
                                tag + "' > gemmi.txt 2>&1";
    if (std::system(command.c_str()) != 0) return "refused: " + odx_test::file_text("gemmi.txt");
    auto out = odx_test::file_lines("gemmi.txt");
    return out.empty() ? std::string() : out[0];
}

// A second cell of the run replaces the first in the file, with or without standard deviations
// (those given stay for the new cell: sigma(V)/V = 0.000579 for 5 6 7 with 0.001 0.002 0.003).
TEST(CellInCif, ANewCellReplacesTheLastOne) {
    struct Case {
        const char* first;
        const char* a;
        const char* volume;
    } cases[] = {{"CELL 10 11 12 90 95 90\n", "5.00000", "210.00000"},
                 {"CELL 10 11 12 90 95 90\nCELL_ESD 0.001 0.002 0.003 0 0.01 0\n", "5.0000(10)", "210.000(122)"}};
    const bool gemmi = std::system("/usr/bin/python3 -c 'import gemmi' > /dev/null 2>&1") == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        run_keywords(std::string("ACTA\n") + c.first + "WRITE_CELL\nCELL 5 6 7 90 90 90\nWRITE_CELL\n");
        auto cif = odx_test::file_lines("tavrex.cif");
        EXPECT_EQ(count_prefix(cif, "_cell_length_a "), 1);
        EXPECT_EQ(count_prefix(cif, "_cell_volume "), 1);
        if (!gemmi) continue;
        EXPECT_EQ(value_read_by_gemmi("_cell_length_a"), c.a);
        EXPECT_EQ(value_read_by_gemmi("_cell_volume"), c.volume);
    }
}

TEST(CellInCif, NoCifOutputWithoutActa) {
    run_keywords("CELL 10 11 12 90 95 90\nWRITE_CELL\n");
    EXPECT_TRUE(odx_test::file_lines("tavrex.cif").empty());
}

}  // namespace

namespace {

// The CIF sections that follow a space group: each data name once in the block, the cell,
// the group and the atom sites, whether or not the run lists on the screen.
TEST(SpaceGroupInCif, SectionsOfTheFileWithAndWithoutScreenListing) {
    const std::string keywords = "ACTA\nCELL 4.594 4.594 2.959 90 90 90\nATOM Ti1 Ti 0 0 0 0.4\n"
                                 "ATOM O1 O 0.3053 0.3053 0 0.5\nSPGR P 42/m n m\n";
    for (const char* option : {"", " NO_OUT"}) {
        SCOPED_TRACE(option);
        std::remove("tavrex.cif");
        write_file("run.cfl", keywords);
        ASSERT_EQ(std::system(("'" + std::string(TAVREX_BINARY) + "' run.cfl" + option + " < /dev/null > screen.txt 2>&1")
                                  .c_str()),
                  0);
        auto cif = odx_test::file_lines("tavrex.cif");
        for (const char* name : {"_cell_length_a ", "_cell_volume ", "_space_group_IT_number ", "_space_group_name_H-M_alt",
                                 "_cell_measurement_theta_min ", "_atom_site_label"})
            EXPECT_EQ(count_prefix(cif, name) + count_prefix(cif, std::string("   ") + name), 1) << name;
        int loop = find_prefix(cif, "   _atom_site_label");
        ASSERT_GE(loop, 0);
        int ti = -1, o = -1;
        for (int i = loop; i < static_cast<int>(cif.size()); ++i) {
            if (cif[i].rfind("TI1 ", 0) == 0) ti = i;
            if (cif[i].rfind("O1 ", 0) == 0) o = i;
        }
        EXPECT_GT(ti, loop);
        EXPECT_GT(o, ti);
    }
}

}  // namespace
