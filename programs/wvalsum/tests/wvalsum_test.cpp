// End-to-end tests of wvalsum: the built front end in a folder of its own, with the built
// Valsum and a VESTA stub, driven by a script of events on the headless backend (and on
// FLTK under Xvfb); the input files it writes, Valsum's reading of them and the journal.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "wvalsum_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;

std::string contents(const fs::path& p) { return odx_test::file_text(p.string()); }
const fs::path Data = VALSUM_DATA;

class WvalsumTest : public odx_test::Window_Session_Test {
protected:
    WvalsumTest() : Window_Session_Test(WVALSUM_PATH) {}

    void SetUp() override {
        Window_Session_Test::SetUp();
        // The stubs started without waiting have written their lines when a session ends.
        await_started_programs_ = true;
        home_ = root_ / "home";
        fs::create_directories(home_ / ".qvt");
        const fs::path vesta = root_ / "bin" / "VESTA";
        fs::create_directories(vesta.parent_path());
        std::ofstream(vesta) << "#!/bin/sh\necho \"VESTA|$*\" >> '" << (root_ / "stubs.log").string() << "'\n";
        fs::permissions(vesta, fs::perms::owner_all);
        std::ofstream(home_ / ".qvt" / "korvbar.set") << "! Executable VESTA program\n  VESTA = " << vesta.string() << "\n";
    }

    int session(const std::string& script, const std::string& backend = "headless") {
        return run_with_environment(
            script, "-u KORVANE HOME='" + home_.string() + "' PATH='" + std::string(VALSUM_DIR) + ":/usr/bin:/bin' ", "",
            backend);
    }
    bool has(const std::string& line) const { return std::find(journal_.begin(), journal_.end(), line) != journal_.end(); }

    fs::path home_;
};

TEST_F(WvalsumTest, AnOpenedInputIsWrittenBackRunByValsumAndItsListingShown) {
    fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
    // Run twice: each run writes the input file from the form (the user's comments, layout
    // and VDIST line go) without a box in the way, and Valsum reads it.
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40002\nclose 1\ncommand 40002\nclose 1\n"
                      "command 40004\n"),
              0)
        << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_EQ(contents(dir_ / "lamno3.cfl"),
              "Title LaMnO3 orthorhombic perovskite\n"
              "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma\n"
              "Cell  5.7327  7.67381  5.53544  90.0  90.0  90.0\n"
              "!     Space Group\n"
              "Spgr  P n m a\n"
              "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n"
              "Atom La1    La3+     0.04820   0.25000  -0.00784    0.171  0.5\n"
              "Atom Mn2    Mn3+     0.00000   0.00000   0.50000    0.182  0.5\n"
              "Atom O3     O2-      0.48775   0.25000   0.07436    0.264  0.5\n"
              "Atom O4     O2-      0.30530   0.03865   0.72484    0.297  1.0\n"
              "!   Valsum instructions \n"
              "DISTANCE \n"
              "BVPARM LA+3  O-2  2.172  0.37\n"
              "BVPARM MN+3  O-2  1.760  0.37\n"
              "DMAX  3.200 0.000\n"
              "TOL   100.000\n");
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text_arg(runs[0], "command"), "valsum lamno3");
    EXPECT_EQ(int_arg(runs[0], "mode"), 3);
    EXPECT_EQ(int_arg(runs[0], "status"), 0);
    EXPECT_NE(contents(dir_ / "lamno3.bvs").find("LaMnO3"), std::string::npos);
    ASSERT_EQ(calls("WindowOpenChild").size(), 2u);
    EXPECT_EQ(text_arg(calls("WindowOpenChild")[0], "title"), "Valsum Text Editor");
    EXPECT_EQ(text_arg(calls("WEditFile").at(0), "filename"), "lamno3.bvs");
    // The running notice came and went; the form was read again after the run.
    EXPECT_TRUE(has("WDialogLoad dialog=105"));
    EXPECT_EQ(calls("WDialogPutInteger").size() >= 6, true);
    EXPECT_EQ(last_texts().at(1014), " 3.200 0.000");
    EXPECT_EQ(last_texts().at(1016), " 100.000");
}

