// Zentrel runs the built engine: a control file refined and its profile file plotted
// (command 40135), and the engine's sequential mode over three copies of the garnet
// pattern composed in its dialog (toolbar command 40161), with the one-line script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/os/kit_os.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"
#include "zentrel/preferences.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

// Per block of a .seq file: the global chi-square and the refined a with its esd.
struct Seq_Values {
    std::vector<double> chi2, a, a_esd;
};
Seq_Values seq_values(const fs::path& seq) {
    Seq_Values v;
    std::ifstream in(seq);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "GLOBAL_CHI_2") {
            double x = 0;
            words >> x;
            v.chi2.push_back(x);
        }
        const auto name = first.find("Cell_A_ph1_pat1");
        if (name != std::string::npos && name > 0 && first.substr(name) == "Cell_A_ph1_pat1") {
            double x = 0, e = 0;
            words >> x >> e;
            v.a.push_back(x);
            v.a_esd.push_back(e);
        }
    }
    return v;
}

class RunSession : public odx_test::Window_Session_Test {
protected:
    RunSession() : Window_Session_Test(ZENTREL_PATH) {}
    void SetUp() override {
        Window_Session_Test::SetUp();
        prepare();
    }
    // The run's folder: the example, its three patterns, the engine and the preferences.
    void prepare() {
        const fs::path ex = fs::path(EXAMPLES_DIR) / "korvcon";
        fs::copy_file(ex / "garnet.pcr", dir_ / "garnet.pcr");
        fs::copy_file(ex / "garnet.raw", dir_ / "garnet.raw");
        for (int i = 1; i <= 3; ++i) fs::copy_file(ex / "garnet.raw", dir_ / ("run" + std::to_string(i) + ".raw"));
        fs::create_symlink(KORVCON_PATH, dir_ / "korvcon");
        // The suite folder is the run's folder; the console engine started without a terminal.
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
        EXPECT_FALSE(error) << message;
    }
    int session(const std::string& script, const std::string& backend = "headless") {
        const char* path = std::getenv("PATH");
        return run_with_environment(script,
                                    "HOME='" + dir_.string() + "' PATH='" + dir_.string() + ":" +
                                        (path ? path : "/usr/bin:/bin") + "' ",
                                    "", backend);
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> c;
        for (const std::string& l : calls("IOsCommand")) c.push_back(text_arg(l, "command"));
        return c;
    }
};

TEST_F(RunSession, ASequentialRunOfThreePatternsGivesTheEngineValuesAndItsScript) {
    const std::string script =
        "command 40161\nbutton 1400\nfile @/garnet.pcr\nfield 1407 run.raw\nfield 1401 1\nfield 1402 3\nfield 1736 1\n"
        "dialogsnapshot 151 @/dialog151.png\nbutton 1\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty());
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const std::string args = "seq " + (dir_ / "garnet").string() + " run.raw      1      3 N N N N N";
    ASSERT_EQ(commands(), (std::vector<std::string>{dir_.string() + "/korvcon " + args}));
    EXPECT_EQ(odx_test::file_text((dir_ / "garnet_KVseq.sh").string()), "korvcon " + args + "\n");

    // The engine's own run over the same series, in a folder of its own.
    const fs::path own = dir_ / "engine";
    fs::create_directories(own);
    // The engine rewrote the control file of the run: the original one.
    fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / "garnet.pcr", own / "garnet.pcr");
    for (const char* f : {"run1.raw", "run2.raw", "run3.raw"}) fs::copy_file(dir_ / f, own / f);
    const std::string direct = "cd '" + own.string() + "' && '" KORVCON_PATH "' seq garnet run.raw 1 3 N N N N N > screen.txt 2>&1";
    ASSERT_EQ(std::system(direct.c_str()), 0);
    const Seq_Values ours = seq_values(dir_ / "garnet.seq"), engine = seq_values(own / "garnet.seq");
    ASSERT_EQ(ours.chi2.size(), 3u);
    ASSERT_EQ(ours.a.size(), 3u);
    EXPECT_EQ(ours.chi2, engine.chi2);
    EXPECT_EQ(ours.a, engine.a);
    EXPECT_EQ(ours.a_esd, engine.a_esd);
    for (double a : ours.a) EXPECT_NEAR(a, 11.9, 0.5) << "garnet's cell";

    gui::Raster d;
    ASSERT_TRUE(gui::read_png((dir_ / "dialog151.png").string(), d));
    std::error_code ec;
    fs::create_directories(ZENTREL_PICTURES, ec);
    fs::copy_file(dir_ / "dialog151.png", fs::path(ZENTREL_PICTURES) / "run_dialog151.png", fs::copy_options::overwrite_existing, ec);
    EXPECT_GT(d.width, 200);
    std::size_t dark = 0;
    for (std::uint32_t p : d.pixels) dark += (p & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 500u) << "the texts of the dialog";
}

