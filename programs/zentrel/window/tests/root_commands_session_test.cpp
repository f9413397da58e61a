// Commands of the root window on the built binary: the suite's programs on the engine's
// last control file in a folder whose name holds a blank, the propagation-vector search
// after its peak file is saved, the engine's sequential mode on a control file in such a
// folder, the profile-fitting switches and the cursor of the dragging mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/dialogs/kit_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel/preferences.h"
#include "zentrel_resources.h"
#include "zentrel_session_support.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

const fs::path Synthetic = fs::path(EXAMPLES_DIR) / ".." / "programs" / "kelpaz" / "tests" / "data";

// A stand-in program that writes its arguments, one a line, beside itself, after the
// commands of first (a program that is slow to start).
void argument_recorder(const fs::path& path, const std::string& first = "") {
    std::ofstream(path) << "#!/bin/sh\n" << first << "\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/"
                        << path.filename().string() << ".args\"\n";
    fs::permissions(path, fs::perms::owner_all);
}

class RootCommands : public zentrel_test::Zentrel_Home_Session {
protected:
    void SetUp() override {
        Zentrel_Home_Session::SetUp();
        // The stand-ins started without waiting have written their arguments when a session ends.
        await_started_programs_ = true;
        // Preferences of a suite in the session's folder, consoles through env.
        const char* home = std::getenv("HOME");
        const std::string old_home = home ? home : "";
        setenv("HOME", dir_.c_str(), 1);
        zentrel::Init_Multi_Plot_Styles();
        zentrel::Set_Platform_Preference_Defaults();
        zentrel::Environment_Preferences.suite_directory = dir_.string();
        zentrel::Environment_Preferences.engine_executable = "korvcon";
        zentrel::Environment_Preferences.console_prefix = "env";
        bool error = true;
        std::string message;
        zentrel::Write_Preferences(error, message, "global");
        setenv("HOME", old_home.c_str(), 1);
        ASSERT_FALSE(error) << message;
    }
    std::vector<std::string> commands(std::vector<int>* modes = nullptr) const {
        std::vector<std::string> c;
        for (const std::string& l : calls("IOsCommand")) {
            c.push_back(text_arg(l, "command"));
            if (modes) modes->push_back(int_arg(l, "mode"));
        }
        return c;
    }
};

// The engine's last control file lies in "my run": Pardit gets it, and the viewer the
// phase-1 file beside it, each as one argument; without a .cfl beside it the bond-valence
// program is started with no file.
TEST_F(RootCommands, SuiteProgramsGetTheLastControlFileAsOneArgument) {
    const fs::path run = dir_ / "my run";
    fs::create_directories(run);
    std::ofstream(run / "garnet.pcr") << "COMM garnet\n";
    std::ofstream(run / "garnet1.kvs") << "TITLE garnet\n";
    std::ofstream(dir_ / ".korvane_dir") << run.string() << "/\ngarnet.pcr\n";
    for (const char* p : {"pardit", "kaleidon", "wvalsum"}) argument_recorder(dir_ / p);
    ASSERT_EQ(session("command 40117\ncommand 40108\ncommand 40129\ncommand 40005\n"), 0) << screen_;
    const std::string d = dir_.string();
    EXPECT_EQ(commands(), (std::vector<std::string>{d + "/pardit \"" + d + "/my run/garnet.pcr\"",
                                                     d + "/kaleidon \"" + d + "/my run/garnet1.kvs\"", d + "/wvalsum "}));
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// Peaks saved for Kvexa: the question is titled after the program, and on Yes the search
// runs through the console prefix from the suite folder, not waited for.
TEST_F(RootCommands, PeaksSavedForKvexaRunItInAConsoleFromTheSuite) {
    fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys");
    argument_recorder(dir_ / "kvexa");
    const std::string script =
        "command 40014\nfile @/synth_cw.xys\n"
        "command 40092\nfield 1356 0.1\nfield 1021 1\nbutton 1\n"
        "command 40177\nbutton 1\nfile @/peaks.sat\nanswer yes\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    ASSERT_TRUE(fs::exists(dir_ / "peaks.sat"));
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "Running Kvexa: Do you want to run Kvexa?");
    // The output choice is the dialog's own (short), not one the program puts.
    int dialog = 0;
    for (const std::string& l : journal_) {
        if (l.find("WDialogLoad") != std::string::npos) dialog = odx_test::int_arg(l, "dialog");
        if (l.find("WDialogPutRadioButton") != std::string::npos) {
            EXPECT_NE(dialog, 164) << l;
        }
    }
    const std::vector<std::string> sat = odx_test::lines_of(odx_test::file_text((dir_ / "peaks.sat").string()));
    ASSERT_GT(sat.size(), 6u);
    EXPECT_EQ(sat[6], "SHORT-OUTPUT");
    std::vector<int> modes;
    EXPECT_EQ(commands(&modes), (std::vector<std::string>{"env " + dir_.string() + "/kvexa " + dir_.string() + "/peaks.sat"}));
    EXPECT_EQ(modes, (std::vector<int>{0}));
}

