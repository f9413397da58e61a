// A keyword file chosen at the start menu: identified whole, then run in the fixed order of
// the batch runner, whatever the order of its lines; the reset before it starts again from
// the start values and the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tavrex_run.h"
#include "text/string_utilities.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

run_result run_from_menu(const std::string& arguments, const std::string& file, const std::string& after = "0\n",
                         const std::string& settings = "") {
    write_file("tavrex.ini", "[OPTIONS]\nskip_start_menu = 0\n\n" + settings);
    write_file("menu.txt", "2\n" + file + "\n" + after);
    std::string command = std::string("'") + TAVREX_BINARY + "' " + arguments + " < menu.txt > screen.txt 2>&1";
    run_result r;
    r.status = std::system(command.c_str());
    for (auto& line : odx_test::file_lines("tavrex.log")) r.log.push_back(line.size() >= 2 ? line.substr(2) : line);
    return r;
}

const std::string structure =
    "CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nATOM C2 C 0.2 0 0\n";
const std::string data_collection = "#                   DATA COLLECTION                                          #";
const std::string absorption = "#                   ABSORPTION CORRECTION                                    #";

TEST(BatchRun, StepsRunInTheirFixedOrderAndTheReferencesLast) {
    // References and wavelengths come first in the file, distances last.
    write_file("run.cfl", "REF_SADABS\nX_WAVE\n" + structure + "DIST C1 C2\nREF_APEX\nACTA\n");
    auto r = run_from_menu("", "run.cfl");
    EXPECT_EQ(r.status, 0);
    int start = find_line(r.log, std::string(68, '%'));
    int volume = find_prefix(r.log, "                 . unit cell volume :");
    int distances = find_line(r.log, "    . DISTANCES CALCULATIONS");
    int distance = find_line(r.log, "              . d(C1     - C2    ) =    1.00000 A");
    int wavelengths = find_line(r.log, "  >> Main Xrays wavelength (A):");
    int device = find_line(r.log, data_collection);
    int sadabs = find_line(r.log, absorption);
    ASSERT_GE(start, 0);
    EXPECT_LT(start, volume);
    EXPECT_LT(volume, distances);
    EXPECT_LT(distances, distance);
    EXPECT_LT(distance, wavelengths);
    EXPECT_LT(wavelengths, device);
    // APEX before SADABS, the batch order, not the order of the lines.
    EXPECT_LT(device, sadabs);
    auto cif = odx_test::file_lines("tavrex.cif");
    int apex_row = find_line(cif, "_diffrn_measurement_device_type    'APEXII, Bruker-AXS'");
    int sadabs_row = find_prefix(cif, "_exptl_absorpt_correction_type");
    EXPECT_GE(apex_row, 0);
    EXPECT_GT(sadabs_row, apex_row);
}

TEST(BatchRun, ReferencesWithoutCifOutputWriteNothing) {
    write_file("run.cfl", structure + "REF_APEX\nREF_SADABS\n");
    auto r = run_from_menu("", "run.cfl");
    EXPECT_EQ(r.status, 0);
    EXPECT_LT(find_line(r.log, data_collection), 0);
    EXPECT_LT(find_line(r.log, absorption), 0);
    EXPECT_GE(find_prefix(r.log, "                 . unit cell volume :"), 0);
}

// The reset before the file brings back the start values and reads the settings file again:
// a viewer CIF that the settings ask for is written, the PYMOL word of the command line is gone.
TEST(BatchRun, ResetKeepsTheViewerCifOfTheSettingsNotOfTheCommandLine) {
    write_file("x.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins"));
    auto r = run_from_menu("PYMOL", "x.ins");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists("x_ins_pml.CIF"));
    // The instruction file is read again by the batch run: its group is listed after the rule.
    int start = find_line(r.log, std::string(68, '%'));
    ASSERT_GE(start, 0);
    EXPECT_GE(find_prefix(r.log, "     >> SPACE GROUP : P 1 21/c 1", start), 0);
    r = run_from_menu("", "x.ins", "0\n", "[COMMAND LINE ARGUMENTS]\ncreate_CIF_PYMOL = 1\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::exists("x_ins_pml.CIF"));
    EXPECT_GE(find_line(r.log, "   >> x_ins_pml.CIF CIF file for Pymol has been created."), 0);
}

TEST(BatchRun, WithoutPymolNoViewerFile) {
    write_file("x.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins"));
    auto r = run_from_menu("", "x.ins");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(std::filesystem::exists("x_ins_pml.CIF"));
}

