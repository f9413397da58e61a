// End-to-end tests of latticor: the built binary in a folder of its own, driven by a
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
#include "latticor_resources.h"
#include "test_support/dialog_fields.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "spacegroups/symmetry_operators.h"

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
// texts; a window that is not drawn is one plain colour.
void expect_window_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    odx_test::expect_window_drawn(r.width, r.height, r.pixels, 10, r.width * 10L);
}

class LatticorTest : public odx_test::Window_Session_Test {
protected:
    LatticorTest() : Window_Session_Test(LATTICOR_PATH) {}
};

TEST_F(LatticorTest, PTwoOneOverCShowsGroupFourteenAndItsOperatorsInEveryListing) {
    const std::string script =
        "field 1008 P 21/c\n"
        "button 1009\n"
        "snapshot 0 @/main.png\n"
        "button 1006\n"
        "field 1046 1\n"
        "button 1006\n"
        "field 1047 1\n"
        "button 1006\n"
        "field 1032 1\n"
        // The focus passing over a radio button redisplays nothing.
        "focus 1032 1008\n"
        "focus 1008 1046\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    EXPECT_TRUE(boxes().empty());
    // The window near the top-left corner, with a system menu and a minimise box.
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_EQ(odx_test::int_arg(calls("WindowOpen")[0], "x"), 20);
    EXPECT_EQ(odx_test::int_arg(calls("WindowOpen")[0], "y"), 125);
    EXPECT_EQ(odx_test::int_arg(calls("WindowOpen")[0], "flags"), 3);
    EXPECT_EQ(puts(1023, "WDialogPutInteger").size(), 4u) << "Go! and three radio buttons";
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1023 value=14"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1024 value=2"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1025 value=4"), journal_.end());
    EXPECT_EQ(trim(puts(1026).at(0)), "P 21/c");
    EXPECT_EQ(trim(puts(1027).at(0)), "-P 2ybc");
    EXPECT_EQ(trim(puts(1005).at(0)), "Monoclinic");
    EXPECT_EQ(trim(puts(1031).at(0)), "P");
    EXPECT_EQ(trim(puts(1028).at(0)), "Centric (-1 at origin)");
    // Four operators, then two blank rows that cannot be edited.
    const auto grids = grids_after(1009);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0], (std::vector<std::string>{std::string("x,y,z"), std::string("-x,y+1/2,-z+1/2"), std::string("-x,-y,-z"),
                                                  std::string("x,-y+1/2,z+1/2")}));
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridRows field=1034 rows=6"), journal_.end());
    for (int row : {5, 6})
        EXPECT_NE(std::find(journal_.begin(), journal_.end(),
                            "WGridStateCell field=1034 row=" + std::to_string(row) + " column=1 value=2"),
                  journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WGridLabelRow field=1034 row=1 text=\"  1\""), journal_.end());
    // The "Setting" report: no centring lines for a primitive group.
    const auto settings = puts(1036);
    ASSERT_GE(settings.size(), 1u);
    EXPECT_EQ(settings[0], "Setting: IT (Generated from Hall symbol)\r\n\r\n");
    // The operator reports: Full List 4, Reduced set 2, No centring 4 (a centric group).
    std::vector<std::vector<std::string>> reports;
    for (const std::string& t : settings)
        if (t.rfind("SymmOp", 0) == 0) reports.push_back(report_lines(t));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].size(), 4u);
    EXPECT_EQ(reports[1].size(), 2u);
    EXPECT_EQ(reports[2].size(), 4u);
    EXPECT_EQ(reports[0][0], "SymmOp   1:  x,y,z                          Symbol: 1");
    EXPECT_EQ(reports[0][2].substr(0, 44), "SymmOp   3:  -x,-y,-z                       ");
    EXPECT_EQ(reports[0][2].substr(44), "Symbol: -1 0,0,0");
    for (const std::string& t : settings) {
        if (t.rfind("SymmOp", 0) == 0) {
            EXPECT_NE(t.substr(t.size() - 2), "\r\n") << "no CR LF after the last line";
        }
    }
    // Each radio button redisplays the grid at once: Reduced set 2 rows, No centring 4,
    // Full List 4.
    const auto rows = calls("WGridRows");
    ASSERT_EQ(rows.size(), 4u);
    for (const std::string& r : rows) EXPECT_EQ(r, "WGridRows field=1034 rows=6");
    // The main window is the dialog, drawn.
    expect_window_drawn(dir_ / "main.png");
}

