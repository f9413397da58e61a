// End-to-end tests of Quandrel: the built binary in a folder of its own, driven by a
// script of events on the headless backend (and on the FLTK backend under Xvfb when both
// are there); its journal of kit calls and the snapshot of its window.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "quandrel_resources.h"
#include "test_support/dialog_fields.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& name) { return odx_test::file_text(name.string()); }

using odx_test::call_is;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::report_lines;
using odx_test::text_arg;
using odx_test::tool_exists;
using odx_test::trim;

// The snapshot of the main window shows the dialog: a grey face with frames, fields and
// texts (the output field's face is grey too: it is read-only); a window that is not
// drawn is one plain colour.
void expect_window_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 40, r.width);
}

class QuandrelTest : public odx_test::Window_Session_Test {
protected:
    QuandrelTest() : Window_Session_Test(QUANDREL_PATH) {}
};


// The BNS family lists of the 230 families name every group of the database once, with
// the BNS and OG numbers and the type that spglib gives.
TEST_F(QuandrelTest, FamilyListsNameEveryGroupWithSpglibsNumbersAndType) {
    std::map<int, std::string> expected;
    for (const std::string& line : lines_of(contents(TEST_DATA_DIR "/spglib_magnetic_groups.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const auto parts = lines_of(line, '|');
        ASSERT_EQ(parts.size(), 4u) << line;
        expected[std::stoi(parts[0])] = parts[1] + " " + parts[2] + " " + parts[3];
    }
    ASSERT_EQ(expected.size(), 1651u);
    std::string script;
    for (int f = 1; f <= 230; ++f) script += "field 1001 " + std::to_string(f) + "\nbutton 1008\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const std::regex entry("^  # +[0-9]+ -> Group Number: +([0-9]+) BNS: (\\S+) +(\\S+) +OG: (\\S+) +(\\S+) +Type:([1-4])$");
    std::map<int, std::string> shown;
    std::map<int, int> families;
    int family = 0;
    for (const std::string& l : calls("WDialogPutString")) {
        if (int_arg(l, "field") != 1036) continue;
        ++family;
        for (const std::string& line : report_lines(text_arg(l, "text"))) {
            std::smatch m;
            if (!std::regex_match(line, m, entry)) continue;
            const int n = std::stoi(m[1].str());
            EXPECT_FALSE(shown.count(n)) << "group " << n << " listed twice";
            shown[n] = m[2].str() + " " + m[4].str() + " " + m[6].str();
            families[n] = family;
            EXPECT_EQ(m[2].str().substr(0, m[2].str().find('.')), std::to_string(family)) << line;
        }
    }
    EXPECT_EQ(family, 230);
    EXPECT_EQ(shown, expected);
}

// The family number is read in free format: its first item counts, what follows a blank or
// a comma is not read; a text that does not begin with a number is a symbol.
TEST_F(QuandrelTest, TheFamilyNumberIsReadInFreeFormat) {
    ASSERT_EQ(run("field 1001 14\nbutton 1008\nfield 1001 14 15\nbutton 1008\nfield 1001 14,15\nbutton 1008\n"
                  "field 1001 14.5\nbutton 1008\nfield 1001 0\nbutton 1008\n"),
              0)
        << screen_;
    std::vector<std::vector<std::string>> lists;
    for (const std::string& l : calls("WDialogPutString")) {
        if (int_arg(l, "field") != 1036) continue;
        std::vector<std::string> groups;
        for (const std::string& line : report_lines(text_arg(l, "text")))
            if (line.find(" -> Group Number: ") != std::string::npos) groups.push_back(line);
        lists.push_back(groups);
    }
    ASSERT_EQ(lists.size(), 5u);
    ASSERT_FALSE(lists[0].empty());
    for (const std::string& g : lists[0]) EXPECT_NE(g.find(" BNS: 14."), std::string::npos) << g;
    EXPECT_EQ(lists[1], lists[0]);
    EXPECT_EQ(lists[2], lists[0]);
    EXPECT_TRUE(lists[3].empty());
    EXPECT_TRUE(lists[4].empty());
}

TEST_F(QuandrelTest, GoShowsTheGroupAndItsOperatorsWithPrimesAndTheReportsGoToTheFile) {
    const std::string script =
        "field 1027 1\n"
        "field 1001 83\n"
        "button 1009\n"
        "snapshot 0 @/main.png\n"
        "button 1006\n"
        "field 1001 P2_1/c\n"
        "button 1009\n"
        "button 1008\n"
        "field 1001\n"
        "button 1026\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: The symbol of a Crystallographic Space Group must be given!"}));
    const auto bns = puts(1017);
    ASSERT_EQ(bns.size(), 2u);
    EXPECT_EQ(bns[0], "P2_1/c1'");
    EXPECT_EQ(bns[1], "P2_1/c");
    EXPECT_EQ(puts(1021).at(0), "P2_1/c1'");
    EXPECT_EQ(puts(1005).at(0), "Monoclinic");
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1011 value=83"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1025 value=8"), journal_.end());
    // The grey group: every operator with and without time reversal; 1' for the identity's.
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 4u);
    const auto ops = report_lines(texts[1]);
    ASSERT_EQ(ops.size(), 4u + 1u + 8u);
    EXPECT_EQ(ops[1], " Full List of Symmetry Operators and Symbols of Group: P2_1/c1'");
    EXPECT_EQ(ops[4], "");
    EXPECT_EQ(ops[5], "SymmOp   1:  x,y,z, 1                       Symbol: 1");
    int primed = 0;
    for (std::size_t i = 5; i < ops.size(); ++i) primed += ops[i].find(",-1") != std::string::npos;
    EXPECT_EQ(primed, 4);
    bool identity_primed = false;
    for (std::size_t i = 5; i < ops.size(); ++i)
        identity_primed |= ops[i].rfind("x,y,z,-1", 13) == 13 && ops[i].substr(44) == "Symbol: 1'";
    EXPECT_TRUE(identity_primed) << texts[1];
    // The file: the header, then the reports of Go!, the operators and Go! again, not the
    // BNS family list; the OG family list of a blank field is refused.
    const std::string file = contents(dir_ / "bnsquery.txt");
    const std::string header = "  ---------------------------------------------\n        Output of the program Quandrel\n"
                               "  ---------------------------------------------\n\n";
    ASSERT_EQ(file.substr(0, header.size()), header);
    EXPECT_EQ(file.substr(header.size()), texts[0] + "\n" + texts[1] + "\n" + texts[2] + "\n");
    EXPECT_NE(texts[3].find("BNS Family"), std::string::npos);
    expect_window_drawn(dir_ / "main.png");
}