// The parameter rows are counted by the lines beginning BVPA: a BVPAR line (no BVPARM
// keyword) takes a row that stays blank, so that Save asks for it.
TEST_F(WvalsumTest, ABvparLineIsCountedAndLeavesItsParameterRowBlank) {
    std::ofstream(dir_ / "p.cfl") << "Title p\nCell 4 4 4 90 90 90\nSpgr P m -3 m\nAtom Ti1 Ti4+ 0.5 0.5 0.5 0.3 1.0\n"
                                     "Atom O1 O2- 0.5 0.5 0.0 0.5 3.0\nBVPAR TI+4 O-2 1.815 0.37\nBVPARM TI+4 O-2 1.800 0.37\n";
    ASSERT_EQ(session("command 40006\nfile @/p.cfl\ncommand 40008\ncommand 40004\n"), 0) << screen_;
    EXPECT_TRUE(has("WDialogPutInteger field=1025 value=2")) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Maybe some cells of the BVS parameters grids are not defined"}));
}

// The operator list of dialog 107 for P n m a: one "Symm" line an operator, in order, and
// off Windows the blank of the line break after the last line only; the running notice of
// a Run in red.
TEST_F(WvalsumTest, TheOperatorListHoldsOneSymmLineAnOperatorAndTheRunningNoticeIsRed) {
    fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40002\nclose 1\ncommand 40004\n"), 0) << screen_;
    std::string list;
    for (const std::string& l : calls("WDialogPutString"))
        if (int_arg(l, "field") == 1046) list = text_arg(l, "text");
    const std::string expected =
        "Symm  x,y,z\rSymm  -x+1/2,-y,z+1/2\rSymm  x+1/2,-y+1/2,-z+1/2\rSymm  -x,y+1/2,-z\rSymm  -x,-y,-z\r"
        "Symm  x+1/2,y,-z+1/2\rSymm  -x+1/2,y+1/2,z+1/2\rSymm  x,-y+1/2,z\r ";
    EXPECT_EQ(list, expected);
    // The notice's red is in the resource text.
    const gui::Resource_Set set = gui::parse_resources(gui::resources::wvalsum(), "wvalsum.res");
    int red = -1;
    for (const auto& d : set.dialogs)
        if (d.id == 105)
            for (const auto& f : d.fields)
                if (f.id == 1001) red = f.foreground;
    EXPECT_EQ(red, 0xFF0000);
}

