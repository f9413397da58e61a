// End-to-end tests of the shell's own pages: which tab pages and commands a user can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "pardit/shell/tests/saved_values.h"
#include "pardit_ids.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;

using odx_test::call_is;
using odx_test::int_arg;
using odx_test::text_arg;
using pardit_test::value_under;
using namespace pardit_ids;

std::string command(int id) { return "command " + std::to_string(id) + "\n"; }

class ShellPagesTest : public odx_test::Window_Session_Test {
protected:
    ShellPagesTest() : Window_Session_Test(PARDIT_PATH) {
        // A browser started without waiting has written what it was given when a session ends.
        await_started_programs_ = true;
    }
    // The state of every page of a tab field as the program last set it.
    std::map<int, int> tab_states(int field) const {
        std::map<int, int> out;
        for (const std::string& l : calls("WDialogTabState"))
            if (int_arg(l, "field") == field) out[int_arg(l, "page")] = int_arg(l, "value");
        return out;
    }
    int dropped_tabs() const {
        int n = 0;
        for (const std::string& l : journal_) n += call_is(l, "WMessageDrop");
        return n;
    }
};

// The resolution-file template opens on its constant-wavelength page with the other two
// pages out of reach; a resolution type enables its own page and only that one.
TEST_F(ShellPagesTest, TheResolutionTemplateEnablesOnlyThePageOfItsType) {
    struct Case {
        const char* typed;  // what the user sets the type spinner to, "" for none
        int enabled;        // the one page the user can reach
    };
    const Case cases[] = {{"", 310}, {"field 1488 4\n", 308}, {"field 1488 6\n", 309}, {"field 1488 -1\n", 310},
                          {"field 1488 5\nfield 1488 2\n", 310}};
    for (const Case& c : cases) {
        use(std::string("type") + std::to_string(&c - cases));
        ASSERT_EQ(run(command(cmd_instrumental_resolution_file) + c.typed + "button 1486\n" + command(cmd_exit)), 0) << screen_;
        const std::map<int, int> states = tab_states(1131);
        for (int page : {308, 309, 310}) {
            const auto it = states.find(page);
            const bool enabled = it == states.end() || it->second != 0;
            EXPECT_EQ(enabled, page == c.enabled) << c.typed << " page " << page;
        }
    }
    // A click on the header of a page of another type does not show it.
    use("click");
    ASSERT_EQ(run(command(cmd_instrumental_resolution_file) + "tab 1131 309\ntab 1131 308\nbutton 1486\n" +
                  command(cmd_exit)), 0) << screen_;
    EXPECT_EQ(dropped_tabs(), 2) << screen_;
}

// The profile box enables both the profile list and the shape grid when ticked, whatever
// the list holds; only a later choice in the list of the axial-divergence profile disables
// the grid.
TEST_F(ShellPagesTest, TheProfileBoxEnablesTheListAndTheShapeGrid) {
    struct Case {
        const char* typed;  // after the type spinner is set to 1
        int list, grid;     // the last states given to 1470 and 1461
    };
    const Case cases[] = {
        {"in 310 field 1467 1\n", 1, 1},
        {"in 310 field 1467 1\nin 310 field 1470 10\n", 1, 0},
        {"in 310 field 1467 1\nin 310 field 1470 10\nin 310 field 1467 0\nin 310 field 1467 1\n", 1, 1},
        {"in 310 field 1467 1\nin 310 field 1470 10\nin 310 field 1470 3\n", 1, 1},
        {"in 310 field 1467 1\nin 310 field 1467 0\n", 0, 0},
    };
    for (const Case& c : cases) {
        use(std::string("prof") + std::to_string(&c - cases));
        ASSERT_EQ(run(command(cmd_instrumental_resolution_file) + "field 1488 1\n" + c.typed + "button 1486\n" +
                      command(cmd_exit)), 0) << screen_;
        std::map<int, int> last;
        for (const std::string& l : calls("WDialogFieldState")) last[int_arg(l, "field")] = int_arg(l, "value");
        EXPECT_EQ(last[1470] != 0, c.list != 0) << c.typed;
        EXPECT_EQ(last[1461] != 0, c.grid != 0) << c.typed;
    }
}