TEST_F(LatticorTest, ASettingChangeShowsTheGroupInTheNewAxesAndTheInitialSettingIsTheIdentity) {
    const std::string script =
        "field 1008 P 21/c\n"
        "button 1009\n"
        "field 1043 c,a,b;0,0,0\n"
        "button 1009\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    // The resource's "a,b,c ;  0,0,0" reads as the identity: the first Go! keeps the group.
    const auto grids = grids_after(1009);
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(grids[0][1], std::string("-x,y+1/2,-z+1/2"));
    // a' = c, b' = a, c' = b: the 21 axis along b becomes one along c', the c glide an a glide.
    std::set<std::string> ops;
    for (const std::string& t : grids[1]) ops.insert(trim(t));
    EXPECT_EQ(ops, (std::set<std::string>{"x,y,z", "-x+1/2,-y,z+1/2", "-x,-y,-z", "x+1/2,y,-z+1/2"}));
    const auto hm = puts(1026);
    EXPECT_EQ(trim(hm.back()), "P 1 1 21/A");
    EXPECT_EQ(report_lines(puts(1036).back()).at(0).rfind("Setting: ", 0), 0u);
    EXPECT_NE(puts(1036).back().find("c,a,b"), std::string::npos) << puts(1036).back();
}

// Go! is the default button: Enter in the group field builds the group.
TEST_F(LatticorTest, EnterPressesGoTheDefaultButton) {
    ASSERT_EQ(run("field 1008 P 21/c\nkey enter\n"), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1023 value=14"), journal_.end());
}

// A setting the string module refuses: its message as it stands (with its leading blank),
// and the group stays in the standard setting just built.
TEST_F(LatticorTest, ARefusedSettingShowsTheModulesMessageAndTheStandardGroup) {
    ASSERT_EQ(run("field 1008 P 21/c\nfield 1043 c,a,b\nbutton 1009\n"), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Error Message:  No appropriate separator (;) is present in the input string:c,a,b"}));
    EXPECT_EQ(trim(puts(1026).back()), "P 21/c");
}

TEST_F(LatticorTest, FaceCentredGroupListsItsCentringVectorsAndAllOperators) {
    ASSERT_EQ(run("field 1008 225\nbutton 1009\nfield 1047 1\nbutton 1006\n"), 0) << screen_;
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(report_lines(texts[0]),
              (std::vector<std::string>{"Setting: IT (Generated from Hall symbol)", "",
                                        "   Lattice centring vector #   1   (0,1/2,1/2)",
                                        "   Lattice centring vector #   2   (1/2,0,1/2)",
                                        "   Lattice centring vector #   3   (1/2,1/2,0)"}));
    const auto rows = calls("WGridRows");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "WGridRows field=1034 rows=192");
    // No centring for a centric group: 2 x 24 operators.
    EXPECT_EQ(rows[1], "WGridRows field=1034 rows=48");
    EXPECT_EQ(report_lines(texts[2]).size(), 48u);
}

TEST_F(LatticorTest, GeneratorsBuildTheGroupWithOrWithoutATrailingSemicolonAndAFailureIsShown) {
    const std::string script =
        "button 1004\n"
        "field 1037 x,y,-z;-x,-y,z\n"
        "button 1004\n"
        "field 1037 x,y,-z;-x,-y,z;\n"
        "button 1004\n"
        "field 1037 x/2,y,z\n"
        "button 1004\n"
        "field 1037 -x,-y,-z\n"
        "button 1004\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0], "Information Message: You need introduce generators separed by \";\" !");
    EXPECT_EQ(b[1].rfind("Error Message: ", 0), 0u) << b[1];
    const auto grids = grids_after(1004);
    ASSERT_EQ(grids.size(), 5u);
    // The blank field leaves the (blank) group, which is shown all the same.
    EXPECT_TRUE(grids[0].empty());
    EXPECT_EQ(grids[1].size(), 4u);
    EXPECT_EQ(grids[1], grids[2]);
    EXPECT_TRUE(grids[3].empty()) << "a failed construction is not displayed";
    EXPECT_EQ(grids[4], (std::vector<std::string>{std::string("x,y,z"), std::string("-x,-y,-z")}));
    const auto numbers = puts(1023, "WDialogPutInteger");
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1023 value=10"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1023 value=2"), journal_.end());
}