// A "Go!" refused for a blank group field writes nothing to the file; one whose group the
// database does not know still shows the current group again, and that report goes to it.
TEST_F(QuandrelTest, AGoRefusedForABlankFieldWritesNothingToTheFile) {
    const std::string script =
        "field 1027 1\n"
        "field 1001 83\n"
        "button 1009\n"
        "field 1001\n"
        "button 1009\n"
        "field 1001 Q9\n"
        "button 1009\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "Error Message: The symbol or the number of a group must be given");
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 2u);
    const std::string file = contents(dir_ / "bnsquery.txt");
    const std::string header = "  ---------------------------------------------\n        Output of the program Quandrel\n"
                               "  ---------------------------------------------\n\n";
    ASSERT_EQ(file.substr(0, header.size()), header);
    EXPECT_EQ(file.substr(header.size()), texts[0] + "\n" + texts[1] + "\n");
}

// The window opens where the program puts it, and the setting field starts with the
// standard setting: "Full Info + Wyckoff" takes it as typed, with no setting to read.
TEST_F(QuandrelTest, TheWindowIsPlacedAndTheSettingFieldStartsWithTheStandardSetting) {
    ASSERT_EQ(run("field 1011 1\nbutton 1002\n"), 0) << screen_;
    const auto open = calls("WindowOpen");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(int_arg(open[0], "x"), 20);
    EXPECT_EQ(int_arg(open[0], "y"), 125);
    EXPECT_EQ(int_arg(open[0], "flags"), 3);
    EXPECT_TRUE(boxes().empty());
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(report_lines(texts[0]).at(1), " Full information on Magnetic Space Group: 1.1");
    // Nothing puts the initial texts: they come with the dialog.
    EXPECT_TRUE(puts(1043).empty());
    EXPECT_TRUE(puts(1042).empty());
}