// Peaks saved for ITO15 and TREOR90: on Yes each runs by its bare name (found along PATH),
// waited for, ITO15 on a copy named ito_inp.dat; a program that is not there fails in the
// kit and Zentrel shows nothing more.
TEST_F(RootCommands, PeaksSavedForTheIndexingProgramsRunThemByNameAndWait) {
    fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys");
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    for (const char* p : {"ito15", "treor90"}) argument_recorder(bin / p);
    const std::string peaks = "command 40014\nfile @/synth_cw.xys\ncommand 40092\nfield 1356 0.1\nfield 1021 1\nbutton 1\n";
    const char* path = std::getenv("PATH");
    const std::string env = "HOME='" + dir_.string() + "' KORVANE='" + dir_.string() + "' PATH='" + bin.string() + ":" +
                            (path ? path : "/usr/bin:/bin") + "' ";
    ASSERT_EQ(run_with_environment(peaks + "command 40160\nbutton 1\nfile @/peaks.ito\nanswer yes\n"
                                           "command 40191\nbutton 1\nfile @/peaks.inp\nanswer yes\ncommand 40005\n",
                                   env),
              0)
        << screen_;
    std::vector<int> modes;
    EXPECT_EQ(commands(&modes), (std::vector<std::string>{"ito15 ito_inp.dat", "treor90 " + (dir_ / "peaks.inp").string()}));
    EXPECT_EQ(modes, (std::vector<int>{2, 2}));
    EXPECT_EQ(odx_test::file_lines((bin / "ito15.args").string()), (std::vector<std::string>{"ito_inp.dat"}));
    EXPECT_EQ(odx_test::file_text((dir_ / "ito_inp.dat").string()), odx_test::file_text((dir_ / "peaks.ito").string()));
    EXPECT_EQ(odx_test::file_lines((bin / "treor90.args").string()), (std::vector<std::string>{(dir_ / "peaks.inp").string()}));

    // Without the programs: the same command lines, and no box after the questions.
    fs::remove_all(bin);
    ASSERT_EQ(run_with_environment(peaks + "command 40191\nbutton 1\nfile @/again.inp\nanswer yes\ncommand 40005\n", env), 0)
        << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"treor90 " + (dir_ / "again.inp").string()}));
    const auto b = boxes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), "Running TREOR90: Do you want to run TREOR90?");
}