// The web items of the Help menu start the web navigator on the program's home page and,
// for both download items, on the download page.
TEST_F(RunSession, TheWebItemsOfTheHelpMenuStartTheWebNavigator) {
    fs::create_symlink("/bin/true", dir_ / "firefox");
    ASSERT_EQ(session("command 40130\ncommand 40080\ncommand 40079\ncommand 40005\n"), 0) << screen_;
    const std::vector<std::string> started = commands();
    ASSERT_EQ(started.size(), 3u) << screen_;
    EXPECT_EQ(started[0].rfind("firefox https://", 0), 0u) << started[0];
    EXPECT_NE(started[1], started[0]);
    EXPECT_EQ(started[2], started[1]);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

TEST_F(RunSession, CancelledSequentialDialogRunsNothing) {
    ASSERT_EQ(session("command 40161\nfield 1326 garnet\nbutton 2\ncommand 40005\n"), 0) << screen_;
    EXPECT_TRUE(commands().empty());
    EXPECT_FALSE(fs::exists(dir_ / "garnet.seq"));
    EXPECT_TRUE(boxes().size() <= 1u) << "Cancelled is not shown";
}

TEST_F(RunSession, TheEngineRefinesAControlFileAndItsProfileFileIsPlotted) {
    const std::string script = "command 40135\nfile @/garnet.pcr\nfile @/garnet.raw\nsnapshot 0 @/run.png\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    // The console engine: the bare code and data names and " lprompt".
    ASSERT_EQ(commands(), (std::vector<std::string>{"env korvcon garnet garnet.raw lprompt"}));
    EXPECT_TRUE(fs::exists(dir_ / "garnet.prf"));
    bool single = false;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 5 && text_arg(l, "text") == "single") single = true;
    EXPECT_TRUE(single);
    gui::Raster r;
    ASSERT_TRUE(gui::read_png((dir_ / "run.png").string(), r));
    long green = 0, red = 0;
    for (std::uint32_t p : r.pixels) {
        green += (p & 0xFFFFFF) == 0x008000;
        red += (p & 0xFFFFFF) == 0xFF0000;
    }
    EXPECT_GT(red, 300) << "the observed curve";
    EXPECT_GT(green, 50) << "the reflection ticks";
}

// A control file in a folder whose name holds a blank: the sequential command gives it as
// one argument, and the script quotes it for the shell, which reads the same words.
TEST_F(RunSession, AControlFileInAFolderWithABlankIsOneArgumentOfTheSequentialRunAndItsScript) {
    const fs::path runs = dir_ / "my runs";
    fs::create_directories(runs);
    fs::copy_file(dir_ / "garnet.pcr", runs / "garnet.pcr");
    const std::string script = "command 40161\nbutton 1400\nfile @/my runs/garnet.pcr\nfield 1407 run.raw\nfield 1401 1\n"
                               "field 1402 3\nfield 1736 1\nbutton 1\ncommand 40005\n";
    ASSERT_EQ(session(script), 0) << screen_;
    const std::string control = (runs / "garnet").string();
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0], dir_.string() + "/korvcon seq \"" + control + "\" run.raw      1      3 N N N N N");
    const std::vector<std::string> words = gui::command_words(commands()[0]);
    ASSERT_EQ(words.size(), 11u);
    EXPECT_EQ(words[2], control);
    for (const std::string& l : journal_) EXPECT_EQ(l.find("error="), std::string::npos) << l;
    const fs::path sh = runs / "garnet_KVseq.sh";
    EXPECT_EQ(odx_test::file_text(sh.string()), "korvcon seq '" + control + "' run.raw      1      3 N N N N N\n");
    // The shell reads the script's words as the kit split the command line.
    const fs::path stub = dir_ / "stub";
    fs::create_directories(stub);
    std::ofstream(stub / "korvcon") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "words.txt").string() << "'\n";
    fs::permissions(stub / "korvcon", fs::perms::owner_all);
    const std::string again = "PATH='" + stub.string() + ":/usr/bin:/bin' sh '" + sh.string() + "'";
    ASSERT_EQ(std::system(again.c_str()), 0);
    std::string expected;
    for (std::size_t k = 1; k < words.size(); ++k) expected += words[k] + "\n";
    EXPECT_EQ(odx_test::file_text((dir_ / "words.txt").string()), expected);
}