TEST_F(QuandrelTest, MetricsFollowTheSettingAndRefuseBadInput) {
    const std::string script =
        "button 1051\n"
        "field 1045 5 5 5\n"
        "field 1048 90 90 90\n"
        "field 1043 2a,b,c;0,0,0\n"
        "button 1051\n"
        "field 1043 2a,b,c\n"
        "button 1051\n"
        "field 1048 90 90 x\n"
        "button 1051\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], "Error Message: The unit cell parameters must be given");
    EXPECT_EQ(b[2], "Error Message: Bad unit cell angles!");
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(report_lines(texts[0]).at(1), "         a =      10.0000      b =       5.0000      c =       5.0000");
    EXPECT_EQ(report_lines(texts[1]).at(1), "         a =       5.0000      b =       5.0000      c =       5.0000");
}

// Go! is the default button: Enter in the group field shows the group.
TEST_F(QuandrelTest, EnterPressesGoTheDefaultButton) {
    ASSERT_EQ(run("field 1001 82\nkey enter\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    const auto bns = puts(1017);
    ASSERT_FALSE(bns.empty());
    EXPECT_NE(bns.back().find("P2_1/c"), std::string::npos) << bns.back();
}

// The number fields take the free format: blanks or commas between the numbers.
TEST_F(QuandrelTest, NumbersOfTheCellAndAtomFieldsMayBeSeparatedByCommas) {
    const std::string script =
        "field 1045 5,5,5\n"
        "field 1048 90, 90 ,90\n"
        "button 1051\n"
        "field 1045 5 5 5\n"
        "field 1048 90 90 90\n"
        "button 1051\n"
        "field 1001 82\n"
        "button 1009\n"
        "field 1042 0,0,0,1,2,3\n"
        "button 1040\n"
        "field 1042 0 0 0 1 2 3\n"
        "button 1040\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[3], texts[4]);
    EXPECT_EQ(report_lines(texts[3]).at(4), "  1:   0.000000  0.000000  0.000000  M=   1.000000  2.000000  3.000000");
}

TEST_F(QuandrelTest, FullInfoRefusesBadNumbersAndOrbitsKeepTheAllowedMoment) {
    const std::string script =
        "field 1011 0\n"
        "button 1002\n"
        "field 1011 1652\n"
        "button 1002\n"
        "field 1001 82\n"
        "button 1009\n"
        "button 1002\n"
        "button 1040\n"
        "field 1042 0 0 0 1 2 3\n"
        "button 1040\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Bad Magnetic Space Group Number",
                                                 "Error Message: Bad Magnetic Space Group Number",
                                                 "Error Message: The coordinates in (x,y,z)-field are not correct!"}));
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 3u);
    const auto info = report_lines(texts[1]);
    EXPECT_EQ(info.at(1), " Full information on Magnetic Space Group: 14.75");
    EXPECT_GT(info.size(), 20u);
    // At the centre of symmetry of P2_1/c a moment is allowed in every direction: two
    // images, the moment kept.
    const auto orbit = report_lines(texts[2]);
    ASSERT_EQ(orbit.size(), 6u);
    EXPECT_EQ(orbit[4], "  1:   0.000000  0.000000  0.000000  M=   1.000000  2.000000  3.000000");
}