TEST_F(WvalsumTest, ANewMapJobIsSavedWithItsInstructionsAndReadBackIntoTheForm) {
    const std::string script =
        "command 40005\n"
        "field 1002 mgo\n"
        "field 1004 MgO rock salt\n"
        "field 1006 F m -3 m\n"
        "field 1012 4.2112 4.2112 4.2112 90 90 90\n"
        "field 1009 1\n"
        "field 1020 2\n"
        "field 1013 1 1 Mg Mg+2 0 0 0 0.3 1\n"
        "field 1013 2 1 O O-2 0.5 0.5 0.5 0.4 1\n"
        "field 1031 1\n"
        "field 1029 40 40 40 Li+1 8.0 0.2\n"
        "field 1039 1\n"
        "field 1035 1\n"
        "field 1033 1 1 conn Mg O 0.0 2.4\n"
        "command 40008\n"
        "command 40005\n"
        "command 40006\n"
        "file @/mgo.cfl\n"
        "command 40004\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(contents(dir_ / "mgo.cfl"),
              "Title MgO rock salt\n"
              "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma\n"
              "Cell  4.2112 4.2112 4.2112 90 90 90\n"
              "!     Space Group\n"
              "Spgr  F m -3 m\n"
              "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]\n"
              "Atom Mg Mg+2 0 0 0 0.3 1\n"
              "Atom O O-2 0.5 0.5 0.5 0.4 1\n"
              "!   Valsum instructions \n"
              "SOFTBVS\n"
              "!   Nx, Ny, Nz, Species, Dmax, Delta(v.u.): Nominal+/-Delta values are output in the map and used for "
              "fractional volume estimation\n"
              "MAP 40 40 40 Li+1 8.0 0.2\n"
              "OUTMAP GDEN\n"
              "KVS_CMD conn Mg O 0.0 2.4\n");
    // Opened again: the map choice, the gdensmap format, soft BVS and the command.
    EXPECT_EQ(last_texts().at(1029), "40 40 40 Li+1 8.0 0.2");
    EXPECT_EQ(last_texts().at(1012), "4.2112 4.2112 4.2112 90 90 90");
    const auto radios = calls("WDialogPutRadioButton");
    ASSERT_GE(radios.size(), 2u);
    EXPECT_EQ(int_arg(radios[radios.size() - 2], "field"), 1031);
    EXPECT_EQ(int_arg(radios.back(), "field"), 1039);
    EXPECT_TRUE(has("WDialogPutCheckBox field=1036 value=1"));
    EXPECT_TRUE(has("WGridPutCellString field=1033 row=1 column=1 text=\"conn Mg O 0.0 2.4\""));
}

// Save as asks before it replaces a file: No keeps that file (the input is written under
// its own name, as on Cancel), Yes replaces it.
TEST_F(WvalsumTest, SaveAsAsksBeforeItReplacesAFile) {
    fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
    std::ofstream(dir_ / "other.cfl") << "mine\n";
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40009\nfile @/other.cfl\nanswer no\n"
                      "command 40004\n"),
              0)
        << screen_;
    EXPECT_EQ(contents(dir_ / "other.cfl"), "mine\n");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("other.cfl exists.\nReplace it?"), std::string::npos) << boxes()[0];
    EXPECT_EQ(lines_of(contents(dir_ / "lamno3.cfl")).at(0), "Title LaMnO3 orthorhombic perovskite");
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40009\nfile @/other.cfl\nanswer yes\n"
                      "command 40004\n"),
              0)
        << screen_;
    const auto saved = lines_of(contents(dir_ / "other.cfl"));
    ASSERT_GT(saved.size(), 2u);
    EXPECT_EQ(saved.front(), "Title LaMnO3 orthorhombic perovskite");
    EXPECT_EQ(saved.back(), "TOL   100.000");
    EXPECT_EQ(last_texts().at(1002), "other");
}

// Browse... is the form's default button: Enter opens the directory selector, and Cancel
// leaves the working-directory field blank.
TEST_F(WvalsumTest, EnterPressesBrowseTheDefaultButton) {
    ASSERT_EQ(session("key enter\ncommand 40004\n"), 0) << screen_;
    ASSERT_EQ(calls("WSelectDir").size(), 1u);
    EXPECT_EQ(text_arg(calls("WSelectDir")[0], "title"), "Select Working Directory");
    EXPECT_EQ(last_texts().at(1022), "");
}

// The atom grid's cells take 130 typed characters: a longer atom string typed is cut there.
TEST_F(WvalsumTest, AnAtomCellTakesAtMost130TypedCharacters) {
    const std::string atom = "Fe Fe+3 0.1 0.2 0.3 0.5 1.0 " + std::string(120, '0') + "1";
    ASSERT_EQ(session("command 40005\nfield 1002 fe\nfield 1006 P 1\nfield 1012 5 5 5 90 90 90\nfield 1020 1\n"
                      "field 1013 1 1 " + atom + "\ncommand 40008\ncommand 40004\n"),
              0)
        << screen_;
    std::string read;
    for (const std::string& l : calls("WGridGetCellString"))
        if (int_arg(l, "field") == 1013) read = text_arg(l, "text");
    EXPECT_EQ(read, atom.substr(0, 130));
}

