// Keywords that reach outside the calculator, run end to end: web pages through the
// browser of the settings, the user's system command, the outside-program paths of SET,
// UPDATE, and the listing of the settings into the debug file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tavrex_run.h"
#include "test_support/text_files.h"

using namespace tavrex_test;

namespace {

// The browser of these runs is echo: the address it is given shows on the screen.
const char* const echo_browser =
    "[WEB ADDRESS]\ndocs = https://docs.example.org\n\n[EXTERNAL APPLICATIONS]\nbrowser = /bin/echo\n";

std::vector<std::string> screen() { return odx_test::file_lines("screen.txt"); }

TEST(ProgramControl, WebOpensNamedAddressOrTheWordAsTyped) {
    write_file("tavrex.ini", echo_browser);
    run_keywords("WEB docs\nWEB http://Other.example/Page\nWEB\nCELL 5 5 5 90 90 90\n");
    auto s = screen();
    EXPECT_GE(find_line(s, "https://docs.example.org"), 0);
    EXPECT_GE(find_line(s, "http://Other.example/Page"), 0);  // the spelling typed, not upper case
    EXPECT_GE(find_line(s, "    Warning: Argument(s) is(are) mandatory for WEB keyword ..."), 0);
    EXPECT_GE(find_prefix(s, "    > CELL PARAMETERS:"), 0);  // the keywords after go on
    std::remove("tavrex.ini");
}

// WEB TAVREX opens the program's own address, whose scheme is written once.
TEST(ProgramControl, WebTavrexOpensTheProgramAddress) {
    write_file("tavrex.ini", echo_browser);
    run_keywords("WEB TAVREX\n");
    auto s = screen();
    EXPECT_GE(find_line(s, "https://crystallography.example/tavrex"), 0);
    EXPECT_LT(find_prefix(s, "http://http"), 0);
    std::remove("tavrex.ini");
}

TEST(ProgramControl, StartMenuWebSiteOpensTheProgramAddress) {
    write_file("tavrex.ini", std::string(echo_browser) + "\n[OPTIONS]\nskip_start_menu = 0\n");
    write_file("menu.txt", "7\n0\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' < menu.txt > screen.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_GE(find_line(screen(), "https://crystallography.example/tavrex"), 0);
    std::remove("tavrex.ini");
}

// A browser that is not set, or cannot start, is not reported: the run goes on.
TEST(ProgramControl, MissingBrowserIsSilentAndTheRunGoesOn) {
    for (const char* settings : {"", "[EXTERNAL APPLICATIONS]\nbrowser = ?\n",
                                 "[EXTERNAL APPLICATIONS]\nbrowser = /nonexistent/browser --new\n"}) {
        write_file("tavrex.ini", settings);
        auto r = run_keywords("WEB http://docs.example.org\nCELL 5 5 5 90 90 90\n");
        EXPECT_EQ(r.status, 0) << settings;
        EXPECT_EQ(find_prefix(r.log, "  Unable to start"), -1) << settings;
        int web = find_line(r.log, "    >> Input command: WEB HTTP://DOCS.EXAMPLE.ORG");
        ASSERT_GE(web, 0) << settings;
        EXPECT_EQ(find_line(r.log, "    >> Input command: CELL 5 5 5 90 90 90"), web + 3) << settings;
        EXPECT_GE(find_prefix(r.log, "  > CELL PARAMETERS:"), web + 3) << settings;
    }
    std::remove("tavrex.ini");
}

// The browser setting is split into the program and its options; the address follows as one
// argument, blanks, ampersands and semicolons included.
TEST(ProgramControl, BrowserSettingKeepsItsOptions) {
    write_file("show args.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > launched.txt\n");
    std::filesystem::permissions("show args.sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    const struct {
        const char* setting;
        std::vector<std::string> arguments;
    } cases[] = {
        {"\"./show args.sh\"", {"[http://Other.example/a&b;c]"}},
        {"'./show args.sh' --new-window  -P  \"my profile\"",
         {"[--new-window]", "[-P]", "[my profile]", "[http://Other.example/a&b;c]"}},
    };
    for (const auto& c : cases) {
        std::remove("launched.txt");
        write_file("tavrex.ini", std::string("[EXTERNAL APPLICATIONS]\nbrowser = ") + c.setting + "\n");
        run_keywords("WEB http://Other.example/a&b;c\n");
        EXPECT_EQ(odx_test::file_lines("launched.txt"), c.arguments) << c.setting;
    }
    std::remove("launched.txt");
    std::remove("show args.sh");
    std::remove("tavrex.ini");
}

// The editor setting names an existing file; the file to edit follows it whole, "&" and ";"
// included. An editor setting with options names no file: the editor counts as not defined.
TEST(ProgramControl, EditorCommandGetsTheFileWhole) {
    write_file("show.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > launched.txt\n");
    std::filesystem::permissions("show.sh", std::filesystem::perms::owner_all);
    write_file("a&b;c.txt", "notes\n");
    struct Case {
        const char* setting;
        std::vector<std::string> launched;
    } cases[] = {{"./show.sh", {"[a&b;c.txt]"}}, {"./show.sh ${PWD##*/} $((6*7))", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        write_file("tavrex.ini", std::string("[EXTERNAL APPLICATIONS]\neditor = ") + c.setting + "\n");
        std::remove("launched.txt");
        auto r = run_keywords("EDIT a&b;c.txt\nCELL 5 5 5 90 90 90\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(odx_test::file_lines("launched.txt"), c.launched);
        EXPECT_EQ(find_line(r.log, "  No editor defined in the TAVREX.ini setting file .") >= 0, c.launched.empty());
        EXPECT_GE(find_prefix(r.log, "  > CELL PARAMETERS:"), 0);
    }
    for (const char* f : {"launched.txt", "show.sh", "a&b;c.txt", "tavrex.ini"}) std::remove(f);
}

// A blank browser setting leaves the target alone on the command line, and it is run as
// the command: an address fails unreported, a program named as the target runs.
TEST(ProgramControl, BlankBrowserRunsTheTargetAlone) {
    write_file("probe.sh", "#!/bin/sh\necho \"[$#]\" > launched.txt\n");
    std::filesystem::permissions("probe.sh", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    write_file("tavrex.ini", "[EXTERNAL APPLICATIONS]\nbrowser =\n");
    std::remove("launched.txt");
    auto r = run_keywords("WEB http://docs.example.org\nWEB ./probe.sh\nCELL 5 5 5 90 90 90\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(odx_test::file_lines("launched.txt"), std::vector<std::string>{"[0]"});
    EXPECT_GE(find_prefix(r.log, "  > CELL PARAMETERS:"), 0);
    std::remove("launched.txt");
    std::remove("probe.sh");
    std::remove("tavrex.ini");
}

TEST(ProgramControl, UpdateOpensTheDownloadPageAndStops) {
    write_file("tavrex.ini", echo_browser);
    run_keywords("UPDATE\nCELL 5 5 5 90 90 90\n");
    auto s = screen();
    EXPECT_GE(find_line(s, "https://crystallography.example/tavrex/tavrex"), 0);
    EXPECT_EQ(find_prefix(s, "    > CELL PARAMETERS:"), -1);
    std::remove("tavrex.ini");
}

TEST(ProgramControl, SystemCommandRunsAsTyped) {
    std::remove("sys_out.txt");
    auto r = run_keywords("SYST echo Hello > sys_out.txt\nSYST\nCELL 5 5 5 90 90 90\n");
    EXPECT_EQ(odx_test::file_lines("sys_out.txt"), std::vector<std::string>{"Hello"});
    EXPECT_GE(find_line(r.log, "  Warning: Argument(s) is(are) mandatory for SYST keyword ..."), 0);
    EXPECT_GE(find_prefix(r.log, "  > CELL PARAMETERS:"), 0);
}

// The outputs of a run replace the last run's at its end; a command started within the run
// sees the files closed before it as this run wrote them, not the last run's.
TEST(ProgramControl, SystemCommandSeesTheOutputsWrittenBeforeIt) {
    const std::string data = std::string(TEST_DATA_DIR) + "/";
    write_file("dipyridyl.cif", odx_test::file_text(data + "cif_dipyridyl.cif"));
    const auto hkl = odx_test::file_lines(data + "hkl_dipyridyl_unmerged.hkl");
    const std::string keywords = "READ_CIF dipyridyl.cif\nFILE dipyridyl.hkl\nMERGE\nSYST cp dipyridyl_merge.hkl seen.hkl\n";
    for (std::size_t skipped : {0, 1}) {
        SCOPED_TRACE(skipped);
        std::string text;
        for (std::size_t i = skipped; i < hkl.size(); ++i) text += hkl[i] + "\n";
        write_file("dipyridyl.hkl", text);
        ASSERT_EQ(run_keywords(keywords).status, 0);
        const std::string merged = odx_test::file_text("dipyridyl_merge.hkl");
        EXPECT_FALSE(merged.empty());
        EXPECT_EQ(odx_test::file_text("seen.hkl"), merged);
    }
}

TEST(ProgramControl, SetChoosesOutsideProgramsAndRefusesOthers) {
    std::remove("tavrex.ini");
    write_file("Notes.txt", "first note\n");
    auto r = run_keywords("EDIT Notes.txt\nSET EDITOR /bin/cat\nEDIT Notes.txt\nSET WORD x\nSET EDITOR\n");
    EXPECT_EQ(count_prefix(r.log, "  No editor defined in the TAVREX.ini setting file ."), 1);  // before SET only
    EXPECT_GE(find_line(screen(), "first note"), 0);
    EXPECT_GE(find_line(r.log, " Warning: Unknown argument for SET ..."), 0);
    EXPECT_GE(find_line(r.log, "  Warning: 2 arguments are mandatory for SET keyword ..."), 0);
}

// The editor gets the file named as typed after EDIT: "EDIT e" opens e, not E, whose
// capital is the first letter of the keyword.
TEST(ProgramControl, EditOpensTheFileSpelledAsItsArgument) {
    std::remove("tavrex.ini");
    write_file("e", "note in small e\n");
    write_file("E", "note in capital E\n");
    write_file("Di", "note in Di\n");
    auto r = run_keywords("SET EDITOR /bin/cat\nEDIT e\nEDIT Di\n");
    EXPECT_EQ(r.status, 0);
    const auto shown = screen();
    EXPECT_GE(find_line(shown, "note in small e"), 0);
    EXPECT_EQ(find_line(shown, "note in capital E"), -1);
    EXPECT_GE(find_line(shown, "note in Di"), 0);
    for (const auto& line : shown) EXPECT_EQ(line.find("does not exist"), std::string::npos) << line;
    for (const char* name : {"e", "E", "Di"}) std::remove(name);
    // A file that exists only in another letter case is missing: nothing is opened.
    write_file("low_notes.txt", "note in lower case\n");
    r = run_keywords("SET EDITOR /bin/cat\nEDIT Low_Notes.txt\n");
    EXPECT_EQ(r.status, 0);
    const auto low = screen();
    EXPECT_GE(find_line(low, "   >>> Low_Notes.txt does not exist !"), 0);
    EXPECT_EQ(find_line(low, "note in lower case"), -1);
    std::remove("low_notes.txt");
}

TEST(ProgramControl, DebugListsTheSettingsIntoTheDebugFile) {
    write_file("tavrex.ini", std::string(echo_browser) + "\n[CREATE INS]\ntemperature = 100 K\n");
    run_keywords("&DEBUG\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_GE(find_line(d, " BROWSER                         : /bin/echo"), 0);
    EXPECT_GE(find_line(d, " WEB_name                        : DOCS"), 0);
    EXPECT_GE(find_line(d, " temperature                     :  -173.00  ! experimental temperature"), 0);
    EXPECT_GE(find_line(d, " Max_ref                         :     500000    ! Max. number of hkl reflections in a file"),
              0);
    EXPECT_GE(find_line(d, " Structure_solution_name         : SIR97"), 0);
    std::remove("tavrex.ini");
}

TEST(ProgramControl, SettingsTurningDebugOnEchoTheirLaterPasses) {
    write_file("tavrex.ini", "[USER]\nname = dupont\n\n[OPTIONS]\ndebug = 1\nexpert_mode = 1\n\n"
                             "[USER SHORTCUTS]\nk = KEYS CELL\n");
    run_keywords("CELL 5 5 5 90 90 90\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_EQ(find_prefix(d, " USER_name"), -1);  // the experimenter pass came before debugging
    EXPECT_GE(find_line(d, " Expert_mode                     : 1     ! "), 0);
    EXPECT_GE(find_line(d, " Pattern simulation              : X  ! X-rays"), 0);  // expert mode only
    EXPECT_GE(find_line(d, " User shortcut # 1               : k                    = KEYS CELL"), 0);
    EXPECT_GE(find_line(d, " Absorption_correction_cif_ref   : ?"), 0);
    std::remove("tavrex.ini");
}

}  // namespace

namespace {

TEST(ProgramControl, NoDetailsKeywordsSilenceTheEchoOfLaterLines) {
    struct details_case {
        const char* keywords;
        bool message, echo;
    };
    const details_case cases[] = {
        {"NO_DETAILS\n", false, true},  // expert only: nothing happens in user mode
        {"NO_OUT\n", false, true},
        {"&NO_DETAILS\n", true, false},
        {"&NO_DET\n", true, false},
        {"&NO_OUT\n", true, false},
        {"EXPERT\nNO_DET\n", true, false},
        {"EXPERT\nNO_OUT\n", true, false},
        {"&NO_OUT\nRESET\n", true, true},  // the reset turns the details on again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        auto r = run_keywords(std::string(c.keywords) + "CELL 5 6 7\nSPGR P n m a\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(find_line(r.log, " > No detailled output on screen.") >= 0, c.message);
        EXPECT_EQ(count_prefix(r.log, "  > CELL PARAMETERS:") > 0, c.echo);
        for (const auto& l : r.log) EXPECT_EQ(l.find("Unknown"), std::string::npos) << l;
    }
}

TEST(ProgramControl, DebugFileThatCannotBeOpenedIsReportedAndTracingStaysOff) {
    std::filesystem::create_directory("tavrex_debug.txt");
    auto r = run_keywords("&DEBUG_2\nCELL 5 6 7\n");
    EXPECT_EQ(r.status, 0);  // the run goes on, and finishes
    int at = find_line(r.log, "  !! Problem opening tavrex_debug.txt file !!");
    ASSERT_GE(at, 1);
    EXPECT_EQ(r.log[at - 1], " ");
    EXPECT_EQ(r.log[at + 1], " ");
    EXPECT_LT(find_prefix(r.log, " > Debug mode"), 0);
    EXPECT_GE(count_prefix(r.log, "  > CELL PARAMETERS:"), 1);
}

// The debug keywords confirm only what they switched on: the plain forms in expert mode, the
// "&" forms always; the first level also lists the settings into the debug file. A debug file
// that cannot be opened is not confirmed at all.
TEST(ProgramControl, DebugConfirmationsFollowTheModeAndTheOpenedFile) {
    const struct {
        const char* keywords;
        bool blocked;         // tavrex_debug.txt cannot be written
        const char* message;  // nullptr: no confirmation
        bool settings;        // the settings listed in the debug file
    } cases[] = {
        {"DEBUG\n", false, nullptr, false},
        {"EXPERT\nDEBUG\n", false, " > Debug mode activated.", true},
        {"&DEBUG\n", false, " > Debug mode activated.", true},
        {"DEBUG_2\n", false, nullptr, false},
        {"&DEBUG_2\n", false, " > Debug mode (level 2) activated.", false},
        {"EXPERT\nDEBUG_3\n", false, " > Debug mode (level 3) activated.", false},
        {"&DEBUG_3\n", false, " > Debug mode (level 3) activated.", false},
        {"&DEBUG\n", true, nullptr, false},
        {"EXPERT\nDEBUG_3\n", true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keywords) + (c.blocked ? " (blocked)" : ""));
        std::filesystem::remove_all("tavrex_debug.txt");
        if (c.blocked) std::filesystem::create_directory("tavrex_debug.txt");
        auto r = run_keywords(c.keywords);
        EXPECT_EQ(r.status, 0);
        const int at = find_prefix(r.log, " > Debug mode");
        if (c.message) {
            ASSERT_GE(at, 1);
            EXPECT_EQ(r.log[at], c.message);
            EXPECT_EQ(r.log[at - 1], " ");
            EXPECT_EQ(r.log[at + 1], " ");
        } else {
            EXPECT_LT(at, 0);
        }
        EXPECT_EQ(find_line(r.log, "  !! Problem opening tavrex_debug.txt file !!") >= 0, c.blocked);
        const auto d = c.blocked ? std::vector<std::string>{} : odx_test::file_lines("tavrex_debug.txt");
        EXPECT_EQ(find_prefix(d, " USER_name") >= 0, c.settings);
    }
    std::filesystem::remove_all("tavrex_debug.txt");
}

// A reset gives the trace and the screen their start values, whatever the command line
// asked: the wavelength before RAZ is traced and not shown, the one after it shown and not traced.
TEST(ProgramControl, ResetTurnsTheTraceOffAndTheScreenOn) {
    write_file("run.cfl", "WAVE 1.5406\nRAZ\nWAVE 0.71073\n");
    std::string command = std::string("'") + TAVREX_BINARY + "' run.cfl DEBUG_2 NO_OUT < /dev/null > screen.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto log = odx_test::file_lines("tavrex.log");
    EXPECT_EQ(count_prefix(log, "    > WAVELENGTH (A):"), 1);
    EXPECT_GE(find_line(log, "    > WAVELENGTH (A):   0.71073"), 0);
    auto d = odx_test::file_lines("tavrex_debug.txt");
    EXPECT_EQ(count_prefix(d, " . debug_level 2 :  routine = WRITE_WAVE_FEATURES"), 1);
    EXPECT_GE(find_line(d, "           . debug level : 2"), 0);
}

TEST(ProgramControl, LevelThreeTracesTheInnerSteps) {
    run_keywords("&DEBUG_3\nCELL 5 6 7 90 95 90\n");
    auto d = odx_test::file_lines("tavrex_debug.txt");
    for (const char* step : {"volume (direct space)", "reciprocal parameters", "volume (reciprocal space)"})
        EXPECT_GE(find_line(d, std::string("         level 3 :  ...") + step), 0) << step;
    EXPECT_GE(find_prefix(d, " . debug_level 2 :  routine = "), 0);
}

}  // namespace

namespace {

TEST(ProgramControl, CellEsdListsTheCellWithItsDeviations) {
    auto r = run_keywords("CELL_ESD 0.001\nCELL 5 6 7\nCELL_ESD 0.001 0.002 0.003\n");
    EXPECT_GE(find_line(r.log, " ! Please first enter cell parameters !"), 0);
    int at = find_line(r.log, "    >> Input command: CELL_ESD 0.001 0.002 0.003");
    ASSERT_GE(at, 0);
    EXPECT_GE(find_line(r.log, "                 .     b =     6.0000(20) A", at), 0);
    EXPECT_GE(find_line(r.log, "      . unit cell volume =    210.000(122) A3", at), 0);
    auto w = run_keywords("CELL_ESD\n");
    EXPECT_GE(find_line(w.log, "  Warning: Argument(s) is(are) mandatory for CELL_ESD keyword ..."), 0);
}

}  // namespace

namespace {

TEST(ProgramControl, CifGeometryListingsWantAReadCif) {
    for (const char* k : {"WRITE_BONDS", "WRITE_HTAB"}) {
        SCOPED_TRACE(k);
        auto e = run_keywords(std::string("EXPERT\n") + k + "\n");
        int at = find_line(e.log, "  No input CIF file !!");
        ASSERT_GE(at, 1);
        EXPECT_EQ(e.log[at - 1], " ");
        auto u = run_keywords(std::string(k) + "\n");
        EXPECT_LT(find_line(u.log, "  No input CIF file !!"), 0);
    }
}

}  // namespace