TEST_F(QuandrelTest, GroupsOfOneCrystalSystemAndTypeAreChosenInTheSelectionDialog) {
    const std::string script =
        "button 1004\n"
        "button 1\n"
        "button 1004\n"
        "field 1038 1\n"
        "field 1053 1\n"
        "button 2\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(calls("WDialogShow").size(), 2u);
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 2u);
    // Every triclinic group; each one of type 4 is followed by its transformation.
    const auto all = report_lines(texts[0]);
    EXPECT_EQ(all.at(1), " List of Magnetic Space Group of all types for Crystal System: Triclinic");
    EXPECT_EQ(all.at(2), " =======================================================================");
    int groups = 0;
    for (std::size_t i = 4; i < all.size(); ++i) {
        if (all[i].rfind("  #", 0) == 0) {
            ++groups;
            EXPECT_EQ(all[i].substr(0, 23), "  #   " + std::to_string(groups) + " -> Number:    " + std::to_string(groups));
            const bool type4 = all[i].back() == '4';
            EXPECT_EQ(i + 1 < all.size() && all[i + 1].rfind("           OG-BNS transformation: ", 0) == 0, type4) << all[i];
        }
    }
    EXPECT_EQ(groups, 7);
    // Hexagonal groups of type 4, with the dialog left by Cancel.
    const auto hexagonal = report_lines(texts[1]);
    EXPECT_EQ(hexagonal.at(1), " List of Magnetic Space Group of type: 4 for Crystal System: Hexagonal");
    int listed = 0;
    for (const std::string& l : hexagonal)
        if (l.rfind("  #", 0) == 0) {
            ++listed;
            EXPECT_EQ(l.back(), '4') << l;
            const int n = std::stoi(l.substr(19, 4));
            EXPECT_GE(n, 1339);
            EXPECT_LE(n, 1502);
        }
    EXPECT_GT(listed, 10);
}

const char* fltk_session =
    "field 1001 83\n"
    "button 1009\n"
    "button 1006\n"
    "field 1001 14\n"
    "button 1026\n"
    "field 1045 5 5 5\n"
    "field 1048 90 90 90\n"
    "button 1051\n"
    "snapshot 0 @/main.png\n"
    "close\n";

TEST_F(QuandrelTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run(fltk_session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    use("xvfb");
    ASSERT_EQ(run(fltk_session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    expect_window_drawn(dir_ / "main.png");
}

}  // namespace

namespace {

// The calculator's window is written in 8 points, a point below the kit's own, and still
// shows every text whole.
TEST(QuandrelResources, TheWindowIsWrittenInEightPointsAndLaidOutWithoutClippedTexts) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::quandrel(), "quandrel.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    bool found = false;
    for (const gui::Dialog_Template& d : set.dialogs) {
        const auto faults = gui::layout_faults(d);
        EXPECT_TRUE(faults.empty()) << "dialog " << d.id << ": " << faults.front();
        if (d.id != 102) continue;
        found = true;
        EXPECT_EQ(d.font_size, 8);
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

using odx_test::field_of;

// The output fields are read-only from the resource, the input fields are not, and the
// cell fields stand under their labels.
TEST(QuandrelResources, OutputFieldsAreReadOnlyAndTheCellFieldsStandUnderTheirLabels) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::quandrel(), "quandrel.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    const gui::Dialog_Template* main = nullptr;
    for (const gui::Dialog_Template& d : set.dialogs)
        if (d.id == 102) main = &d;
    ASSERT_NE(main, nullptr);
    for (int id : {1017, 1021, 1023, 1005, 1030, 1024, 1025, 1028, 1036})
        EXPECT_TRUE(field_of(*main, id).initially_read_only) << id;
    for (int id : {1001, 1043, 1011, 1045, 1048, 1042}) EXPECT_FALSE(field_of(*main, id).initially_read_only) << id;
    for (auto [label, edit] : {std::pair{1049, 1045}, std::pair{1050, 1048}}) {
        const gui::Field_Template &l = field_of(*main, label), &e = field_of(*main, edit);
        EXPECT_EQ(e.x, l.x) << edit;
        EXPECT_GE(e.y, l.y + l.height) << edit << " stands under " << label;
    }
}

// Start-up opens the dialog and changes no field state: the resource gives them.
TEST_F(QuandrelTest, StartUpSetsNoFieldStateOfItsOwn) {
    ASSERT_EQ(run("close\n"), 0) << screen_;
    EXPECT_TRUE(calls("WDialogFieldState").empty());
}

}  // namespace