TEST_F(WvalsumTest, MissingInputsAreReportedAndNothingIsWrittenOrRun) {
    ASSERT_EQ(session("field 1020 3\nfield 1013 1 1 Fe Fe+3 0 0 0 0.5 1\nfield 1013 3 1 O O-2 0.5 0 0 0.5 1\n"
                      "command 40002\nfield 1020 0\ncommand 40004\n"),
              0)
        << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Codefil is not defined",
                                                 "Error Message: Space Group is not defined",
                                                 "Error Message: Maybe some cells of the Atom information lines are not defined"}));
    EXPECT_TRUE(calls("IOsCommand").empty());
    EXPECT_TRUE(has("WGridLabelRow field=1013 row=3 text=\"Atom #3\""));
    EXPECT_TRUE(has("WGridRows field=1013 rows=3"));
}

// The atom grid takes at most 10000 rows: an atom count above them leaves the rows beyond
// the grid unreadable, and the check reports the atom lines.
TEST_F(WvalsumTest, AnAtomCountAboveTheGridsRowsIsReportedByTheCheck) {
    ASSERT_EQ(session("field 1002 big\nfield 1006 P 1\nfield 1020 10001\ncommand 40008\ncommand 40004\n"), 0) << screen_;
    std::string rows;
    for (const std::string& l : journal_)
        if (l.rfind("WGridRows field=1013", 0) == 0) rows = l;
    EXPECT_NE(rows.find("rows=10001"), std::string::npos) << rows;
    EXPECT_NE(rows.find("more than 10000 rows"), std::string::npos) << rows;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Maybe some cells of the Atom information lines are not defined"}));
    EXPECT_FALSE(fs::exists(dir_ / "big.cfl"));
}

TEST_F(WvalsumTest, ACifFileIsImportedAsANewInputAndVestaStartsOnTheFileValsumWrites) {
    fs::copy_file(Data / "LaMnO3.cif", dir_ / "LaMnO3.cif");
    ASSERT_EQ(session("command 40013\nfile @/LaMnO3.cif\ncommand 40015\ncommand 40014\ncommand 40004\n"), 0) << screen_;
    const auto lines = lines_of(contents(dir_ / "LaMnO3_cfl.cfl"));
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "Title   CFL-file imported from CIF-file:LaMnO3.cif");
    EXPECT_EQ(lines[lines.size() - 2], "DISTANCE");
    EXPECT_EQ(lines.back(), "DMAX   3.200  0.000");
    EXPECT_EQ(last_texts().at(1002), "LaMnO3_cfl");
    EXPECT_TRUE(has("WDialogPutCheckBox field=1009 value=1"));
    // Neither the VESTA file nor the summary exists yet.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Info_Message: The file: LaMnO3_cfl_str.vesta does not exist!",
                                                 "Information Message: The file LaMnO3_cfl_sum.bvs does not exist!"}));
    EXPECT_TRUE(calls("IOsCommand").empty());
    // With the file there, VESTA is started on it without waiting.
    use("vesta");
    fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
    std::ofstream(dir_ / "lamno3_str.vesta") << "#VESTA_FORMAT_VERSION 3.5.0\n";
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40015\ncommand 40004\n"), 0) << screen_;
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_arg(runs[0], "command"), "\"" + (root_ / "bin" / "VESTA").string() + "\"  lamno3_str.vesta");
    EXPECT_EQ(int_arg(runs[0], "mode"), 0);
    // The stub runs without being waited for by the program; the session ends with it.
    EXPECT_EQ(contents(root_ / "stubs.log"), "VESTA|lamno3_str.vesta\n");
}

