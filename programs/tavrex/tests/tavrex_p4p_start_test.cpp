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
    auto cif = odx_test::file_lines("import.cif");
    // The framed experiment details open the file; the sections of the collection follow
    // in their fixed order, the reflection loop closes it.
    ASSERT_GT(cif.size(), 3u);
    EXPECT_EQ(cif[0], "");
    EXPECT_EQ(cif[2].substr(0, 40), "#                  CIF file created by T");
    EXPECT_GE(find_line(cif, "data_collect"), 0);
    std::vector<std::string> boxes;
    for (std::size_t i = 1; i + 1 < cif.size(); ++i)
        if (cif[i - 1] == std::string("#") + std::string(76, '-') + "#" && cif[i + 1] == cif[i - 1])
            boxes.push_back(cif[i].substr(1, 76).substr(cif[i].find_first_not_of("# ") - 1));
    for (auto& b : boxes) b = b.substr(0, b.find_last_not_of(' ') + 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"CIF file created by TAVREX (March 2017)", "ORIENTATION MATRIX",
                                                "CHEMICAL INFORMATION", "UNIT CELL INFORMATION", "CRYSTAL INFORMATION",
                                                "ABSORPTION CORRECTION", "HKL DATA from SADABS", "END OF CIF FILE"}));
    // What the .P4P file gives: the matrix by columns, the formula, the crystal and its system.
    for (const char* line : {"_diffrn_orient_matrix_UB_11   0.1000000", "_diffrn_orient_matrix_UB_21   0.4000000",
                             "_chemical_formula_sum                  'C4 H9 N1 O6'",
                             "_chemical_formula_weight                  167.12",
                             "_symmetry_cell_setting                  'monoclinic'",
                             "_cell_length_a                          5.1234(5)",
                             "_cell_measurement_wavelength               0.71073",
                             "_exptl_crystal_description             block",
                             "_exptl_crystal_size_max                 0.300",
                             "_exptl_crystal_size_min                 0.100", "  1 0 0 0.05"})
        EXPECT_GE(find_line(cif, line), 0) << line;
    const std::vector<std::string> tail = {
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
    ASSERT_GT(cif.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(cif.end() - tail.size(), cif.end()), tail);
    // The earlier file is replaced, not added to.
    EXPECT_EQ(find_line(cif, "stale lines of an earlier import"), -1);
}

// The diffractometer of the settings file chooses the data-collection section.
TEST(P4PStart, DeviceOfTheSettingsChoosesTheCollectionSection) {
    struct device_case {
        const char* settings;
        bool collection_section;
    };
    const device_case cases[] = {{"", false},
                                 {"[DEVICE]\ndiffractometer = X2S\n", true},
                                 {"[DEVICE]\ndiffractometer = APEXII\n", true},
                                 {"[DEVICE]\ndiffractometer = D8V_MO\n", true},
                                 {"[DEVICE]\ndiffractometer = KCCD\n", false}};
    for (const auto& c : cases) {
        std::filesystem::remove("tavrex.ini");
        if (*c.settings) write_file("tavrex.ini", c.settings);
        std::filesystem::remove("sample.p4p");
        std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
        write_file("sample.HKL", plain_reflections);
        ASSERT_EQ(run_tavrex("sample.p4p"), 0);
        auto cif = odx_test::file_lines("import.cif");
        int collection = find_line(cif, "#                              DATA COLLECTION                               #");
        EXPECT_EQ(collection >= 0, c.collection_section) << c.settings;
        // The section comes after the transmissions and before the reflections.
        if (collection >= 0) {
            EXPECT_LT(tavrex_test::find_prefix(cif, "_exptl_absorpt_correction_T_max"), collection);
            EXPECT_GE(find_line(cif, "loop_", collection), 0);
        }
    }
}

// The keyword P4P writes P4P.cif: its own header, no experiment details, and says so.
TEST(P4PStart, KeywordWritesP4PCif) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
    auto r = tavrex_test::run_keywords("P4P sample.p4p\n");
    ASSERT_EQ(r.status, 0);
    int done = find_line(r.log, " > P4P.cif file has been created.");
    ASSERT_GT(done, 0);
    EXPECT_EQ(r.log[done - 1], " ");
    EXPECT_EQ(r.log[done + 1], " ");
    auto cif = odx_test::file_lines("P4P.cif");
    EXPECT_GE(find_line(cif, "data_P4P"), 0);
    EXPECT_EQ(find_line(cif, "#                             ORIENTATION MATRIX                             #"), -1);
    EXPECT_EQ(tavrex_test::find_prefix(cif, "_chemical_formula_sum"), -1);
    EXPECT_GE(find_line(cif, "_symmetry_cell_setting                  'monoclinic'"), 0);
    // No device: the file ends with the maximum transmission.
    ASSERT_FALSE(cif.empty());
    EXPECT_EQ(cif.back().substr(0, 31), "_exptl_absorpt_correction_T_max");
}