TEST_F(LatticorTest, MetricsReportOfACubicCellEqualsItsFixtureAndBadNumbersAreRefused) {
    const std::string script =
        "field 1045 5 5 5\n"
        "field 1048 90 90 90x\n"
        "button 1051\n"
        "field 1045 5 5 five\n"
        "button 1051\n"
        "field 1045 5 5 5\n"
        "field 1048 90 90 90\n"
        "button 1051\n"
        "button 1051\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: Bad unit cell angles!",
                                                 "Error Message: Bad unit cell parameters!"}));
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], texts[1]) << "the report is rebuilt, not appended";
    // Zeros that are rounding residues print as -0.000000, as the run time writes a tiny
    // negative number; the fixture holds plain zeros.
    const std::regex negative_zero("-(0\\.0+)(?![0-9])");
    const std::string expected = contents(TEST_DATA_DIR "/metrics_cubic5.txt");
    EXPECT_EQ(std::regex_replace(texts[0], negative_zero, " $1"), expected);
    EXPECT_EQ(report_lines(texts[0]).size(), 28u);
}

TEST_F(LatticorTest, OrbitOfAnAtomListsTheDistinctImagesAndRefusesBadCoordinates) {
    const std::string script =
        "field 1008 P -1\n"
        "button 1009\n"
        "button 1040\n"
        "field 1042 0.1 0.2 0.3\n"
        "button 1040\n"
        "field 1008 P 21/c\n"
        "button 1009\n"
        "field 1042 0 0 0\n"
        "button 1040\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Error Message: The coordinates in (x,y,z)-field are not correct!"}));
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(report_lines(texts[1]),
              (std::vector<std::string>{"  Equivalent positions of the atom provided in Orbit of an Atom",
                                        "  =============================================================", "",
                                        "  1:   0.100000  0.200000  0.300000", "  2:   0.900000  0.800000  0.700000"}));
    // The origin of P 21/c is a centre of symmetry: two images, not four.
    EXPECT_EQ(report_lines(texts[3]).size(), 5u);
}

// The fields of numbers take the free format: blanks or commas between the numbers.
TEST_F(LatticorTest, NumbersOfTheOrbitAndCellFieldsMayBeSeparatedByCommas) {
    const std::string orbit_lines[] = {"0.1,0.2,0.3", "0.1, 0.2 ,0.3", " 0.1 0.2,0.3"};
    std::string script = "field 1008 P -1\nbutton 1009\n";
    for (const std::string& text : orbit_lines) script += "field 1042 " + text + "\nbutton 1040\n";
    script += "field 1045 5,5,5\nfield 1048 90, 90, 90\nbutton 1051\nfield 1045 5 5 5\nfield 1048 90 90 90\nbutton 1051\n";
    ASSERT_EQ(run(script), 0) << screen_;
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 6u);
    for (std::size_t i = 1; i <= 3; ++i)
        EXPECT_EQ(report_lines(texts[i]),
                  (std::vector<std::string>{"  Equivalent positions of the atom provided in Orbit of an Atom",
                                            "  =============================================================", "",
                                            "  1:   0.100000  0.200000  0.300000", "  2:   0.900000  0.800000  0.700000"}))
            << orbit_lines[i - 1];
    EXPECT_EQ(texts[4], texts[5]);
}