// The platform's tools of Ext. Applications: the console and the file explorer by their
// commands, and the text editor either as Zentrel's own editor window (the preference's
// default) or, without it, the editor program with no file.
TEST_F(RootCommands, TheConsoleExplorerAndTextEditorStartAsThePlatformNamesThem) {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    for (const char* p : {"xterm", "gnome-open", "gedit"}) argument_recorder(bin / p);
    const char* path = std::getenv("PATH");
    const std::string env = "HOME='" + dir_.string() + "' KORVANE='" + dir_.string() + "' PATH='" + bin.string() + ":" +
                            (path ? path : "/usr/bin:/bin") + "' ";
    ASSERT_EQ(run_with_environment("command 40107\ncommand 40005\n", env), 0) << screen_;
    EXPECT_TRUE(commands().empty()) << commands().front();
    auto editors = [this] {
        int n = 0;
        for (const std::string& l : calls("WindowOpenChild")) n += text_arg(l, "title") == "Zentrel text editor" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(editors(), 1);
    // A second text opens a window of its own; the first, with any edits not yet saved,
    // stays open.
    ASSERT_EQ(run_with_environment("command 40107\ncommand 40107\ncommand 40005\n", env), 0) << screen_;
    EXPECT_EQ(editors(), 2);
    EXPECT_TRUE(calls("WindowCloseChild").empty()) << calls("WindowCloseChild").front();

    const char* home = std::getenv("HOME");
    const std::string old_home = home ? home : "";
    setenv("HOME", dir_.c_str(), 1);
    zentrel::Environment_Preferences.use_internal_editor = false;
    bool error = true;
    std::string message;
    zentrel::Write_Preferences(error, message, "global");
    setenv("HOME", old_home.c_str(), 1);
    ASSERT_FALSE(error) << message;
    ASSERT_EQ(run_with_environment("command 40128\ncommand 40132\ncommand 40107\ncommand 40005\n", env), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"xterm", "gnome-open", "gedit"}));
    EXPECT_EQ(editors(), 0);

    // No editor program named: the empty line still goes to the kit, which starts nothing,
    // and Zentrel shows nothing.
    setenv("HOME", dir_.c_str(), 1);
    zentrel::Environment_Preferences.text_editor.clear();
    zentrel::Write_Preferences(error, message, "global");
    setenv("HOME", old_home.c_str(), 1);
    ASSERT_FALSE(error) << message;
    ASSERT_EQ(run_with_environment("command 40107\ncommand 40005\n", env), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{""}));
    EXPECT_EQ(editors(), 0);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// The sequential run of a control file in a folder whose name holds a blank and a "$":
// the name reaches the engine as one argument, unchanged, and the one-line script quotes it
// so that its shell passes it on unchanged too.
TEST_F(RootCommands, ASequentialRunKeepsAControlFileNameWhole) {
    const std::string folder = "my run $(x)";
    fs::create_directories(dir_ / folder);
    std::ofstream(dir_ / folder / "garnet.pcr") << "COMM garnet\n";
    argument_recorder(dir_ / "korvcon");
    const std::string script = "command 40161\nbutton 1400\nfile @/" + folder +
                               "/garnet.pcr\nfield 1407 run.raw\nfield 1401 1\nfield 1402 3\n"
                               "field 1736 1\nbutton 1\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    const std::string code = dir_.string() + "/" + folder + "/garnet";
    const std::string tail = " run.raw      1      3 N N N N N";
    EXPECT_EQ(commands(), (std::vector<std::string>{dir_.string() + "/korvcon seq \"" + code + "\"" + tail}));
    const auto argv = odx_test::file_lines((dir_ / "korvcon.args").string());
    ASSERT_GE(argv.size(), 2u);
    EXPECT_EQ(argv[0], "seq");
    EXPECT_EQ(argv[1], code);
    const fs::path sh = dir_ / folder / "garnet_KVseq.sh";
    EXPECT_EQ(odx_test::file_text(sh.string()), "korvcon seq '" + code + "'" + tail + "\n");
    // The script run by the shell, with the stand-in engine first on the path.
    fs::remove(dir_ / "korvcon.args");
    const std::string run_script = "PATH='" + dir_.string() + "':\"$PATH\" /bin/sh '" + sh.string() + "'";
    ASSERT_EQ(std::system(run_script.c_str()), 0);
    const auto again = odx_test::file_lines((dir_ / "korvcon.args").string());
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[1], code);
}

// "Disabled" of profile fitting takes the check mark off "Auto detection" (whose search
// dialog is accepted as it comes) again.
TEST_F(RootCommands, ProfileFittingDisabledClearsTheAutomaticDetectionMark) {
    fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys");
    ASSERT_EQ(session("command 40014\nfile @/synth_cw.xys\ncommand 40095\ncommand 40194\nbutton 1\ncommand 40099\ncommand 40005\n"), 0)
        << screen_;
    std::vector<int> marks;
    for (const std::string& l : calls("WMenuSetState"))
        if (int_arg(l, "item") == 40194 && int_arg(l, "kind") == 2) marks.push_back(int_arg(l, "value"));
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), 1) << "checked by the detection";
    EXPECT_EQ(marks.back(), 0) << "cleared by Disabled";
}