// Typed names arrive upper-cased: the file is found as typed, else in lower case.
TEST(P4PStart, UpperCasedNameFindsTheLowerCaseFile) {
    for (const char* line : {"P4P SAMPLE.P4P\n", "P4P SAMPLE\n"}) {
        std::filesystem::remove("P4P.cif");
        std::filesystem::remove("sample.p4p");
        std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
        auto r = tavrex_test::run_keywords(line);
        ASSERT_EQ(r.status, 0) << line;
        EXPECT_GE(find_line(r.log, " > P4P.cif file has been created."), 0) << line;
        EXPECT_LT(find_line(r.log, " !! Problem reading .P4P file !!"), 0) << line;
    }
}

// The cell volume of the file's CELL record and its deviation from CELLSD reach P4P.cif,
// and import.cif of the P4P start as well.
TEST(P4PStart, CellVolumeOfTheFileReachesTheCif) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
    const std::string volume = "_cell_volume                           230.050(30)";
    auto r = tavrex_test::run_keywords("P4P sample.p4p\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_GE(find_line(odx_test::file_lines("P4P.cif"), volume), 0);
    write_file("sample.HKL", plain_reflections);
    ASSERT_EQ(run_tavrex("sample.p4p"), 0);
    EXPECT_GE(find_line(odx_test::file_lines("import.cif"), volume), 0);
}

TEST(P4PStart, ImportCifThatCannotBeWrittenIsNotReportedAsCreated) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
    write_file("sample.HKL", plain_reflections);
    std::filesystem::create_directories("import.cif/taken");  // a folder stands where the file goes
    // The run ends on the system's reason, before any section is written.
    EXPECT_EQ(run_tavrex("sample.p4p"), 1 << 8);
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(tavrex_test::find_prefix(screen, "Cannot open 'import.cif'"), 0);
    EXPECT_LT(tavrex_test::find_prefix(screen, "   ! Unable to create"), 0);
    EXPECT_LT(find_line(screen, "      >>> import.cif file has been created."), 0);
    EXPECT_LT(tavrex_test::find_prefix(screen, "     >>> Error opening the import.cif file"), 0);
}

// The keyword P4P on a P4P.cif that cannot be created: the run ends on the system's reason,
// nothing says the file was created and the next keyword is not run.
TEST(P4PStart, P4PCifThatCannotBeCreatedEndsTheRun) {
    std::filesystem::copy_file(fixture("readers/sample.p4p"), "sample.p4p");
    std::filesystem::create_directories("P4P.cif/taken");
    write_file("run.cfl", "P4P sample.p4p\nCELL 5 6 7 90 90 90\n");
    EXPECT_EQ(run_tavrex("run.cfl"), 1 << 8);
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(tavrex_test::find_prefix(screen, "Cannot open 'P4P.cif'"), 0);
    EXPECT_LT(find_line(screen, "   > P4P.cif file has been created."), 0);
    EXPECT_LT(tavrex_test::find_prefix(screen, "      >> Input command: CELL"), 0);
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
    ASSERT_EQ(run_tavrex("MY.P4P"), 1 << 8);  // status 1
    auto screen = odx_test::file_lines("screen.txt");
    int stop = find_line(screen, "    !! MY_0M.HKL does not exist. Program is stopped !!");
    ASSERT_GE(stop, 0);
    EXPECT_EQ(find_line(screen, "      >>> import.cif file has been created."), -1);
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
}

// A .P4P file that is there but cannot be read (a CELL record without its numbers) ends the
// run as a missing one does: no import.cif of a failed read, and status 1.
TEST(P4PStart, P4PFileNotReadStopsWithoutImport) {
    std::string p4p = odx_test::file_text(fixture("readers/sample.p4p"));
    p4p.replace(p4p.find("CELL     5.1234"), 15, "CELL     abc   ");
    write_file("bad.p4p", p4p);
    write_file("bad.HKL", plain_reflections);
    for (const char* name : {"bad.p4p", "absent.p4p"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run_tavrex(name), 1 << 8);  // status 1
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, "   !! Problem reading .P4P file !!"), 0);
        EXPECT_EQ(find_line(screen, "      >>> import.cif file has been created."), -1);
        EXPECT_FALSE(std::filesystem::exists("import.cif"));
    }
}

TEST(P4PStart, NoP4PFileInTheFolderStopsWithoutImport) {
    ASSERT_EQ(run_tavrex("P4P"), 1 << 8);  // status 1
    auto screen = odx_test::file_lines("screen.txt");
    EXPECT_GE(find_line(screen, "    !! No .P4P file in the current folder !!"), 0);
    EXPECT_EQ(find_line(screen, "      >>> import.cif file has been created."), -1);
    EXPECT_FALSE(std::filesystem::exists("import.cif"));
}

}  // namespace