// The engine is started directly on the names of the files run, each one argument as it
// stands, whatever blanks or shell characters it holds, also when the setting names an
// interpreter.
TEST_F(ShellPagesTest, TheEngineGetsEachFileNameAsOneArgumentAndNoShellReadsThem) {
    struct Case {
        const char* engine;   // the setting
        const char* code;     // of the control file opened
        const char* data;     // the data file chosen at the run, "" none
        const char* started;  // the arguments the engine got, each ended by "|"
    };
    const Case cases[] = {
        {"/bin/sh engine.sh", "my garnet", "my data.dat", "my garnet|my data.dat|"},
        {"/bin/sh engine.sh", "a'b;c", "", "a'b;c|"},
        {"cmd /c /bin/sh engine.sh", "g$(touch hacked)", "", "g$(touch hacked)|"},
        {"CMD.EXE /C /bin/sh engine.sh", "x;touch hacked", "", "x;touch hacked|"},
    };
    const fs::path example = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    int k = 0;
    for (const Case& c : cases) {
        use("run" + std::to_string(k++));
        fs::copy_file(example / "garnet.pcr", dir_ / (std::string(c.code) + ".pcr"));
        if (*c.data) std::ofstream(dir_ / c.data) << "1 2 3\n";
        std::ofstream(dir_ / "engine.sh") << "printf '%s|' \"$@\" > ran.txt\n";
        fs::create_directories(dir_ / ".qvt");
        std::ofstream(dir_ / ".qvt" / "pardit.set") << "  Korvane = " << c.engine << "\n";
        const std::string answer = *c.data ? "file @/" + std::string(c.data) + "\n" : "file cancel\n";
        ASSERT_EQ(run(command(cmd_open) + "file @/" + c.code + ".pcr\n" + command(cmd_korvane) + answer + "answer no\n" +
                      command(cmd_exit)), 0) << screen_;
        EXPECT_FALSE(fs::exists(dir_ / "hacked")) << c.engine;
        std::ifstream in(dir_ / "ran.txt");
        std::string ran;
        std::getline(in, ran);
        EXPECT_EQ(ran, c.started) << c.engine << " " << c.code << "\n" << screen_;
    }
}

// The symmetry page opens only the tabs of the way the phase's symmetry is given: the
// operators always, the magnetic and displacement matrices for user operators or for basis
// functions of a phase that is not purely magnetic, the representations for basis functions.
TEST_F(ShellPagesTest, TheSymmetryPageOpensTheTabsOfItsMode) {
    struct Case {
        const char* file;
        const char* chosen;          // the list of modes changed, "" for none
        std::vector<int> reachable;  // of the pages 145, 149, 150
    };
    const Case cases[] = {
        {"examples/korvcon/garnet.pcr", "", {145}},
        {"examples/korvcon/garnet.pcr", "field 1236 2\n", {145, 149}},
        {"examples/korvcon/garnet.pcr", "field 1236 3\n", {145, 149, 150}},
        {"engine/console/tests/data/fe_helix.pcr", "", {145, 149}},  // magnetic, Jbt -1
        {"engine/console/tests/data/fe_helix.pcr", "field 1236 3\n", {145, 150}},
        {"engine/console/tests/data/fe_helix.pcr", "field 1236 3\nfield 1236 1\n", {145}},
    };
    int k = 0;
    for (const Case& c : cases) {
        use("case" + std::to_string(k++));
        const fs::path file = fs::path(SOURCE_ROOT) / c.file;
        fs::copy_file(file, dir_ / file.filename());
        ASSERT_EQ(run(command(cmd_open) + "file @/" + file.filename().string() + "\nbutton 1005\nbutton 1232\n" + c.chosen +
                      "button 2\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
        const std::map<int, int> states = tab_states(1216);
        std::vector<int> reachable;
        for (int page : {145, 149, 150}) {
            const auto it = states.find(page);
            ASSERT_NE(it, states.end()) << c.file << " " << c.chosen << " page " << page;
            if (it->second != 0) reachable.push_back(page);
        }
        EXPECT_EQ(reachable, c.reachable) << c.file << " " << c.chosen;
    }
}

// A symbol typed and the focus moved on to the list of modes shows the operators of the
// new group at once; the list left for the symbol's field shows nothing new.
TEST_F(ShellPagesTest, TheSymmetryListEnteredFromTheSymbolShowsTheOperatorsOfTheTypedGroup) {
    struct Case {
        const char* moves;
        int multiplicity;  // the last multiplicity shown, 96 of I a -3 d unless refilled
        int rows;          // two operators of the reduced set a row
    };
    const Case cases[] = {
        {"field 1233 P 21/c\nfocus 1233 1236\n", 4, 1},
        {"field 1233 P 21/c\nfocus 1236 1233\n", 96, 12},
        {"field 1233 P 21/c\n", 96, 12},
    };
    int k = 0;
    for (const Case& c : cases) {
        use("case" + std::to_string(k++));
        fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "garnet.pcr", dir_ / "garnet.pcr");
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1005\nbutton 1232\n" + c.moves + "button 2\nbutton 2\n" +
                      command(cmd_exit)), 0) << screen_;
        int shown = -1, rows = -1;
        for (const std::string& l : journal_) {
            if (call_is(l, "WDialogPutInteger") && int_arg(l, "field") == 1234) shown = int_arg(l, "value");
            if (call_is(l, "WGridRows") && int_arg(l, "field") == 1237) rows = int_arg(l, "rows");
        }
        EXPECT_EQ(shown, c.multiplicity) << c.moves;
        EXPECT_EQ(rows, c.rows) << c.moves;
    }
}