// A structure file named on the command line with PYMOL: the viewer CIF is named after the
// name before its first dot and the kind read, name_cif_pml.CIF or name_ins_pml.CIF.
TEST(BatchRun, ViewerCifOfAFileNamedOnTheCommandLine) {
    write_file("x.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins"));
    write_file("lamn.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/LaMnO3.cif"));
    const std::pair<const char*, const char*> cases[] = {{"lamn.cif", "lamn_cif_pml.CIF"}, {"x.ins", "x_ins_pml.CIF"}};
    for (const auto& [input, viewer] : cases) {
        SCOPED_TRACE(input);
        for (const char* old : {"lamn_pml.cif", "lamn_cif_pml.CIF", "x_ins_pml.CIF"}) std::remove(old);
        const std::string command = std::string("'") + TAVREX_BINARY + "' " + input + " PYMOL < /dev/null > screen.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(std::filesystem::exists(viewer));
        EXPECT_GE(find_line(odx_test::file_lines("screen.txt"),
                            "     >> " + std::string(viewer) + " CIF file for Pymol has been created."),
                  0);
    }
}

// An input named in capitals and small letters is read from its spelling on disk, and the
// files made from it take its name in lower case: MyCell.INS gives mycell_ins.CFL.
TEST(BatchRun, FilesMadeFromAMixedCaseInputTakeItsNameInLowerCase) {
    write_file("MyCell.INS", odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins"));
    write_file("Dipy.Cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    write_file("tavrex.ini", "[COMMAND LINE ARGUMENTS]\ncreate_CFL = 1\n");
    const std::pair<const char*, const char*> cases[] = {{"MyCell.INS", "mycell_ins.CFL"}, {"Dipy.Cif", "dipy_cif.CFL"}};
    for (const auto& [input, made] : cases) {
        SCOPED_TRACE(input);
        const std::string command = std::string("'") + TAVREX_BINARY + "' " + input + " < /dev/null > screen.txt 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(std::filesystem::exists(made));
        const auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_line(screen, "    Input TAVREX file: " + odx::Lower_Case(input)), 0);
        // The file was read: its cell is in the file made from it.
        const auto cfl = odx_test::file_lines(made);
        EXPECT_TRUE(std::any_of(cfl.begin(), cfl.end(), [](const std::string& l) { return l.rfind("CELL", 0) == 0; }));
    }
    std::remove("tavrex.ini");
    // Chosen at the menu, the CIF is read again by the batch run from its spelling on disk.
    auto r = run_from_menu("", "Dipy.Cif");
    EXPECT_EQ(r.status, 0);
    int start = find_line(r.log, std::string(68, '%'));
    ASSERT_GE(start, 0);
    EXPECT_GE(find_line(r.log, "   >> Molecular weight:   220.31", start), 0);
}

// Tags of a CIF file, one per data item or loop column, leading blanks removed.
std::vector<std::string> cif_tags(const std::string& name) {
    std::vector<std::string> tags;
    for (auto line : odx_test::file_lines(name)) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.rfind('_', 0) == 0) tags.push_back(line.substr(0, line.find(' ')));
    }
    return tags;
}