// Results / Restraints File views the file the field names: a blank field names no file
// (not the code with a bare "."), a named one is opened when it is there.
TEST_F(WvalsumTest, TheRestraintsFileIsTheOneTheFieldNamesBlankIncluded) {
    struct Case {
        std::string field, box, viewed;
    };
    const std::vector<Case> cases = {
        {"", "Information Message: The file  does not exist!", ""},
        {"lamno3.tpcr", "", "lamno3.tpcr"},
        {"missing.tpcr", "Information Message: The file missing.tpcr does not exist!", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        use("restraints" + std::to_string(i));
        fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
        std::ofstream(dir_ / "lamno3.tpcr") << "DFIX 1.96 0.01 Mn2 O3\n";
        ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\nfield 1041 " + c.field +
                          "\ncommand 40008\ncommand 40010\n" +
                          (c.viewed.empty() ? "" : "close 1\n") + "command 40004\n"),
                  0)
            << screen_;
        EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.field;
        const auto edits = calls("WEditFile");
        if (c.viewed.empty()) {
            EXPECT_TRUE(edits.empty()) << c.field;
        } else {
            ASSERT_EQ(edits.size(), 1u) << c.field;
            EXPECT_EQ(text_arg(edits[0], "filename"), c.viewed);
        }
    }
}

// A VESTA path that names no program: the command is tried, and nothing is reported, as for
// any VESTA run (it is not tracked).
TEST_F(WvalsumTest, RunVestaOnAMissingProgramReportsNothing) {
    std::ofstream(home_ / ".qvt" / "korvbar.set") << "! Executable VESTA program\n  VESTA = " << (root_ / "none" / "VESTA").string()
                                                  << "\n";
    fs::copy_file(Data / "lamno3.cfl", dir_ / "lamno3.cfl");
    std::ofstream(dir_ / "lamno3_str.vesta") << "#VESTA_FORMAT_VERSION 3.5.0\n";
    ASSERT_EQ(session("command 40006\nfile @/lamno3.cfl\ncommand 40015\ncommand 40004\n"), 0) << screen_;
    ASSERT_EQ(calls("IOsCommand").size(), 1u);
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
}