// Dragging all profiles shows the hand; the normal cursor the arrow again.
TEST_F(RootCommands, DraggingShowsTheHandAndTheNormalCursorTheArrow) {
    fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys");
    ASSERT_EQ(session("command 40014\nfile @/synth_cw.xys\ncommand 40105\ncommand 40113\ncommand 40005\n"), 0) << screen_;
    std::vector<int> shapes;
    bool on = false;
    for (const std::string& l : journal_) {
        if (l.find("value1=40105") != std::string::npos) on = true;
        if (on && odx_test::call_is(l, "WCursorShape")) shapes.push_back(int_arg(l, "shape"));
    }
    EXPECT_EQ(shapes, (std::vector<int>{6, 0}));
}

// A document of a suite folder whose name holds a blank reaches the editor as one argument.
// The editor runs on after Zentrel has ended (it is not waited for, and here it is slow to
// start): the session ends with the editor's end.
TEST_F(RootCommands, AHelpDocumentInASuiteFolderWithABlankIsOneArgument) {
    const fs::path suite = dir_ / "my suite";
    fs::create_directories(suite / "Docs");
    std::ofstream(suite / "Docs" / "korvane.ins") << "guide\n";
    argument_recorder(dir_ / "gedit", "sleep 1");
    const char* path = std::getenv("PATH");
    const std::string env = "KORVANE='" + suite.string() + "' HOME='" + dir_.string() + "' PATH='" + dir_.string() + ":" +
                            (path ? path : "/usr/bin:/bin") + "' ";
    // The preferences name the folder of the session: the suite is taken from KORVANE.
    fs::remove(dir_ / ".qvt" / "zentr050.set");
    ASSERT_EQ(run_with_environment("command 40082\ncommand 40005\n", env), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"gedit \"" + (suite / "Docs" / "korvane.ins").string() + "\""}));
    EXPECT_EQ(odx_test::file_lines((dir_ / "gedit.args").string()),
              (std::vector<std::string>{(suite / "Docs" / "korvane.ins").string()}));
}

// A document that is not installed, or a program that is not there, fails in the kit: the
// command line is handed on as it is and Zentrel shows nothing.
TEST_F(RootCommands, AMissingDocumentOrProgramShowsNothing) {
    const char* home = std::getenv("HOME");
    const std::string old_home = home ? home : "";
    setenv("HOME", dir_.c_str(), 1);
    zentrel::Environment_Preferences.text_editor = "zentrel_no_editor";
    zentrel::Environment_Preferences.web_navigator = "zentrel_no_browser";
    bool error = true;
    std::string message;
    zentrel::Write_Preferences(error, message, "global");
    setenv("HOME", old_home.c_str(), 1);
    ASSERT_FALSE(error) << message;
    struct Case {
        const char* command;
        std::string line;
    };
    const std::string d = dir_.string();
    for (const Case& c : {Case{"40076", "zentrel_no_editor " + d + "/Docs/zentrel-2006_news.txt"},
                          Case{"40156", "zentrel_no_browser " + d + "/Docs/Korvane_News.htm"},
                          Case{"40080", "zentrel_no_browser https://www.korvane-suite.org/progs/zentrel/download"}}) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(session(std::string("command ") + c.command + "\ncommand 40005\n"), 0) << screen_;
        EXPECT_EQ(commands(), (std::vector<std::string>{c.line}));
        EXPECT_TRUE(boxes().empty()) << boxes().front();
    }
}