TEST_F(LatticorTest, WyckoffReportListsTheOrbitsFromTheLastWithThreePositionsALine) {
    ASSERT_EQ(run("button 1002\nfield 1008 P m m m\nbutton 1009\nbutton 1002\n"), 0) << screen_;
    const auto texts = puts(1036);
    ASSERT_EQ(texts.size(), 2u) << "the blank group clears the field";
    EXPECT_EQ(calls("WDialogClearField").size(), 1u);
    const auto lines = report_lines(texts[1]);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Special Wyckoff Positions for P m m m");
    EXPECT_EQ(lines[1], "    Multp    Site           Representative Coordinates (centring translations excluded)");
    // z, four positions: two lines, the second with one position and no multiplicity or letter.
    EXPECT_EQ(lines[2].substr(0, 29), "      4       z              ");
    EXPECT_EQ(lines[3].substr(0, 29), std::string(29, ' '));
    EXPECT_EQ(lines[3].find(' ', 29), std::string::npos) << lines[3];
    EXPECT_EQ(lines.back().substr(0, 29), "      1       a              ");
    EXPECT_EQ(lines.back().substr(29), "0,0,0");
}

// The operators of every tabulated setting, named by its Hall symbol, equal gemmi's.
TEST_F(LatticorTest, OperatorsOfAllSixHundredTwelveSettingsEqualGemmis) {
    struct Row {
        std::string hm, hall;
        std::set<std::vector<int>> ops;
    };
    std::vector<Row> rows;
    for (const std::string& line : lines_of(contents(TEST_DATA_DIR "/gemmi_operators.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const auto parts = lines_of(line, '|');
        ASSERT_EQ(parts.size(), 5u) << line;
        Row r{parts[2], parts[3], {}};
        for (const std::string& op : lines_of(parts[4], ';')) {
            std::stringstream in(op);
            std::vector<int> v(12);
            for (int& x : v) in >> x;
            r.ops.insert(v);
        }
        rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), 612u);
    std::string script;
    for (const Row& r : rows) script += "field 1008 " + r.hall + "\nbutton 1009\n";
    ASSERT_EQ(run(script), 0) << screen_;
    const auto grids = grids_after(1009);
    ASSERT_EQ(grids.size(), rows.size());
    // A text that is the Hermann-Mauguin symbol of a setting as well as the Hall symbol of
    // another is read as the symbol: "P 2" is P 1 2 1, not the Hall P 2 (P 1 1 2).
    std::map<std::string, std::size_t> by_symbol;
    for (std::size_t i = rows.size(); i-- > 0;) by_symbol[rows[i].hm] = i;
    std::vector<std::string> read_as_symbol;
    int wrong = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string upper = rows[i].hall;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const auto named = by_symbol.find(upper);
        const Row& expected = named != by_symbol.end() ? rows[named->second] : rows[i];
        if (&expected != &rows[i] && expected.ops != rows[i].ops) read_as_symbol.push_back(rows[i].hall);
        std::set<std::vector<int>> ops;
        for (const std::string& t : grids[i]) {
            odx::Mat3i rot{};
            odx::Vec3 tr{};
            odx::Read_Symmetry_Operator(trim(t), rot, tr);
            std::vector<int> v;
            for (const auto& row : rot)
                for (int x : row) v.push_back(x);
            for (float x : tr) v.push_back(((static_cast<int>(std::lround(x * 24.0f)) % 24) + 24) % 24);
            ops.insert(v);
        }
        if (ops != expected.ops && ++wrong <= 10)
            ADD_FAILURE() << "row " << i + 1 << " \"" << rows[i].hall << "\": " << ops.size() << " operators, gemmi "
                          << expected.ops.size();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(read_as_symbol, (std::vector<std::string>{"P 2", "A 2", "I 2"}));
}

// The special positions of the 230 groups (letters and multiplicities) equal cctbx's.
// A monoclinic number names its full symbol ("P 1 2 1"), a setting without orbits of
// its own: those groups are checked under their short symbols.
TEST_F(LatticorTest, WyckoffPositionsOfTheTwoHundredThirtyGroupsEqualCctbxs) {
    std::vector<std::string> expected, oracle;
    std::string script;
    for (const std::string& line : lines_of(contents(TEST_DATA_DIR "/cctbx_wyckoff.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const auto parts = lines_of(line, '|');
        ASSERT_GE(parts.size(), 2u) << line;
        oracle.push_back(parts.size() > 2 ? parts[2] : "");
        const int number = std::atoi(parts[0].c_str());
        expected.push_back(number >= 3 && number <= 15 ? "" : oracle.back());
        script += "field 1008 " + parts[0] + "\nbutton 1009\nbutton 1002\n";
    }
    ASSERT_EQ(expected.size(), 230u);
    const char* const short_symbols[] = {"P 2",  "P 21",   "C 2",   "P m",    "P c",    "C m",   "C c",
                                         "P 2/m", "P 21/m", "C 2/m", "P 2/c", "P 21/c", "C 2/c"};
    for (int n = 3; n <= 15; ++n) {
        expected.push_back(oracle[static_cast<std::size_t>(n - 1)]);
        script += std::string("field 1008 ") + short_symbols[n - 3] + "\nbutton 1009\nbutton 1002\n";
    }
    ASSERT_EQ(run(script), 0) << screen_;
    // The reports in order: a Wyckoff report follows each Go!; groups without special
    // positions clear the field.
    std::vector<std::string> shown;
    bool wyckoff = false;
    for (const std::string& l : journal_) {
        if (call_is(l, "WMessage")) {
            wyckoff = int_arg(l, "type") == 3 && int_arg(l, "value1") == 1002;
            if (wyckoff) shown.emplace_back();
        } else if (wyckoff && call_is(l, "WDialogPutString") && int_arg(l, "field") == 1036) {
            std::string list;
            const auto lines = report_lines(text_arg(l, "text"));
            for (std::size_t i = 2; i < lines.size(); ++i) {
                if (lines[i].size() < 15 || lines[i][14] == ' ') continue;
                if (!list.empty()) list += ";";
                list += lines[i].substr(14, 1) + " " + std::to_string(std::atoi(lines[i].substr(4, 3).c_str()));
            }
            shown.back() = list;
        }
    }
    ASSERT_EQ(shown.size(), expected.size());
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (shown[i] != expected[i] && ++wrong <= 10)
            ADD_FAILURE() << "entry " << i + 1 << ": \"" << shown[i] << "\", expected \"" << expected[i] << "\"";
    EXPECT_EQ(wrong, 0);
}

// The conditions of a reflection-conditions report: a condition line
// "#NN: (<indices>) <rule> : ..." holds for the reflections that fit the indices
// ("0  k  l", "h  h  l", four indices with i left out) and asks the rule ("k+l=2n",
// "2h+l=4n", "h,k,l same parity") of them.
struct Condition {
    std::vector<std::string> indices;
    std::string rule;
};

std::vector<Condition> conditions_of(const std::vector<std::string>& report) {
    static const std::regex item("#\\s*[0-9]+: \\(([^)]*)\\)\\s*([^:]*?)\\s*:");
    std::vector<Condition> out;
    for (const std::string& line : report) {
        std::smatch m;
        if (!std::regex_search(line, m, item)) continue;
        Condition c;
        std::stringstream in(m[1].str());
        for (std::string t; in >> t;) c.indices.push_back(t);
        if (c.indices.size() == 4) c.indices.erase(c.indices.begin() + 2);
        c.rule = m[2].str();
        if (c.indices.size() == 3) out.push_back(c);
    }
    return out;
}

// Whether the reflection h, k, l breaks one of the conditions.
bool breaks_a_condition(const std::vector<Condition>& conditions, const std::array<int, 3>& hkl) {
    for (const Condition& c : conditions) {
        std::map<char, int> value;
        bool fits = true;
        for (int j = 0; j < 3 && fits; ++j) {
            const std::string& t = c.indices[j];
            if (t == "0") {
                fits = hkl[j] == 0;
                continue;
            }
            const char var = t.back();
            const std::string factor = t.substr(0, t.size() - 1);
            const int coefficient = factor.empty() || factor == "+" ? 1 : factor == "-" ? -1 : std::stoi(factor);
            if (hkl[j] % coefficient != 0) {
                fits = false;
                continue;
            }
            const int v = hkl[j] / coefficient;
            if (value.count(var) && value[var] != v) fits = false;
            value[var] = v;
        }
        if (!fits) continue;
        const std::string& rule = c.rule;
        auto parity = [](int x) { return ((x % 2) + 2) % 2; };
        if (rule.rfind("h,k,l same parity", 0) == 0) {
            if (!(parity(value['h']) == parity(value['k']) && parity(value['k']) == parity(value['l']))) return true;
            continue;
        }
        const std::size_t eq = rule.find('=');
        if (eq == std::string::npos) continue;
        const int n = std::stoi(rule.substr(eq + 1));
        int sum = 0, sign = 1, coefficient = 0;
        for (char ch : rule.substr(0, eq)) {
            if (ch == '+' || ch == '-') {
                sign = ch == '-' ? -1 : 1;
            } else if (std::isdigit(static_cast<unsigned char>(ch))) {
                coefficient = coefficient * 10 + (ch - '0');
            } else {
                sum += sign * (coefficient ? coefficient : 1) * value[ch];
                sign = 1;
                coefficient = 0;
            }
        }
        if (sum % n != 0) return true;
    }
    return false;
}

// The reflection conditions of the 230 groups give cctbx's systematic absences over
// |h|, |k|, |l| <= 6.
TEST_F(LatticorTest, ReflectionConditionsOfTheTwoHundredThirtyGroupsGiveCctbxsAbsences) {
    std::vector<std::string> bits;
    std::string script;
    for (const std::string& line : lines_of(contents(TEST_DATA_DIR "/cctbx_absences.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const auto parts = lines_of(line, '|');
        ASSERT_EQ(parts.size(), 3u) << line;
        bits.push_back(parts[2]);
        script += "field 1008 " + parts[0] + "\nbutton 1009\nbutton 1039\n";
    }
    ASSERT_EQ(bits.size(), 230u);
    ASSERT_EQ(run(script), 0) << screen_;
    std::vector<std::vector<std::string>> reports;
    bool open = false;
    for (const std::string& l : journal_) {
        if (call_is(l, "WMessage")) {
            open = int_arg(l, "type") == 3 && int_arg(l, "value1") == 1039;
            if (open) reports.emplace_back();
        } else if (open && call_is(l, "WDialogPutString") && int_arg(l, "field") == 1036) {
            reports.back() = report_lines(text_arg(l, "text"));
        }
    }
    ASSERT_EQ(reports.size(), 230u);
    int wrong = 0;
    for (std::size_t g = 0; g < 230; ++g) {
        const std::vector<Condition> conditions = conditions_of(reports[g]);
        int n = 0, differ = 0;
        std::string first;
        for (int h = -6; h <= 6; ++h)
            for (int k = -6; k <= 6; ++k)
                for (int l = -6; l <= 6; ++l, ++n) {
                    const int digit = std::stoi(bits[g].substr(static_cast<std::size_t>(n / 4), 1), nullptr, 16);
                    const bool absent = (digit >> (3 - n % 4)) & 1;
                    if (absent != breaks_a_condition(conditions, {h, k, l}) && differ++ == 0)
                        first = std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l) +
                                (absent ? " absent" : " present");
                }
        if (differ && ++wrong <= 10)
            ADD_FAILURE() << "group " << g + 1 << ": " << differ << " reflections differ, the first " << first;
    }
    EXPECT_EQ(wrong, 0);
}

const char* fltk_session =
    "field 1008 P 21/c\n"
    "button 1009\n"
    "field 1046 1\n"
    "button 1006\n"
    "button 1002\n"
    "field 1042 0.1 0.2 0.3\n"
    "button 1040\n"
    "field 1008 F d -3 m\n"
    "button 1009\n"
    "button 1039\n"
    "field 1045 5 5 5\n"
    "field 1048 90 90 90x\n"
    "button 1051\n"
    "field 1008 P 21/c\n"
    "button 1009\n"
    "snapshot 0 @/main.png\n"
    "close\n";

TEST_F(LatticorTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(run(fltk_session), 0) << screen_;
    std::vector<std::string> headless = journal_;
    expect_window_drawn(dir_ / "main.png");
    use("xvfb");
    ASSERT_EQ(run(fltk_session, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    expect_same_journal(headless, fltk);
    // The screen's own picture of the window.
    expect_window_drawn(dir_ / "main.png");
}

}  // namespace

namespace {

using odx_test::field_of;

// The window comes whole from its resource: the initial texts, the preselected "Full List",
// the read-only output fields, the black-on-white report, the group field's 60 characters
// and the cell fields above their labels.
TEST(LatticorResources, TheWindowsTextsStatesColoursAndLabelsComeWithTheDialog) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::latticor(), "latticor.res");
    ASSERT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.dialogs.size(), 1u);
    const gui::Dialog_Template& d = set.dialogs[0];
    const auto faults = gui::layout_faults(d);
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(field_of(d, 1043).initial_text, "a,b,c ;  0,0,0");
    EXPECT_EQ(field_of(d, 1042).initial_text, "Enter coordinates in this field");
    EXPECT_TRUE(field_of(d, 1032).initially_checked);
    EXPECT_FALSE(field_of(d, 1046).initially_checked);
    EXPECT_FALSE(field_of(d, 1047).initially_checked);
    EXPECT_EQ(field_of(d, 1036).foreground, 0x000000);
    EXPECT_EQ(field_of(d, 1036).background, 0xFFFFFF);
    for (int id : {1026, 1027, 1044, 1005, 1029, 1030, 1031, 1028, 1036})
        EXPECT_TRUE(field_of(d, id).initially_read_only) << id;
    for (int id : {1008, 1043, 1037, 1023, 1024, 1025, 1045, 1048, 1042})
        EXPECT_FALSE(field_of(d, id).initially_read_only) << id;
    EXPECT_EQ(field_of(d, 1008).cell_limit, 60);
    for (auto [edit, label] : {std::pair{1045, 1049}, std::pair{1048, 1050}}) {
        const gui::Field_Template &e = field_of(d, edit), &l = field_of(d, label);
        EXPECT_EQ(l.x, e.x) << label;
        EXPECT_GE(l.y, e.y + e.height) << label << " stands under " << edit;
    }
}

// Start-up opens the dialog and sets nothing in it: no state, colour, text or radio button.
TEST_F(LatticorTest, StartUpLeavesTheDialogAsItsResourceGivesIt) {
    ASSERT_EQ(run("close\n"), 0) << screen_;
    for (const char* call : {"WDialogFieldState", "WDialogColour", "WDialogPutString", "WDialogPutRadioButton"})
        EXPECT_TRUE(calls(call).empty()) << call;
}

}  // namespace