// A control file and a data file whose names hold blanks, in a folder that is not the
// working one: the engine runs in that folder on the bare names, each one argument, and
// the profile file it leaves there is the one shown.
TEST_F(RunSession, TheEngineRunsInTheFolderOfTheControlFileOnNamesWithBlanks) {
    const fs::path runs = dir_ / "my runs";
    fs::create_directories(runs);
    fs::copy_file(dir_ / "garnet.pcr", runs / "my garnet.pcr");
    fs::copy_file(dir_ / "garnet.raw", runs / "my garnet.raw");
    ASSERT_EQ(session("command 40135\nfile @/my runs/my garnet.pcr\nfile @/my runs/my garnet.raw\ncommand 40005\n"), 0)
        << screen_;
    ASSERT_EQ(commands(), (std::vector<std::string>{"env korvcon \"my garnet\" \"my garnet.raw\" lprompt"}));
    EXPECT_EQ(gui::command_words(commands()[0]),
              (std::vector<std::string>{"env", "korvcon", "my garnet", "my garnet.raw", "lprompt"}));
    EXPECT_TRUE(fs::exists(runs / "my garnet.prf"));
    EXPECT_FALSE(fs::exists(dir_ / "my garnet.prf"));
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    bool single = false;
    for (const std::string& l : calls("WindowStatusBarString"))
        if (int_arg(l, "part") == 5 && text_arg(l, "text") == "single") single = true;
    EXPECT_TRUE(single);
}

// A data file chosen in another folder than the control file's keeps its folder on the
// command line (the engine runs in the control file's folder); one beside the control
// file is given by its bare name.
TEST_F(RunSession, ADataFileOfAnotherFolderKeepsItsFolder) {
    fs::remove(dir_ / "korvcon");
    std::ofstream(dir_ / "korvcon") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir_ / "korvcon", fs::perms::owner_all);
    for (const char* sub : {"runs", "data"}) fs::create_directories(dir_ / sub);
    std::ofstream(dir_ / "runs" / "cal.pcr") << "COMM a\n!Job Npr Nph\n   0   7   1\n";
    std::ofstream(dir_ / "runs" / "beside.xy") << "1 2\n";
    std::ofstream(dir_ / "data" / "obs.xy") << "1 2\n";
    struct Case {
        std::string data, argument;
    };
    for (const Case& c : {Case{"data/obs.xy", (dir_ / "data" / "obs.xy").string()}, Case{"runs/beside.xy", "beside.xy"}}) {
        SCOPED_TRACE(c.data);
        ASSERT_EQ(session("command 40135\nfile @/runs/cal.pcr\nfile @/" + c.data + "\ncommand 40005\n"), 0) << screen_;
        EXPECT_EQ(commands(), (std::vector<std::string>{"env korvcon cal " + c.argument + " lprompt"}));
    }
}