// The settings file at start-up: missing, it is named in a warning; unreadable past its
// program paths, the error is named, the display preferences fall back to their defaults
// and the paths read before the failing line stay (the guide opens in the editor read).
TEST_F(RootCommands, TheSettingsFileMissingOrBrokenIsNamedAtStartUp) {
    const std::string CR(1, char(13));
    fs::create_directories(dir_ / "Docs");
    std::ofstream(dir_ / "Docs" / "korvane.ins") << "guide\n";
    argument_recorder(dir_ / "myeditor");
    const fs::path settings = dir_ / ".qvt" / "zentr050.set";
    std::vector<std::string> lines = odx_test::file_lines(settings.string());
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find("<-- Environment Preferences -->") == std::string::npos) ++i;
    ASSERT_LT(i + 3, lines.size());
    lines[i + 3] = "myeditor";
    while (i < lines.size() && lines[i].find("<-- Profile Data Preferences -->") == std::string::npos) ++i;
    ASSERT_LT(i + 1, lines.size());
    lines[i + 1] = "broken";
    {
        std::ofstream out(settings);
        for (const std::string& l : lines) out << l << "\n";
    }
    const char* path = std::getenv("PATH");
    const std::string env = "KORVANE='" + dir_.string() + "' HOME='" + dir_.string() + "' PATH='" + dir_.string() + ":" +
                            (path ? path : "/usr/bin:/bin") + "' ";
    ASSERT_EQ(run_with_environment("command 40082\ncommand 40005\n", env), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Loading preferences file: ERROR: loading preferences file." + CR +
                                                 "Error reading setting of profiles data" + CR + "Default preferences will be used"}));
    EXPECT_EQ(commands(), (std::vector<std::string>{"myeditor " + (dir_ / "Docs" / "korvane.ins").string()}));

    fs::remove(settings);
    ASSERT_EQ(run_with_environment("command 40005\n", env), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Loading preferences file: WARNING: No preferences file." + CR +
                                                 "Default preferences will be used" + CR +
                                                 "Go to <Options> menu, click on <Preferences>" + CR +
                                                 "and then on <Save global preferences>"}));
}

// The folders read at start-up. A launcher file without a last-directory line keeps
// Zentrel's own one unread; without a suite folder no directory file is read at all; a
// second line of the engine's memory that holds a path replaces the first.
TEST_F(RootCommands, StartUpDirectoryFilesTakeTheirTurns) {
    struct Case {
        const char* name;
        bool suite;
        const char* korvbar;  // nullptr: none
        std::string memory;   // the engine's two lines
        std::string changed;  // the folder changed to at start ("" none)
        std::string pardit;   // the command of "Run Pardit"
    };
    const std::string d = dir_.string();
    const std::vector<Case> cases{
        {"launcher without LASTD", true, "! settings\n  Other = 1\n", "", "", d + "/pardit "},
        {"no suite folder", false, nullptr, d + "/jobs/\ngarnet.pcr\n", "", "/pardit "},
        {"memory with a path", true, nullptr, d + "/jobs/\n" + d + "/other/x.pcr\n", d + "/jobs",
         d + "/pardit " + d + "/other/x.pcr"},
        {"memory of a bare code", true, nullptr, d + "/jobs/\ngarnet.pcr\n", d + "/jobs", d + "/pardit " + d + "/jobs/garnet.pcr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / ".qvt");
        fs::remove(dir_ / ".korvane_dir");
        fs::create_directories(dir_ / ".qvt");
        fs::create_directories(dir_ / "jobs");
        std::ofstream(dir_ / ".qvt" / "zentrel.dir") << d << "/jobs\n";
        if (c.korvbar) std::ofstream(dir_ / ".qvt" / "korvbar.set") << c.korvbar;
        if (!c.memory.empty()) std::ofstream(dir_ / ".korvane_dir") << c.memory;
        argument_recorder(dir_ / "pardit");
        const char* path = std::getenv("PATH");
        const std::string env = std::string(c.suite ? "KORVANE='" + d + "' " : "-u KORVANE ") + "HOME='" + d + "' PATH='" + d +
                                ":" + (path ? path : "/usr/bin:/bin") + "' ";
        ASSERT_EQ(run_with_environment("command 40117\ncommand 40005\n", env), 0) << screen_;
        std::vector<std::string> changes;
        for (const std::string& l : calls("IOsDirChange")) changes.push_back(text_arg(l, "directory"));
        // The change back to the starting folder before the command line's file is not made.
        EXPECT_EQ(changes, c.changed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.changed});
        EXPECT_EQ(commands(), (std::vector<std::string>{c.pardit}));
    }
}