// A CIF whose group has a moved origin (PdO, P 42/m m c with the origin at Pd): the 20
// characters of an Spgr line cannot hold it, so the imported input carries the operators,
// the form marks the group as given by operators, and Save writes them again.
TEST_F(WvalsumTest, AGroupWithAMovedOriginIsImportedAndSavedAsItsOperators) {
    fs::copy_file(Data / "PdO_shifted.cif", dir_ / "pdo.cif");
    ASSERT_EQ(session("command 40013\nfile @/pdo.cif\ncommand 40004\n"), 0) << screen_;
    const std::string imported = contents(dir_ / "pdo_cfl.cfl");
    EXPECT_EQ(imported.find("Spgr"), std::string::npos) << imported;
    EXPECT_NE(imported.find("\nSYMM  -y+1/2,x+1/2,z+1/2\n"), std::string::npos) << imported;
    EXPECT_TRUE(has("WDialogPutCheckBox field=1044 value=1"));
    ASSERT_EQ(session("command 40013\nfile @/pdo.cif\ncommand 40008\ncommand 40004\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes()[0];
    const std::string saved = contents(dir_ / "pdo_cfl.cfl");
    EXPECT_EQ(saved.find("Spgr"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nSymm  -y+1/2,x+1/2,z+1/2\n"), std::string::npos) << saved;
}

// The column headings of the form's grids and the File menu as the user sees them.
TEST(WvalsumResources, GridHeadingsAndTheFileMenuReadAsTheFormShowsThem) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::wvalsum(), "wvalsum.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    const std::map<int, std::string> headings{
        {1013, "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ"},
        {1015, "\"C-A, d0, B0\" as: FE+3 O-2 1.760 0.37"},
        {1033, "Ex: conn Fe O 0.0 2.4"}};
    std::map<int, std::string> found;
    for (const auto& d : set.dialogs)
        if (d.id == 101)
            for (const auto& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid && !f.options.empty()) found[f.id] = f.options.front();
    EXPECT_EQ(found, headings);
    // The rows' labels as the form shows them before any file.
    std::map<int, std::vector<std::string>> labels;
    for (const auto& d : set.dialogs)
        if (d.id == 101)
            for (const auto& f : d.fields)
                if (f.kind == gui::Field_Kind::Grid) labels[f.id] = f.row_labels;
    EXPECT_EQ(labels[1013], (std::vector<std::string>{"Atom #1", "Atom #2", "Atom #3", "Atom #4", "Atom #5"}));
    EXPECT_EQ(labels[1015], (std::vector<std::string>{"BVSpar #1", "BVSpar #2", "BVSpar #3", "BVSpar #4", "BVSpar #5",
                                                      "BVSpar #6", "BVSpar #7"}));
    EXPECT_EQ(labels[1033],
              (std::vector<std::string>{"Kvs #1", "Kvs #2", "Kvs #3", "Kvs #4", "Kvs #5", "Kvs #6", "Kvs #7"}));
    // File: New, Open..., Import CIF, a separator, Save, Save as ..., a separator, Exit.
    std::vector<std::string> file;
    for (const auto& [id, items] : set.menus)
        if (id == 30001)
            for (const auto& popup : items)
                if (popup.text == "File")
                    for (const auto& it : popup.popup) {
                        file.push_back(it.text);
                        if (it.divider_after) file.push_back("-");
                    }
    EXPECT_EQ(file, (std::vector<std::string>{"New", "Open...", "Import CIF", "-", "Save", "Save as ...", "-", "Exit"}));
}

// The form is a child dialog of 399 x 369 dialog units with its controls where the form
// has them (dialog units of 1.5 x 1.6 pixels), its banner at the top and the cell's label
// right-aligned in a box of two lines before its field.
TEST(WvalsumResources, TheFormsControlsStandAtTheirPlacesWithTheBannerOnTop) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::wvalsum(), "wvalsum.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    const gui::Dialog_Template* form = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 101) form = &d;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->child);
    EXPECT_FALSE(form->captioned);
    EXPECT_EQ(form->width, 599);
    EXPECT_EQ(form->height, 590);
    EXPECT_EQ(form->font_size, 8);
    // Nothing stands outside the form or has no size.
    for (const auto& lf : gui::layout_faults(*form))
        EXPECT_TRUE(lf.find("clipped by the dialog") == std::string::npos && lf.find("no size") == std::string::npos) << lf;
    std::map<int, const gui::Field_Template*> by_id;
    for (const auto& f : form->fields) by_id[f.id] = &f;
    struct Place {
        int id, x, y, w, h;  // dialog units
    };
    const Place places[] = {{1024, 6, 1, 390, 56},    {1002, 75, 59, 104, 10},   {1022, 74, 72, 274, 12},
                            {1023, 352, 72, 40, 12},  {1018, 2, 100, 392, 152},  {1008, 12, 127, 68, 20},
                            {1020, 73, 163, 29, 12},  {1013, 12, 197, 376, 52},  {1032, 290, 282, 40, 10},
                            {1039, 180, 294, 64, 10}, {1025, 166, 308, 29, 10},  {1015, 8, 323, 200, 40},
                            {1035, 348, 308, 29, 10}, {1033, 232, 323, 150, 40}};
    for (const Place& p : places) {
        ASSERT_TRUE(by_id.count(p.id)) << p.id;
        const gui::Field_Template& f = *by_id[p.id];
        EXPECT_EQ(f.x, int(std::lround(p.x * gui::dlu_x_pixels))) << p.id;
        EXPECT_EQ(f.y, int(std::lround(p.y * gui::dlu_y_pixels))) << p.id;
        EXPECT_EQ(f.width, int(std::lround(p.w * gui::dlu_x_pixels))) << p.id;
        EXPECT_EQ(f.height, int(std::lround(p.h * gui::dlu_y_pixels))) << p.id;
    }
    EXPECT_EQ(by_id[1023]->kind, gui::Field_Kind::PushButton);
    EXPECT_TRUE(by_id[1023]->default_button);
    // The banner: 390 x 56 dialog units at the top, showing bitmap 1024, which is embedded.
    const gui::Field_Template& banner = *by_id[1024];
    EXPECT_EQ(banner.kind, gui::Field_Kind::Picture);
    EXPECT_EQ(banner.bitmap, 1024);
    EXPECT_EQ(banner.width, 585);
    EXPECT_EQ(banner.height, 90);
    for (const auto& f : form->fields) {
        if (f.id == 1024) continue;
        EXPECT_GE(f.y, banner.y + banner.height) << f.id;
    }
    bool embedded = false;
    for (const auto& [id, image] : set.bitmaps) embedded = embedded || (id == 1024 && image.width == 585 && image.height == 90);
    EXPECT_TRUE(embedded);
    // Label 1008: right-aligned, its words wrapped in its two lines; drawn, the text ends at
    // the box's right edge, which stands before its field.
    const gui::Field_Template& label = *by_id[1008];
    const gui::Field_Template& field = *by_id[1012];
    EXPECT_EQ(label.align, gui::Text_Align::right);
    gui::Dialog_Template alone = *form;
    alone.fields = {label};
    alone.fields[0].x = alone.fields[0].y = 0;
    const gui::Raster r = gui::draw_dialog_template(alone);
    // Two lines of text take more pixel rows than one line's 12; each half of the box holds
    // a line, and each line ends at the right edge.
    int inked_rows = 0;
    for (int y = 0; y < std::min(r.height, label.height); ++y) {
        bool ink = false;
        for (int x = 0; x < std::min(r.width, label.width); ++x) ink = ink || (r.at(x, y) & 0xFFFFFF) == 0x000000;
        inked_rows += ink;
    }
    EXPECT_GT(inked_rows, 12) << "the text takes two lines";
    for (int half = 0; half < 2; ++half) {
        int right = -1;
        for (int y = half * label.height / 2; y < std::min(r.height, (half + 1) * label.height / 2); ++y)
            for (int x = 0; x < std::min(r.width, label.width); ++x)
                if ((r.at(x, y) & 0xFFFFFF) == 0x000000) right = std::max(right, x);
        EXPECT_GE(right, label.width - 12) << "line " << half + 1 << " ends at the box's right edge";
    }
    EXPECT_LE(label.x + label.width, field.x);
}

const char* const Fltk_Session =
    "command 40005\n"
    "field 1002 mgo\n"
    "field 1006 F m -3 m\n"
    "field 1020 2\n"
    "snapshot 0 @/main.png\n"
    "command 40004\n";

TEST_F(WvalsumTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    ASSERT_EQ(session(Fltk_Session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 20, r.width * 5L, 590);
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");
    ASSERT_EQ(session(Fltk_Session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    ASSERT_TRUE(gui::read_png((dir_ / "main.png").string(), r));
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 20, r.width * 5L, 590);
}


// The running notice is in 18-point bold MS Sans Serif (red, set by the program).
TEST(WvalsumResources, TheRunningNoticeIsIn18PointBold) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::wvalsum(), "wvalsum.res");
    const gui::Field_Template* field = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 105)
            for (const auto& f : d.fields)
                if (f.id == 1001) field = &f;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->font_family, "MS Sans Serif");
    EXPECT_EQ(field->font_points, 18);
    EXPECT_TRUE(field->font_bold);
    for (const auto& d : set.dialogs)
        if (d.id == 105) {
            EXPECT_TRUE(gui::layout_faults(d).empty()) << gui::layout_faults(d).front();
        }
}

}  // namespace