// Which control files are run with a data argument, told by a stub engine that runs no
// refinement: "NPATT" among the first four lines or a job code of magnitude 2 or 3 after
// "!Job" (also when "!Job" is the sixth line) runs without one; a .new file is copied to
// its .pcr first. The stub leaves a profile file only under the name of a multi-pattern
// run's first pattern, which is then the one read.
TEST_F(RunSession, TheControlFileTellsWhetherTheEngineIsGivenADataFile) {
    fs::remove(dir_ / "korvcon");
    std::ofstream(dir_ / "korvcon") << "#!/bin/sh\n[ \"$1\" = multi ] && echo nothing > multi_1.prf\nexit 0\n";
    fs::permissions(dir_ / "korvcon", fs::perms::owner_all);
    struct Case {
        std::string file, text, command, box;
    };
    const std::vector<Case> cases = {
        {"npatt.pcr", "COMM a\n! x\nNPATT 2 1 1\n", "env korvcon npatt lprompt", "PRF File not found"},
        {"late.pcr", "COMM a\n! x\n! y\n! z\nNPATT 2 1 1\n", "env korvcon late late lprompt", "PRF File not found"},
        {"minus3.pcr", "COMM a\n!Job Npr Nph\n  -3   7   1\n", "env korvcon minus3 lprompt", "PRF File not found"},
        {"two.pcr", "COMM a\n!Job Npr Nph\n   2   7   1\n", "env korvcon two lprompt", "PRF File not found"},
        {"one.pcr", "COMM a\n!Job Npr Nph\n  -1   7   1\n", "env korvcon one one lprompt", "PRF File not found"},
        {"sixth.pcr", "COMM a\n! 2\n! 3\n! 4\n! 5\n!Job Npr\n   3   7\n", "env korvcon sixth lprompt",
         "PRF File not found"},
        {"copied.new", "COMM a\n!Job Npr Nph\n   2   7   1\n", "env korvcon copied lprompt", "PRF File not found"},
        {"multi.pcr", "COMM a\nNPATT 2 1 1\n", "env korvcon multi lprompt", "Unknown PRF Format"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir_ / c.file) << c.text;
        const std::string stem = c.file.substr(0, c.file.find('.'));
        std::ofstream(dir_ / (stem + ".dat")) << "data\n";
        ASSERT_EQ(session("command 40135\nfile @/" + c.file + "\ncommand 40005\n"), 0) << screen_;
        EXPECT_EQ(commands(), (std::vector<std::string>{c.command})) << c.file;
        const std::vector<std::string> b = boxes();
        ASSERT_EQ(b.size(), 2u) << c.file;
        EXPECT_EQ(b[0], "Error Message: " + c.box) << c.file;
        EXPECT_EQ(b[1], "Error Message: Error loading PRF file ...") << c.file;
    }
    EXPECT_EQ(odx_test::file_text((dir_ / "copied.pcr").string()), "COMM a\n!Job Npr Nph\n   2   7   1\n");
}

// The sequential command as the dialog composes it: a typed control-file name as typed,
// an empty data code adding no word, the numbers in six columns, every box ticked and the
// temperature file chosen with its button, by its name alone (no script asked for, none
// written).
TEST_F(RunSession, TheSequentialCommandTakesTheFieldsAsTypedAndTheBoxesInOrder) {
    const std::string script = "command 40161\nfield 1326 garnet\nfield 1401 1\nfield 1402 20\nfield 1403 1\n"
                               "field 1404 1\nfield 1405 1\nfield 1406 1\nfield 1710 1\nbutton 1711\nfile @/temps.txt\n"
                               "button 1\ncommand 40005\n";
    const auto stub_engine = [this] {
        fs::remove(dir_ / "korvcon");
        std::ofstream(dir_ / "korvcon") << "#!/bin/sh\nexit 0\n";
        fs::permissions(dir_ / "korvcon", fs::perms::owner_all);
        std::ofstream(dir_ / "temps.txt") << "300\n";
    };
    stub_engine();
    ASSERT_EQ(session(script), 0) << screen_;
    // The temperature file by its name alone, without the folder the dialog gave.
    EXPECT_EQ(commands(),
              (std::vector<std::string>{dir_.string() + "/korvcon seq garnet      1     20 Y Y Y Y Y -temp temps.txt"}));
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_FALSE(fs::exists(dir_ / "garnet_KVseq.sh"));
    // The dialog stands centred and semi-modeless.
    const std::vector<std::string> placed = calls("WDialogPlace"), shown = calls("WDialogShow");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(int_arg(placed[0], "dialog"), 151);
    EXPECT_EQ(int_arg(placed[0], "placement"), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(int_arg(shown[0], "type"), 3);
    // The same session on FLTK under Xvfb: the same journal.
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!odx_test::tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::vector<std::string> headless = journal_;
    use("fbk");
    prepare();
    stub_engine();
    ASSERT_EQ(session(script, "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    expect_same_journal(headless, journal_);
}

}  // namespace