// The grid of the wavelengths is left by OK or Cancel only: its close box and the commands
// of the root window meanwhile are dropped. "Set all" and OK then give the pattern its
// wavelength, and the conversion to d-space asks for none.
TEST_F(RootCommands, TheWavelengthGridIsLeftByOkOrCancelOnly) {
    fs::copy_file(Synthetic / "synth_cw.xys", dir_ / "synth_cw.xys");
    ASSERT_EQ(session("command 40014\nfile @/synth_cw.xys\ncommand 40087\nclose 129\ncommand 40019\nfield 1327 1.54\n"
                      "button 1328\nbutton 1\ncommand 40017\ncommand 40005\n"),
              0)
        << screen_;
    int grids = 0;
    for (const std::string& l : calls("WDialogLoad")) grids += int_arg(l, "dialog") == 129 ? 1 : 0;
    EXPECT_EQ(grids, 1);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    bool converted = false;
    for (const std::string& l : calls("WMenuSetState"))
        if (int_arg(l, "item") == 40017 && int_arg(l, "kind") == 2 && int_arg(l, "value") == 1) converted = true;
    EXPECT_TRUE(converted) << "the d-space entry is checked";
}

// The "Set all" fields of the two constants grids, and the constants of the generator's
// set-up, start at zero, written in their formats.
TEST(ConstantsGrids, TheSetAllFieldsStartAtZero) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    struct Case {
        int dialog, field;
        const char* text;
    };
    for (const Case c : {Case{129, 1327, "0.0000"}, Case{135, 1306, "0.00"}, Case{135, 1307, "0.0000"}, Case{157, 1421, "0.0000"},
                         Case{157, 1422, "0.0000"}, Case{157, 1435, "0.0000"}}) {
        SCOPED_TRACE(c.field);
        std::string shown = "(none)";
        for (const gui::Dialog_Template& d : set.dialogs)
            if (d.id == c.dialog)
                for (const gui::Field_Template& f : d.fields)
                    if (f.id == c.field) shown = f.initial_text;
        EXPECT_EQ(shown, c.text);
    }
}

// The file dialogs of the File menu: their titles and filters as the menu gives them.
TEST_F(RootCommands, TheFileDialogsOfTheFileMenuHaveTheirTitlesAndFilters) {
    struct Case {
        const char* command;
        const char* title;
        const char* filter;
    };
    for (const Case& c : {Case{"40016", "Select PRF files to open", "Input PRF File (*.prf)|*.prf;*.kpf|"},
                          Case{"40157", "Select RawData file to open", "Input RawData File (*.pwe,*.pwh,*.pweo)|*.pwe;*.pwh|"}}) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(session(std::string("command ") + c.command + "\ncommand 40005\n"), 0) << screen_;
        const auto dialogs = calls("WSelectFile");
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(text_arg(dialogs[0], "title"), c.title);
        EXPECT_EQ(text_arg(dialogs[0], "filter"), c.filter);
    }
}

// The default push buttons of the dialogs of the x-space, the preferences, the clipboard,
// the reflection-position generator and the profile operations, which Enter presses.
TEST(ZentrelDialogs, EnterPressesTheirDefaultButtons) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    struct Case {
        int dialog, button;
    };
    for (const Case c : {Case{115, 1}, Case{128, 1267}, Case{129, 1}, Case{135, 1}, Case{157, 1}, Case{110, 1},
                         Case{119, 1}, Case{140, 1}, Case{141, 1}, Case{139, 1}, Case{159, 1532}}) {
        SCOPED_TRACE(c.dialog);
        std::vector<int> defaults;
        for (const gui::Dialog_Template& d : set.dialogs)
            if (d.id == c.dialog)
                for (const gui::Field_Template& f : d.fields)
                    if (f.default_button) defaults.push_back(f.id);
        EXPECT_EQ(defaults, std::vector<int>{c.button});
    }
}

// The grids of the profile-list and scaling dialogs take as many rows as the store holds.
TEST(ZentrelDialogs, TheProfileGridsTakeThreeThousandRows) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    for (const int grid : {1220, 1290, 1033, 1416, 1412}) {
        SCOPED_TRACE(grid);
        int most = -1;
        for (const gui::Dialog_Template& d : set.dialogs)
            for (const gui::Field_Template& f : d.fields)
                if (f.id == grid) most = f.most_rows;
        EXPECT_EQ(most, 3000);
    }
}