TEST(BatchRun, CifChosenAtTheMenuIsReadAgainWithoutRewritingItsCifOutput) {
    write_file("archive.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    auto r = run_from_menu("", "archive.cif");
    EXPECT_EQ(r.status, 0);
    // The second reading gives the content and its weight after the rule of the batch run.
    int start = find_line(r.log, std::string(68, '%'));
    ASSERT_GE(start, 0);
    EXPECT_GE(find_line(r.log, "   >> Molecular weight:   220.31", start), 0);
    EXPECT_GE(find_prefix(r.log, "  . SPACE GROUP: P 21/c", start), 0);
    // tavrex.cif keeps its banner and holds every item once.
    auto cif = odx_test::file_lines("tavrex.cif");
    ASSERT_GT(cif.size(), 2u);
    EXPECT_EQ(cif[1], "#                   CIF file created by TAVREX            #");
    auto tags = cif_tags("tavrex.cif");
    for (const char* tag : {"_publ_contact_author_name", "_cell_length_a", "_cell_measurement_theta_min",
                            "_cell_measurement_reflns_used", "_chemical_formula_sum", "_chemical_formula_weight",
                            "_exptl_crystal_density_diffrn", "_exptl_crystal_size_max",
                            "_exptl_absorpt_coefficient_mu", "_space_group_symop_operation_xyz"})
        EXPECT_EQ(std::count(tags.begin(), tags.end(), tag), 1) << tag;
}

TEST(BatchRun, ACifChosenAgainGetsAWholeNewCifOutput) {
    write_file("archive.cif", odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif"));
    auto first = run_from_menu("", "archive.cif");
    ASSERT_EQ(first.status, 0);
    const auto once = odx_test::file_lines("tavrex.cif");
    auto r = run_from_menu("", "archive.cif", "2\narchive.cif\n0\n");
    EXPECT_EQ(r.status, 0);
    // The second tavrex.cif holds the group, cell and atoms again, as the first did.
    EXPECT_EQ(odx_test::file_lines("tavrex.cif"), once);
    auto tags = cif_tags("tavrex.cif");
    for (const char* tag : {"_space_group_symop_operation_xyz", "_cell_length_a", "_atom_site_label"})
        EXPECT_EQ(std::count(tags.begin(), tags.end(), tag), 1) << tag;
}

TEST(BatchRun, PauseWaitsForEnterAfterTheLastStep) {
    // The answer after the file is item 4 of the menu (the keys file), unless PAUSE takes it.
    struct {
        const char* keywords;
        bool keys_file;
    } cases[] = {{"CELL 5 6 7 90 90 90\n", true}, {"PAUSE\nCELL 5 6 7 90 90 90\n", false}};
    for (const auto& c : cases) {
        std::filesystem::remove("TAVREX_keys.txt");
        write_file("run.cfl", c.keywords);
        auto r = run_from_menu("", "run.cfl", "4\n\n0\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_GE(find_prefix(r.log, "                 . unit cell volume :"), 0);
        EXPECT_EQ(std::filesystem::exists("TAVREX_keys.txt"), c.keys_file) << c.keywords;
    }
}

// a and c exchanged, b reversed: P 21/c becomes P 21/a.
const std::string swap_a_c = "MAT 0 0 1 0 -1 0 1 0 0\n";

TEST(BatchRun, MatrixTransformsIndicesAndTheReflectionFileBeforeTheAtoms) {
    write_file("x.hkl", "   1   0   0  100.00    2.00\n   0   1   1   50.00    1.00\n   1   2   3   10.00    0.50\n");
    write_file("run.cfl", "CELL 5 6 7 90 100 90\nSPGR P 21/c\nATOM C1 C 0.1 0.2 0.3\n" + swap_a_c +
                              "FILE x.hkl\nHKL 1 0 0\n");
    auto r = run_from_menu("", "run.cfl");
    EXPECT_EQ(r.status, 0);
    int cell = find_line(r.log, "  New cell parameters:");
    int indices = find_line(r.log, "  h1 k1 l1 :   1.00  0.00  0.00            h2 k2 l2 :   0.00  0.00  1.00");
    int file = find_line(r.log, "  >> HKL file after matrix transformation: x_trans.HKL");
    int atoms = find_line(r.log, "  New atomic coordinates:");
    int group = find_line(r.log, "  > New Space group: P 1 21/a 1");
    ASSERT_GE(cell, 0);
    EXPECT_LT(cell, indices);
    EXPECT_LT(indices, file);
    EXPECT_LT(file, atoms);
    EXPECT_LT(atoms, group);
    EXPECT_GE(find_line(r.log, "  ATOM     C1     C   0.300000  -0.200000   0.100000", atoms), 0);
    // Each reflection with its indices in the new axes, intensities and code kept.
    EXPECT_EQ(odx_test::file_lines("x_trans.HKL"),
              (std::vector<std::string>{"   0   0   1  100.00    2.00   0", "   1  -1   0   50.00    1.00   0",
                                        "   3  -2   1   10.00    0.50   0"}));
    // The reflection steps read the file afterwards.
    EXPECT_GT(find_prefix(r.log, "  >> HKL file name: x.hkl"), group);
}

TEST(BatchRun, MatrixOfAnInstructionFileWritesTheNewFileThenTheGroupOnce) {
    std::string ins = odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins");
    write_file("x.ins", ins + swap_a_c);
    auto r = run_from_menu("", "x.ins");
    EXPECT_EQ(r.status, 0);
    // The file's species, Z and free variables come with it.
    EXPECT_EQ(odx_test::file_lines("TAVREX_new.ins"),
              (std::vector<std::string>{
                  "TITL  after transformation with matrix:   0.0000  0.0000  1.0000    0.0000 -1.0000  0.0000    1.0000  "
                  "0.0000  0.0000",
                  "CELL  0.71073   7.0000   6.0000   5.0000  90.0000 100.0000  90.0000",
                  "ZERR     4.00   0.0010   0.0010   0.0010   0.0000   0.0100   0.0000", "LATT    1",
                  "SYMM -x+1/2,+y+1/2,-z", "SFAC   C   O ", "UNIT    8.0   8.0", "FVAR   1.0000  0.5000",
                  "C1                  1   0.30000  -0.20000   0.10000  11.00000   0.02000",
                  "O1                  2   0.15000  -0.25000   0.40000  11.00000   0.03000", "HKLF  4", "END"}));
    // The new file first, then the operators of the old axes carried over once: the
    // matrix is its own inverse, so carrying the new group again would give P 21/c back.
    int written = find_line(r.log, "  TAVREX_new.INS file has been created");
    int carried = find_line(r.log, "  > New symmetry operators list:");
    ASSERT_GE(written, 0);
    EXPECT_LT(written, carried);
    EXPECT_EQ(find_line(r.log, "       2  -x+1/2,y+1/2,-z", carried), carried + 2);
    EXPECT_GE(find_line(r.log, "  > New Space group: P 1 21/a 1", carried), 0);
    EXPECT_LT(find_line(r.log, "  > New Space group: P 1 21/c 1"), 0);
    EXPECT_GE(find_line(r.log, "   >> Molecular weight:    56.02"), 0);
    EXPECT_GE(find_line(r.log, "    >> Density (g/cm3)                      =     1.799"), 0);
}

TEST(BatchRun, MatrixThatChangesTheLatticeWritesNoInstructionFileAndKeepsTheGroup) {
    std::string ins = odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins");
    write_file("x.ins", ins + "MAT 2 0 0 0 1 0 0 0 1\n");
    auto r = run_from_menu("", "x.ins");
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(find_line(r.log, "  New atomic coordinates:"), 0);
    EXPECT_FALSE(std::filesystem::exists("TAVREX_new.ins"));
    EXPECT_LT(find_prefix(r.log, "  > New Space group:"), 0);
}

// A singular matrix projects every reflection onto a plane: the reflection file is not
// rewritten, and the list is read as given.
TEST(BatchRun, SingularMatrixWritesNoTransformedReflectionFile) {
    write_file("x.hkl", "   1   0   0  100.00    2.00\n   0   1   1   50.00    1.00\n   1   2   3   10.00    0.50\n");
    write_file("run.cfl", "CELL 5 6 7 90 100 90\nATOM C1 C 0.1 0.2 0.3\nMAT 1 0 0 0 1 0 0 0 0\nFILE x.hkl\n");
    auto r = run_from_menu("", "run.cfl");
    EXPECT_EQ(r.status, 0);
    int singular = find_line(r.log, "  !!! matrix determinant equal to zero !!!");
    ASSERT_GE(singular, 0);
    EXPECT_FALSE(std::filesystem::exists("x_trans.HKL"));
    EXPECT_LT(find_prefix(r.log, "  >> HKL file after matrix transformation:"), 0);
    EXPECT_GT(find_prefix(r.log, "  >> HKL file name: x.hkl"), singular);
}

}  // namespace

namespace {

// A keyword file named on the command line runs line by line only as a .cfl file; a file of
// another kind is read for its structure and keywords, and none of its keywords is run.
// READ_INS in a keyword file chosen at the menu is the instruction file of the run: it is
// read first after the rule, before the listings the file asks for.
TEST(BatchRun, InstructionFileOfReadInsIsReadFirst) {
    write_file("x.ins", odx_test::file_text(std::string(TEST_DATA_DIR) + "/report/p21c.ins"));
    write_file("job.cfl", "LST_ATOMS\nREAD_INS x.ins\n");
    auto r = run_from_menu("", "job.cfl");
    EXPECT_EQ(r.status, 0);
    int start = find_line(r.log, std::string(68, '%'));
    ASSERT_GE(start, 0);
    int cell = find_prefix(r.log, "  . CELL:     5.0000    6.0000    7.0000   90.0000  100.0000", start);
    EXPECT_EQ(cell, start + 4);
    EXPECT_GT(find_prefix(r.log, "     >> SPACE GROUP : P 1 21/c 1", start), cell);
}

TEST(BatchRun, CommandLineFileOfAnotherKindIsOnlyIdentified) {
    const char* keywords = "CELL 5 5 5 90 90 90\nWRITE_CELL\n";
    const struct {
        const char* name;
        bool run;
    } cases[] = {{"job.cfl", true}, {"job.key", false}};
    for (const auto& c : cases) {
        write_file(c.name, keywords);
        const std::string command = std::string("'") + TAVREX_BINARY + "' " + c.name + " < /dev/null > screen.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << c.name;
        auto screen = odx_test::file_lines("screen.txt");
        EXPECT_GE(find_prefix(screen, "    Input TAVREX file: "), 0) << c.name;
        EXPECT_EQ(find_prefix(screen, "      >> Input command: WRITE_CELL") >= 0, c.run) << c.name;
        EXPECT_EQ(find_prefix(screen, "            Crystallographic unit cell") >= 0, c.run) << c.name;
    }
}

}  // namespace

namespace {

// Structure factors of SF_HKL: the calculation reports missing atoms or a missing group itself;
// atoms in a known group without a cell are not computed in a zero cell.
TEST(BatchRun, StructureFactorsReportWhatTheyLack) {
    const std::string sfac_heading = "    . Structure factor calculation (X-rays)";
    const struct {
        const char* lines;
        const char* expected;  // nullptr: no message of the calculation at all
        bool computed;
    } cases[] = {
        {"CELL 5 6 7 90 90 90\nSPGR P 1\nATOM C1 C 0 0 0\nSF_HKL 1 0 0\n", nullptr, true},
        {"CELL 5 6 7 90 90 90\nATOM C1 C 0 0 0\nSF_HKL 1 0 0\n", "  !! No defined space group !!", false},
        {"SPGR P 1\nSF_HKL 1 0 0\n", "  !! No input atoms !!", false},
        {"SF_HKL 1 0 0\n", "  !! No input atoms !!", false},
        {"SPGR P 1\nATOM C1 C 0 0 0\nSF_HKL 1 0 0\n", nullptr, false},
    };
    for (const auto& c : cases) {
        write_file("sf.cfl", c.lines);
        auto r = run_from_menu("", "sf.cfl");
        EXPECT_EQ(r.status, 0) << c.lines;
        const int start = find_line(r.log, std::string(68, '%'));
        ASSERT_GE(start, 0) << c.lines;
        EXPECT_EQ(find_line(r.log, sfac_heading, start) >= 0, c.computed) << c.lines;
        for (const char* message : {"  !! No defined space group !!", "  !! No input atoms !!"}) {
            const bool wanted = c.expected != nullptr && std::string(c.expected) == message;
            EXPECT_EQ(find_line(r.log, message, start) >= 0, wanted) << c.lines << message;
        }
        EXPECT_LT(find_line(r.log, " => Bad cell parameters!", start), 0) << c.lines;
    }
}

TEST(BatchRun, OnlyTheArchiveNameTurnsTheCifOutputOn) {
    // The name read at the prompt is taken in lower case; the name of READ_CIF as typed. A
    // name in a folder is an archive only with a drive in it.
    const std::string cif = odx_test::file_text(std::string(TEST_DATA_DIR) + "/cif_dipyridyl.cif");
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("c:");
    for (const char* f : {"archive.cif", "ARCHIVE.CIF", "data/archive.cif", "c:/archive.cif"}) write_file(f, cif);
    const struct {
        bool at_prompt;
        const char* name;
        bool archive;
    } cases[] = {
        {true, "archive.cif", true},       {true, "ARCHIVE.CIF", true},      {true, "data/archive.cif", false},
        {true, "c:/archive.cif", true},    {false, "archive.cif", true},     {false, "ARCHIVE.CIF", false},
        {false, "data/archive.cif", false}, {false, "c:/archive.cif", true},
    };
    for (const auto& c : cases) {
        std::remove("tavrex.cif");
        std::remove("archive_tavrex.cif");
        auto r = c.at_prompt ? run_from_menu("", c.name) : run_keywords(std::string("READ_CIF ") + c.name + "\n");
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_GE(find_prefix(r.log, "  . SPACE GROUP: P 21/c"), 0) << c.at_prompt << " " << c.name;
        EXPECT_EQ(std::filesystem::exists("archive_tavrex.cif"), c.archive) << c.at_prompt << " " << c.name;
        EXPECT_EQ(std::filesystem::exists("tavrex.cif"), c.archive) << c.at_prompt << " " << c.name;
    }
}

}  // namespace
