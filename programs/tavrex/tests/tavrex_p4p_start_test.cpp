// A program started on a .P4P file: the reflections of its .HKL file go into import.cif
// as a CIF loop, the log of the run is not kept; missing files end the run with their message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

namespace {

using tavrex_test::find_line;
using tavrex_test::write_file;

std::string fixture(const std::string& name) { return std::string(TEST_DATA_DIR) + "/" + name; }

int run_tavrex(const std::string& arguments) {
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < /dev/null > screen.txt 2>&1";
    return std::system(command.c_str());
}

const char* const plain_reflections = "   1   2   3  100.00   10.00   1\n"
                                      "   2   0   0  123.45    5.00   2\n"
                                      "   0   0   0    0.00    0.00   0\n";

TEST(P4PStart, ReflectionsOfTheHklFileGoToImportCif) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
    write_file("sample.HKL", plain_reflections);
    write_file("import.cif", "stale lines of an earlier import\n");
    ASSERT_EQ(run_tavrex("sample.p4p"), 0);
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(find_line(screen, "         P4P file name : sample.p4p"), 0);
    EXPECT_GE(find_line(screen, "    . HKL file: sample.HKL"), 0);
    // The formula of the .P4P file is decoded: C4 H9 N1 O6 weighs 167.12.
    EXPECT_GE(find_line(screen, "     >> Molecular weight:   167.12"), 0);
    int done = find_line(screen, "      >>> import.cif file has been created.");
    ASSERT_GE(done, 0);
    EXPECT_EQ(screen[done - 1], "   ");
    EXPECT_FALSE(std::filesystem::exists("tavrex.log"));
    const std::vector<std::string> expected = {
        "",
        "#----------------------------------------------------------------------------#",
        "#                            HKL DATA from SADABS                            #",
        "#----------------------------------------------------------------------------#",
        " ",
        "loop_",
        "_refln_index_h",
        "_refln_index_k",
        "_refln_index_l",
        "_refln_F_squared_meas",
        "_refln_F_squared_sigma",
        "_refln_scale_group_code",
        "   1    2    3   100.00    10.00    1",
        "   2    0    0   123.45     5.00    2",
        "   0    0    0     0.00     0.00    0",
        "",
        "#----------------------------------------------------------------------------#",
        "#                              END OF CIF FILE                               #",
        "#----------------------------------------------------------------------------#",
        " "};
    EXPECT_EQ(odx_test::file_lines("import.cif"), expected);
}

TEST(P4PStart, HklWordNamesTheReflectionFile) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "run.p4p");
    write_file("twin_4.hkl",
               "   1   2   3  100.00   10.00   1 0.10000 0.20000 0.30000 0.40000 0.50000 0.60000\n");
    ASSERT_EQ(run_tavrex("P4P= run.p4p HKL= twin_4.hkl"), 0);
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(find_line(screen, "         P4P file name : run.p4p"), 0);
    EXPECT_GE(find_line(screen, "         HKL file name : twin_4.hkl"), 0);
    EXPECT_GE(find_line(screen, "    . HKL file: twin_4.hkl"), 0);
    auto cif = odx_test::file_lines("import.cif");
    // Direction cosines mark the SAINT file and add their six loop items.
    EXPECT_GE(find_line(cif, "#                            HKL DATA from SAINT                             #"), 0);
    int cos = find_line(cif, "_refln_nonius_diffracted_cos_cstar");
    ASSERT_GE(cos, 0);
    EXPECT_EQ(cif[cos + 1], "   1    2    3   100.00    10.00    1");
    EXPECT_EQ(cif[cos + 2], " 0.10000  0.20000  0.30000  0.40000  0.50000  0.60000");
}

TEST(P4PStart, MissingReflectionFileStopsTheRun) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "MY.P4P");
    ASSERT_EQ(run_tavrex("MY.P4P"), 0);
    auto screen = odx_test::file_lines("screen.txt");
    int stop = find_line(screen, "    !! MY_0M.HKL does not exist. Program is stopped !!");
    ASSERT_GE(stop, 0);
    EXPECT_EQ(find_line(screen, "      >>> import.cif file has been created."), -1);
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
}

TEST(P4PStart, NoP4PFileInTheFolderStopsWithoutImport) {
    ASSERT_EQ(run_tavrex("P4P"), 0);
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(find_line(screen, "    !! No .P4P file in the current folder !!"), 0);
    EXPECT_EQ(find_line(screen, "      >>> import.cif file has been created."), -1);
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
}

}  // namespace