// The custom colours of the contour page: colour k is a "C" button 1463 + k beside its
// swatch 1443 + k, after a label with its number.
TEST(ZentrelDialogs, TheCustomContourColoursAreCButtonsLabelledWithTheirNumbers) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    const gui::Dialog_Template* page = nullptr;
    for (const gui::Dialog_Template& d : set.dialogs)
        if (d.id == 125) page = &d;
    ASSERT_NE(page, nullptr);
    const auto& f = page->fields;
    for (int k = 1; k <= 20; ++k) {
        SCOPED_TRACE(k);
        const auto button = std::find_if(f.begin(), f.end(), [k](const gui::Field_Template& t) { return t.id == 1463 + k; });
        ASSERT_NE(button, f.end());
        EXPECT_EQ(button->kind, gui::Field_Kind::PushButton);
        EXPECT_EQ(button->label, "C");
        ASSERT_GE(button - f.begin(), 2);
        EXPECT_EQ((button - 1)->id, 1443 + k);
        EXPECT_EQ((button - 2)->kind, gui::Field_Kind::Label);
        EXPECT_EQ((button - 2)->label, std::to_string(k));
    }
}

// The user's guides of the Help menu: the engine's manual is a popup of its two forms.
TEST(ZentrelMenu, TheManualOfTheEngineIsAPopupOfItsTwoForms) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    const gui::Menu_Item* guides = nullptr;
    for (const auto& [id, bar] : set.menus)
        if (id == 30001)
            for (const gui::Menu_Item& top : bar)
                if (top.text == "&Help")
                    for (const gui::Menu_Item& p : top.popup)
                        if (p.text == "User's guides") guides = &p;
    ASSERT_NE(guides, nullptr);
    std::vector<std::string> texts;
    for (const gui::Menu_Item& i : guides->popup) {
        texts.push_back(i.text);
        if (i.text == "Korvane Manual") {
            ASSERT_EQ(i.popup.size(), 2u);
            EXPECT_EQ(i.popup[0].id, 40085);
            EXPECT_EQ(i.popup[0].text, "PDF file");
            EXPECT_EQ(i.popup[1].id, 40084);
            EXPECT_EQ(i.popup[1].text, "HTML format");
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Korvane user's guide (ASCII)", "Korvane Manual", "Kaleidon user's guide"}));
}

// The two pattern exports sit in the File menu's popup "Save Data as...".
TEST(ZentrelMenu, ThePatternExportsArePopupSaveDataAsOfTheFileMenu) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    const gui::Menu_Item* exports = nullptr;
    for (const auto& [id, bar] : set.menus)
        if (id == 30001 && !bar.empty())
            for (const gui::Menu_Item& p : bar[0].popup)
                for (const gui::Menu_Item& q : p.popup)
                    if (q.id == 40208) exports = &p;
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(exports->text, "Save Data as...");
    ASSERT_EQ(exports->popup.size(), 2u);
    EXPECT_EQ(exports->popup[0].text, "Free Format File (.dat)");
    EXPECT_EQ(exports->popup[1].id, 40209);
    EXPECT_EQ(exports->popup[1].text, "XY / XYS Data File (.xys)");
}

// The cell fields of the generator take lengths of 0.00001 to 1000 and angles of 0 to 180.
TEST(ZentrelDialogs, TheGeneratorsCellFieldsHaveTheirRanges) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::zentrel(), "zentrel.res");
    struct Case {
        int field;
        double low, high;
    };
    for (const Case c : {Case{1423, 0.00001, 1000.0}, Case{1425, 0.00001, 1000.0}, Case{1427, 0.00001, 1000.0},
                         Case{1429, 0.0, 180.0}, Case{1432, 0.0, 180.0}, Case{1433, 0.0, 180.0}}) {
        SCOPED_TRACE(c.field);
        bool found = false;
        for (const gui::Dialog_Template& d : set.dialogs)
            if (d.id == 156)
                for (const gui::Field_Template& f : d.fields)
                    if (f.id == c.field) {
                        found = true;
                        EXPECT_TRUE(f.real_bounded);
                        EXPECT_DOUBLE_EQ(f.real_minimum, c.low);
                        EXPECT_DOUBLE_EQ(f.real_maximum, c.high);
                    }
        EXPECT_TRUE(found);
    }
}

}  // namespace