// The number of representations typed is the working one as typed: shown again after a
// refill, it is real until "Complex basis functions" is checked again.
TEST_F(ShellPagesTest, TheRepresentationsTypedAreShownAgainAsRealUntilComplexIsChecked) {
    struct Case {
        const char* typed;
        bool complex;  // 1252 as the refill shows it
    };
    const Case cases[] = {
        {"", true},  // the file's Ireps -1
        {"in 150 field 1250 2\n", false},
        {"in 150 field 1250 2\nin 150 field 1252 1\n", true},
    };
    int k = 0;
    for (const Case& c : cases) {
        use("case" + std::to_string(k++));
        fs::copy_file(fs::path(SOURCE_ROOT) / "engine" / "control_file" / "tests" / "data" / "phase_basis_functions.pcr",
                      dir_ / "basis.pcr");
        ASSERT_EQ(run(command(cmd_open) + "file @/basis.pcr\nbutton 1005\nbutton 1232\n" + c.typed +
                      "focus 1233 1236\nbutton 2\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
        int checked = -1;
        for (const std::string& l : calls("WDialogPutCheckBox"))
            if (int_arg(l, "field") == 1252) checked = int_arg(l, "value");
        EXPECT_EQ(checked, c.complex ? 1 : 0) << c.typed << screen_;
    }
}

// OK stores what the symmetry page shows, changed or not: a phase of user operators gets
// its lines rebuilt from the grids, the same as after an edit that changes nothing, each
// phase written after its comma as list output writes a real.
TEST_F(ShellPagesTest, TheSymmetryPageConfirmedRebuildsTheLinesOfUserOperators) {
    std::string text;
    {
        std::ifstream in(fs::path(SOURCE_ROOT) / "engine" / "console" / "tests" / "data" / "fe_helix.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The helix of fe_helix.pcr with its two operators of P 2 given as text.
    const std::string head = "  -1   4   1   0   0          0.0    -1   0   1";
    const auto from = text.find("!Nsym Cen Laue MagMat"), to = text.find("!Atom");
    ASSERT_NE(text.find(head), std::string::npos);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    text.replace(from, to - from,
                 "!Nsym Cen Laue MagMat\n   2   1   2   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.00000\nSYMM -x,y,-z\nMSYM -u,v,-w,  0.50\n");
    text.replace(text.find(head), head.size(), "  -1   4  -1   0   0          0.0    -1   0   1");
    std::ofstream(dir_ / "user.pcr") << text;
    const std::string page = "button 1005\nbutton 1232\n";
    ASSERT_EQ(run(command(cmd_open) + "file @/user.pcr\n" + page + "button 1\nbutton 1\n" + command(cmd_save_as) +
                  "file @/plain.pcr\n" + page + "in 145 field 1234 2\nbutton 1\nbutton 1\n" + command(cmd_save_as) +
                  "file @/edited.pcr\n" + command(cmd_exit)), 0) << screen_;
    auto symmetry_lines = [&](const char* name) {
        std::ifstream in(dir_ / name);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.rfind("SYMM", 0) == 0 || l.rfind("MSYM", 0) == 0) out.push_back(l);
        return out;
    };
    const std::vector<std::string> expected{"SYMM x,y,z", "MSYM u,v,w,0.00000000", "SYMM -x,y,-z",
                                            "MSYM -u,v,-w,0.500000000"};
    EXPECT_EQ(symmetry_lines("plain.pcr"), expected) << screen_;
    EXPECT_EQ(symmetry_lines("edited.pcr"), expected) << screen_;
}

// The contribution page of a phase has a tab for each of the seven patterns; those of the
// patterns that the file does not hold cannot be shown.
TEST_F(ShellPagesTest, TheContributionPageKeepsTheTabsOfAbsentPatternsOutOfReach) {
    fs::copy_file(fs::path(SOURCE_ROOT) / "examples" / "korvcon" / "garnet.pcr", dir_ / "garnet.pcr");
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1005\nbutton 1283\ntab 1319 217\ntab 1319 222\n"
                  "button 2\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
    const std::map<int, int> states = tab_states(1319);
    for (int page = 216; page <= 222; ++page) {
        const auto it = states.find(page);
        EXPECT_EQ(it == states.end() || it->second != 0, page == 216) << page;
    }
    EXPECT_EQ(dropped_tabs(), 2) << screen_;
}

// Confirming the contribution page with its options box checked stores More 1, whatever
// non-zero value the file held.
TEST_F(ShellPagesTest, TheContributionPageStoresMoreOneWhenItsOptionsAreOn) {
    const fs::path examples = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    fs::copy_file(examples / "dipyridyl.int", dir_ / "dipyridyl.int");
    std::string text;
    {
        std::ifstream in(examples / "dipyridyl.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string given = "  44   0   0 0.0 0.0 1.0   0   4   0   0   0          0.0     0   0   1";
    ASSERT_NE(text.find(given), std::string::npos);
    text.replace(text.find(given), given.size(), "  44   0   0 0.0 0.0 1.0   0   4   0   0   0          0.0     0   0   2");
    std::ofstream(dir_ / "dipyridyl.pcr") << text;
    ASSERT_EQ(run(command(cmd_open) + "file @/dipyridyl.pcr\nbutton 1005\nbutton 1283\nbutton 1\nbutton 1\n" +
                  command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0) << screen_;
    std::ifstream in(dir_ / "saved.pcr");
    std::string line;
    while (std::getline(in, line) && line.rfind("!Nat Dis Ang", 0) != 0) {}
    ASSERT_TRUE(std::getline(in, line)) << screen_;
    std::istringstream fields(line);
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    ASSERT_EQ(values.size(), 15u) << line;
    EXPECT_EQ(values[14], "1") << line;  // More
}

// A tab filled again keeps the states that its own boxes gave its fields: options switched
// off on pattern 1 and on again on pattern 2 (More 1 for the phase) show pattern 1 with its
// options box checked and its coefficients still disabled.
TEST_F(ShellPagesTest, AContributionTabFilledAgainKeepsTheStatesOfItsFields) {
    const fs::path data = fs::path(SOURCE_ROOT) / "engine" / "control_file" / "tests" / "data";
    for (const char* f : {"xray_a.dat", "neut_b.dat"}) fs::copy_file(data / f, dir_ / f);
    std::string text;
    {
        std::ifstream in(data / "multi_pattern.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string given = "   3   0   0   0   0   0   0            0.0     0   0\n";
    ASSERT_NE(text.find(given), std::string::npos);
    text.replace(text.find(given), given.size(),
                 "   3   0   0   0   0   0   0            0.0     0   1\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
                 "   0   0   0   0   0   0      0\n");
    std::ofstream(dir_ / "two.pcr") << text;
    ASSERT_EQ(run(command(cmd_open) + "file @/two.pcr\nbutton 1005\nbutton 1283\nin 216 field 1568 0\n"
                  "in 168 tab 1319 217\nin 217 field 1568 1\nin 168 tab 1319 216\nbutton 2\nbutton 2\n" + command(cmd_exit)),
              0)
        << screen_;
    // The state of each field of pattern 1's tab as last set, the dialog followed through the
    // selections.
    int current = 0;
    std::map<int, int> states;
    bool checked = false;
    for (const std::string& l : journal_) {
        if (call_is(l, "WDialogSelect") || call_is(l, "WDialogLoad")) current = int_arg(l, "dialog");
        if (current != 216) continue;
        if (call_is(l, "WDialogFieldState")) states[int_arg(l, "field")] = int_arg(l, "value");
        if (call_is(l, "WDialogPutCheckBox") && int_arg(l, "field") == 1568) checked = int_arg(l, "value") != 0;
    }
    EXPECT_TRUE(checked) << screen_;
    for (int f : {1309, 1313, 1314, 1315}) {
        ASSERT_TRUE(states.count(f)) << f;
        EXPECT_EQ(states[f], 0) << f;
    }
}

// A job of integrated intensities opens its patterns page with the background type out of
// reach; deleting the only pattern and adding one enables every page of the new pattern.
TEST_F(ShellPagesTest, AddingTheFirstPatternEnablesItsPagesAlsoForIntegratedIntensities) {
    const fs::path examples = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    for (const char* f : {"dipyridyl.pcr", "dipyridyl.int"}) fs::copy_file(examples / f, dir_ / f);
    ASSERT_EQ(run(command(cmd_open) + "file @/dipyridyl.pcr\nbutton 1004\nbutton 1139\nbutton 1138\nbutton 2\n" +
                  command(cmd_exit)), 0) << screen_;
    std::vector<int> background;  // the states given to 1133 in turn
    for (const std::string& l : calls("WDialogFieldState"))
        if (int_arg(l, "field") == 1133) background.push_back(int_arg(l, "value"));
    ASSERT_GE(background.size(), 3u) << screen_;
    EXPECT_EQ(background.front(), 0) << screen_;  // opened out of reach
    EXPECT_NE(background.back(), 0) << screen_;   // the added pattern's page is usable
}

// The window of the Fourier filtering is a spinner of reals from 0 to 100000: a larger
// number typed is kept within it, and the saved file holds the bound.
TEST_F(ShellPagesTest, TheFourierFilterWindowIsKeptWithinItsRange) {
    const fs::path examples = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    for (const char* f : {"garnet.pcr", "garnet.raw"}) fs::copy_file(examples / f, dir_ / f);
    ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1004\nbutton 1133\nfield 1174 1\nfield 1112 123456.5\n"
                  "button 1\nbutton 1\n" + command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0) << screen_;
    std::ifstream in(dir_ / "saved.pcr");
    std::string line, window;
    while (std::getline(in, line))
        if (line.find("Window for Fourier filtering") != std::string::npos) window = line;
    EXPECT_EQ(window.substr(0, 10), " 100000.00") << window << "\n" << screen_;
}

// A seed of the random numbers that is not positive is shown as 0, and the annealing page
// confirmed writes back what its field holds.
TEST_F(ShellPagesTest, TheAnnealingPageWritesBackTheSeedItShows) {
    const fs::path data = fs::path(SOURCE_ROOT) / "engine" / "control_file" / "tests" / "data";
    fs::copy_file(data / "corundum_profile.spr", dir_ / "corundum_profile.spr");
    std::string text;
    {
        std::ifstream in(data / "annealing.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string given = "   8.000   0.950   -0.500       60      800       0     127";
    ASSERT_NE(text.find(given), std::string::npos);
    text.replace(text.find(given), given.size(), "   8.000   0.950   -0.500       60      800       0      -5");
    std::ofstream(dir_ / "annealing.pcr") << text;
    ASSERT_EQ(run(command(cmd_open) + "file @/annealing.pcr\nbutton 1002\nbutton 1040\nbutton 1\nbutton 1\n" +
                  command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0) << screen_;
    std::ifstream in(dir_ / "saved.pcr");
    std::string line;
    while (std::getline(in, line) && line.rfind("!  T_ini", 0) != 0) {}
    ASSERT_TRUE(std::getline(in, line)) << screen_;
    std::istringstream fields(line);
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    ASSERT_FALSE(values.empty()) << line;
    EXPECT_EQ(values.back(), "0") << line;
}

// The general page confirmed stores the kind of the chosen button: the Monte Carlo kind,
// which the page does not offer, is announced, leaves the first button chosen and becomes
// a powder profile; a single-crystal simulation, not announced, stays unless a button is
// chosen.
TEST_F(ShellPagesTest, TheGeneralPageStoresTheKindOfTheChosenButton) {
    struct Case {
        const char* file;
        const char* edits;  // on the general page
        bool announced;     // "Option not available in Pardit"
        const char* cry;    // saved
    };
    const Case cases[] = {
        {"monte_carlo.pcr", "", true, "0"},
        {"sx_calculation.pcr", "", false, "4"},
        {"sx_calculation.pcr", "field 1001 1\n", false, "0"},
        {"monte_carlo.pcr", "field 1002 1\n", true, "1"},
        {"sx_calculation.pcr", "field 1003 1\n", false, "3"},
        {"annealing.pcr", "", false, "3"},
        {"annealing.pcr", "field 1001 1\n", false, "0"},
    };
    const fs::path data = fs::path(SOURCE_ROOT) / "engine" / "control_file" / "tests" / "data";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.edits);
        use("kind" + std::to_string(&c - cases));
        fs::copy_file(data / c.file, dir_ / c.file);
        fs::copy_file(data / "corundum_profile.spr", dir_ / "corundum_profile.spr");
        ASSERT_EQ(run(command(cmd_open) + "file @/" + c.file + "\nbutton 1002\n" + c.edits + "button 1\n" +
                      command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0) << screen_;
        const std::vector<std::string> shown = boxes();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Information Message: Option not available in Pardit"),
                  c.announced ? 1 : 0) << screen_;
        EXPECT_EQ(value_under(odx_test::file_text((dir_ / "saved.pcr").string()), "Cry"), c.cry) << screen_;
    }
}

// The general page shows the title shifted left, without the keyword COMM where the
// shifted title begins with it, also when the stored line is indented.
TEST_F(ShellPagesTest, TheGeneralPageShowsTheTitleWithoutItsKeyword) {
    struct Case {
        const char* title;  // the first line of the file
        const char* shown;  // in field 1023
    };
    const Case cases[] = {
        {"COMM Garnet at rest", "Garnet at rest"},
        {"   COMM Garnet indented", "Garnet indented"},
        {"  Garnet without keyword", "Garnet without keyword"},
        {"COMMON garnet", "ON garnet"},
    };
    const fs::path example = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        use("title" + std::to_string(&c - cases));
        std::string text = odx_test::file_text((example / "garnet.pcr").string());
        text.replace(0, text.find('\n'), c.title);
        std::ofstream(dir_ / "garnet.pcr", std::ios::binary) << text;
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1002\nbutton 2\n" + command(cmd_exit)), 0) << screen_;
        std::vector<std::string> shown;
        for (const std::string& l : calls("WDialogPutString"))
            if (int_arg(l, "field") == 1023) shown.push_back(text_arg(l, "text"));
        EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << screen_;
    }
}

// The annealing page confirmed stores the algorithm and the initial configuration of the
// entries its lists show and the scale switch of its box, also where the stored value is
// none of theirs: the lists then show their first entries.
TEST_F(ShellPagesTest, TheAnnealingPageStoresTheEntriesItsListsShow) {
    const fs::path data = fs::path(SOURCE_ROOT) / "engine" / "control_file" / "tests" / "data";
    std::string text;
    {
        std::ifstream in(data / "annealing.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string init = "   8.000   0.950   -0.500       60      800       0     127";
    const std::string algor = "     30      1       0       0      0";
    ASSERT_NE(text.find(init), std::string::npos);
    ASSERT_NE(text.find(algor), std::string::npos);
    struct Case {
        int init_conf, nscalef, nalgor;      // as stored
        const char* edits;                   // on the annealing page
        const char *init_saved, *scale_saved, *algor_saved;
    };
    const Case cases[] = {
        {0, 0, 0, "", "0", "0", "0"},
        {1, 1, 1, "", "1", "1", "1"},
        {5, 2, 7, "", "1", "1", "2"},
        {-1, 0, -3, "", "1", "0", "2"},
        {5, 2, 7, "field 1223 2\nfield 1220 3\nfield 1219 0\n", "0", "0", "1"},
        {0, 0, 9, "field 1220 2\n", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.init_conf) + " " + std::to_string(c.nscalef) + " " + std::to_string(c.nalgor) + " " +
                     c.edits);
        use("lists" + std::to_string(&c - cases));
        fs::copy_file(data / "corundum_profile.spr", dir_ / "corundum_profile.spr");
        std::string file = text;
        char line[80];
        std::snprintf(line, sizeof line, "   8.000   0.950   -0.500       60      800 %7d     127", c.init_conf);
        file.replace(file.find(init), init.size(), line);
        std::snprintf(line, sizeof line, "     30      1       0 %7d %6d", c.nscalef, c.nalgor);
        file.replace(file.find(algor), algor.size(), line);
        std::ofstream(dir_ / "annealing.pcr") << file;
        ASSERT_EQ(run(command(cmd_open) + "file @/annealing.pcr\nbutton 1002\nbutton 1040\n" + c.edits +
                      "button 1\nbutton 1\n" + command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0)
            << screen_;
        const std::string saved = odx_test::file_text((dir_ / "saved.pcr").string());
        EXPECT_EQ(value_under(saved, "InitConf"), c.init_saved) << screen_;
        EXPECT_EQ(value_under(saved, "Nscalef"), c.scale_saved) << screen_;
        EXPECT_EQ(value_under(saved, "NAlgor"), c.algor_saved) << screen_;
    }
}

// The size-strain page opened from the phase tab of the refinement page and confirmed
// stores the formulation of the item its box shows: a Str it has no item for shows item 1
// and is saved as 0.
TEST_F(ShellPagesTest, TheSizeStrainPageStoresTheFormulationItsBoxShows) {
    const fs::path examples = fs::path(SOURCE_ROOT) / "examples" / "korvcon";
    std::string text;
    {
        std::ifstream in(examples / "garnet.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string phase_line = "   6   0   0 0.0 0.0 1.0   0   0   0   0   0          0.0     0   7   0";
    ASSERT_NE(text.find(phase_line), std::string::npos);
    struct Case {
        const char* str;  // as stored
        const char* saved;
    };
    const Case cases[] = {{"7", "0"}, {"-5", "0"}, {"0", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.str);
        use("str" + std::to_string(&c - cases));
        fs::copy_file(examples / "garnet.raw", dir_ / "garnet.raw");
        std::string file = text;
        char line[96];
        std::snprintf(line, sizeof line, "   6   0   0 0.0 0.0 1.0   0   0   0 %3s   0          0.0     0   7   0", c.str);
        file.replace(file.find(phase_line), phase_line.size(), line);
        std::ofstream(dir_ / "garnet.pcr") << file;
        ASSERT_EQ(run(command(cmd_open) + "file @/garnet.pcr\nbutton 1030\nin 263 button 1346\nbutton 1\nbutton 1\n" +
                      command(cmd_save_as) + "file @/saved.pcr\n" + command(cmd_exit)), 0)
            << screen_;
        EXPECT_TRUE(boxes().empty()) << boxes().front();
        EXPECT_EQ(value_under(odx_test::file_text((dir_ / "saved.pcr").string()), "Str"), c.saved) << screen_;
    }
}

// The real/imaginary switch line lists basis-function numbers. The annealing page ticks the
// rows of the listed coefficients; confirmed unchanged it saves the line as read, and the
// rows ticked give the list when they are changed. The count is held to the twelve numbers
// the line holds, so that the saved file can be read again.
TEST_F(ShellPagesTest, TheAnnealingPageKeepsTheListOfSwitchedCoefficients) {
    const fs::path data = fs::path(SOURCE_ROOT) / "programs" / "pardit" / "shell" / "tests" / "data";
    std::string text;
    {
        std::ifstream in(data / "annealing_basis_functions.pcr");
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string given = "     1     2\n! Coefficients for Real/Imag switch\n   2   5\n";
    ASSERT_NE(text.find(given), std::string::npos);
    struct Case {
        const char* name;
        std::string count, list;  // as stored
        std::string edits;        // on the annealing page
        std::vector<int> rows;    // ticked rows shown at first
        std::string saved;        // the numbers under "ISwap Var-Real/Imag" and the switch line
    };
    std::string all_rows;  // rows 2 and 5 are ticked already
    for (int k = 1; k <= 12; ++k)
        if (k != 2 && k != 5) all_rows += "grid 1231 " + std::to_string(k) + " 1 check\n";
    const Case cases[] = {
        {"untouched", "2", "   2   5", "", {2, 5}, "1 2 | 2 5"},
        {"order", "3", "   5   1   3", "", {1, 3, 5}, "1 3 | 5 1 3"},
        {"twelve", "2", "  12   7", "", {7, 12}, "1 2 | 12 7"},
        {"unticked", "2", "   2   5", "grid 1231 5 1 check\n", {2, 5}, "1 1 | 2"},
        {"ticked", "2", "   2   5", "grid 1231 3 1 check\n", {2, 5}, "1 3 | 2 3 5"},
        {"none", "2", "   2   5", "field 1230 0\n", {2, 5}, "1 0 |"},
        {"above twelve", "2", "   2   5", "field 1230 13\n" + all_rows, {2, 5},
         "1 12 | 1 2 3 4 5 6 7 8 9 10 11 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use("switch" + std::to_string(&c - cases));
        std::string file = text;
        file.replace(file.find(given), given.size(),
                     "     1     " + c.count + "\n! Coefficients for Real/Imag switch\n" + c.list + "\n");
        std::ofstream(dir_ / "basis.pcr") << file;
        const std::string page = "button 1002\nbutton 1040\n" + c.edits + "button 1\nbutton 1\n";
        ASSERT_EQ(run(command(cmd_open) + "file @/basis.pcr\n" + page + command(cmd_save_as) + "file @/saved.pcr\n" +
                      command(cmd_open) + "file @/saved.pcr\n" + command(cmd_exit)),
                  0)
            << screen_;
        // The rows ticked as the page opens.
        std::vector<int> rows;
        bool loaded = false;
        for (const std::string& l : journal_) {
            if (l == "WDialogLoad dialog=146") loaded = true;
            if (!loaded) continue;
            if (call_is(l, "WDialogShow")) break;
            if (call_is(l, "WGridPutCellCheckBox") && int_arg(l, "field") == 1231 && int_arg(l, "value") == 1)
                rows.push_back(int_arg(l, "row"));
        }
        EXPECT_EQ(rows, c.rows) << screen_;
        // "ISwap count | switch line(s)".
        std::ifstream in(dir_ / "saved.pcr");
        std::string line, saved;
        while (std::getline(in, line) && line.rfind("! ISwap", 0) != 0) {}
        ASSERT_TRUE(std::getline(in, line)) << screen_;
        saved = line + " |";
        if (std::getline(in, line) && line.rfind("! Coefficients", 0) == 0)
            while (std::getline(in, line) && line.rfind("!", 0) != 0) saved += " " + line;
        std::istringstream words(saved);
        const std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        std::string joined;
        for (const std::string& x : w) joined += (joined.empty() ? "" : " ") + x;
        EXPECT_EQ(joined, c.saved) << screen_;
        // Both files open without a complaint.
        for (const std::string& l : journal_) EXPECT_FALSE(call_is(l, "WMessageBox")) << l;
    }
}

// On Unix the browser named in the settings is handed to the kit at the start, and the
// kit's help call shows every page through it; without one the kit's own opener.
TEST_F(ShellPagesTest, TheBrowserOfTheSettingsShowsTheHelpPages) {
    const fs::path suite = dir_ / "suite dir";
    fs::create_directories(suite / "pardit_htman");
    for (const char* page : {"dialog_main.htm", "index.htm"}) std::ofstream(suite / "pardit_htman" / page) << "<p>help</p>\n";
    fs::create_directories(dir_ / ".qvt");
    std::ofstream(dir_ / ".qvt" / "pardit.set") << "  Browser = /bin/sh browser.sh\n";
    const char* old = std::getenv("KORVANE");
    const std::string kept = old ? old : "";
    setenv("KORVANE", suite.c_str(), 1);
    const int status = run("button 9\n" + command(cmd_manual) + "close\n");
    const std::vector<std::string> handed = calls("WHelpBrowser"), shown = calls("WHelpFile");
    std::ofstream(dir_ / ".qvt" / "pardit.set") << "  Browser = \n";
    const int without = status == 0 ? run("button 9\nclose\n") : status;
    if (old) setenv("KORVANE", kept.c_str(), 1);
    else unsetenv("KORVANE");
    ASSERT_EQ(status, 0) << screen_;
    ASSERT_EQ(without, 0) << screen_;
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(text_arg(handed[0], "command"), "/bin/sh browser.sh");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(text_arg(shown[0], "filename"), (suite / "pardit_htman" / "dialog_main.htm").string());
    EXPECT_EQ(text_arg(shown[1], "filename"), (suite / "pardit_htman" / "index.htm").string());
    for (const std::string& l : shown) EXPECT_EQ(text_arg(l, "browser"), "/bin/sh browser.sh") << l;
    ASSERT_EQ(calls("WHelpBrowser").size(), 1u);
    EXPECT_EQ(text_arg(calls("WHelpBrowser")[0], "command"), "");
    ASSERT_EQ(calls("WHelpFile").size(), 1u) << screen_;
    EXPECT_EQ(calls("WHelpFile")[0].find("browser="), std::string::npos);
}

// The main window opens near the top-left corner of the screen.
TEST_F(ShellPagesTest, TheMainWindowOpensNearTheTopLeftCorner) {
    ASSERT_EQ(run(command(cmd_exit)), 0) << screen_;
    const auto opened = calls("WindowOpen");
    ASSERT_EQ(opened.size(), 1u) << screen_;
    EXPECT_EQ(int_arg(opened[0], "x"), 15) << opened[0];
    EXPECT_EQ(int_arg(opened[0], "y"), 15) << opened[0];
}

}  // namespace
