// End-to-end tests of korvbar: the built launcher in a folder of its own with stub programs
// on PATH that record how they were started, a settings folder (HOME) and a suite folder
// (KORVANE) of the test's own, driven by a script of events on the headless backend (and
// on FLTK under Xvfb); its journal of kit calls, the files it writes and what the stubs saw.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "korvbar_resources.h"
#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::call_is;
using odx_test::int_arg;
using odx_test::lines_of;
using odx_test::text_arg;
using odx_test::tool_exists;

std::string contents(const fs::path& p) { return odx_test::file_text(p.string()); }

void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Program words the launcher may start; each stub appends "<word>|<arguments>" to the log.
const char* const Stub_Programs[] = {"pardit", "spacefind", "latticor", "wvalsum", "wtensora", "gdensmap",
                                     "ardvell", "bnsquery", "dicvol06", "treor90", "kvexa", "stackfold",
                                     "korvwin", "korvcon", "densmap", "zentrel-2006", "kaleidon", "VESTA",
                                     "xterm", "gsumbrel", "tavrex", "bodyfit", "firefox", "xdg-open", "gnome-open", "myeditor"};

const char* const Console_Programs[] = {"ardvell", "bnsquery", "dicvol06", "treor90", "kvexa", "stackfold",
                                        "korvcon", "tavrex", "bodyfit"};

class KorvbarTest : public odx_test::Window_Session_Test {
protected:
    KorvbarTest() : Window_Session_Test(KORVBAR_PATH) {}

    void SetUp() override {
        Window_Session_Test::SetUp();
        await_started_programs_ = true;
        home_ = root_ / "home";
        suite_ = root_ / "suite";
        bin_ = root_ / "bin";
        log_ = root_ / "stubs.log";
        fs::create_directories(home_);
        fs::create_directories(suite_);
        fs::create_directories(bin_);
        for (const char* p : Stub_Programs) stub(p);
        // The suite's console programs are started from the suite folder.
        for (const char* p : Console_Programs) stub(p, suite_);
    }

    void stub(const std::string& word) { stub(word, bin_); }
    void stub(const std::string& word, const fs::path& folder) {
        const fs::path s = folder / word;
        std::ofstream(s) << "#!/bin/sh\necho \"" << word << "|$*\" >> '" << log_.string() << "'\n";
        fs::permissions(s, fs::perms::owner_all);
    }

    void settings(const std::string& text) { write_file(home_ / ".qvt" / "korvbar.set", text); }
    std::string written_settings() const { return contents(home_ / ".qvt" / "korvbar.set"); }

    // Runs korvbar in dir_ with its arguments; the folder stands for "@" in the script.
    int session(const std::string& script, const std::string& args = "", const std::string& backend = "headless") {
        return run_with_environment(script,
                                    "HOME='" + home_.string() + "' KORVANE='" + suite_.string() + "' PATH='" +
                                        bin_.string() + ":/usr/bin:/bin' ",
                                    args, backend);
    }

    // The commands handed to the kit's process start, with their modes.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const std::string& l : calls("IOsCommand"))
            out.push_back(text_arg(l, "command") + " @" + std::to_string(int_arg(l, "mode")));
        return out;
    }

    // The stubs' log: a session ends when the programs it started without waiting have.
    std::set<std::string> started() const {
        std::set<std::string> out;
        for (std::string l : lines_of(contents(log_)))
            out.insert(std::regex_replace(std::regex_replace(l, std::regex(bin_.string() + "/"), ""),
                                          std::regex("-e " + suite_.string() + "/"), "-e "));
        return out;
    }

    // The last state given to each menu item.
    std::map<int, int> menu_states() const {
        std::map<int, int> out;
        for (const std::string& l : calls("WMenuSetState")) out[int_arg(l, "item")] = int_arg(l, "value");
        return out;
    }

    std::vector<std::string> status(int part) const {
        std::vector<std::string> out;
        for (const std::string& l : calls("WindowStatusBarString"))
            if (int_arg(l, "part") == part) out.push_back(text_arg(l, "text"));
        return out;
    }

    fs::path home_, suite_, bin_, log_;
};

std::string q(const std::string& s) { return "\"" + s + "\""; }

// A folder as status part 2 shows it.
std::string shortened(const std::string& d) { return d.size() < 76 ? d : d.substr(0, 5) + "..." + d.substr(d.size() - 67); }

TEST_F(KorvbarTest, TheSettingsFileIsReadAndWrittenBackLineForLine) {
    settings(
        "! my settings\n"
        "r_zentrel2006   !only this flag of the zentrel keys\n"
        "   r_densmap\n"
        "  Editor =\n"
        "  VESTA = /opt/vesta/VESTA\n"
        "  Browser =\n"
        "  Prefix =\n"
        "  Behaviour = onTop\n"
        "  Tools Defined = /usr/bin/gnuplot -persist a=b Text= Gnuplot plots\n"
        "  Tools Defined = octave-with-a-very-long-name-for-its-label\n"
        "  Tools Defined = three Text= Three\n"
        "  Tools Defined = four Text= Four\n"
        "  some other line\n"
        "  LastDirectory = " + dir_.string() + "\n");
    ASSERT_EQ(session(""), 0) << screen_;
    EXPECT_TRUE(calls("ResourceFault").empty()) << screen_;
    const std::string expected =
        "! Behaviour of programs after running Korvane from the Toolbar\n"
        "r_densmap     !Run densmap after Korvane\n"
        "r_zentrel2006 !Run Zentrel -2006 after Korvane\n"
        " \n"
        "! External ASCII Editor for the Toolbar\n"
        "  Editor = \n"
        " \n"
        "! Executable VESTA program\n"
        "  VESTA = /opt/vesta/VESTA\n"
        " \n"
        "! Browser program version\n"
        "  Browser = firefox\n"
        " \n"
        "! PDF Viewer program\n"
        "  PDFViewer = \n"
        " \n"
        "! PS Viewer program version\n"
        "  PSViewer = \n"
        " \n"
        "! Behaviour of the toolbar (Always on Top - onTop, or Expose)\n"
        "  Behaviour = onTop\n"
        " \n"
        "! Prefix for launching console programs\n"
        "  Prefix = xterm -geometry 140 -bg black -fg green -e\n"
        " \n"
        "! External Programs\n"
        "  Tools Defined = /usr/bin/gnuplot -persist a=b Text= Gnuplot plots\n"
        "  Tools Defined = octave-with-a-very-long-name-for-its-label Text= octave-with-a-very-l\n"
        "  Tools Defined = three Text= Three\n"
        " \n"
        "! Last Working Directory\n"
        "  LastDirectory = " + dir_.string() + "\n"
        " \n";
    EXPECT_EQ(written_settings(), expected);
    // The three slots of the External Programs menu carry the labels.
    std::vector<std::string> texts;
    for (const std::string& l : calls("WMenuSetString")) texts.push_back(std::to_string(int_arg(l, "item")) + " " + text_arg(l, "text"));
    EXPECT_EQ(texts, (std::vector<std::string>{"40117 Gnuplot plots", "40112 octave-with-a-very-l", "40114 Three"}));
    // The quit question was asked and answered by its default button.
    ASSERT_EQ(calls("WMessageBox").size(), 1u);
    EXPECT_EQ(text_arg(calls("WMessageBox")[0], "title"), "Exit");
    EXPECT_EQ(text_arg(calls("WMessageBox")[0], "message"), "Do you really want to quit the Korvane Suite toolbar ?");
    // The file written reads back to the same settings: a blank value after "= " stays blank.
    ASSERT_EQ(session(""), 0) << screen_;
    EXPECT_EQ(written_settings(), expected);
}

TEST_F(KorvbarTest, NoSettingsFileGivesTheDefaultsAndAnsweringNoKeepsTheToolbarRunning) {
    ASSERT_EQ(session("close\nanswer no\ncommand 40009\n"), 0) << screen_;
    EXPECT_EQ(calls("WMessageBox").size(), 1u) << "the exit command asks nothing";
    const std::string written = written_settings();
    EXPECT_EQ(written.substr(0, 65), "! Behaviour of programs after running Korvane from the Toolbar\n \n");
    EXPECT_NE(written.find("  Prefix = xterm -geometry 140 -bg black -fg green -e\n"), std::string::npos);
    EXPECT_EQ(written.find("External Programs"), std::string::npos);
    // The window: title, menu, toolbar and the eight parts of the status bar.
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_EQ(text_arg(calls("WindowOpen")[0], "title"), "Korvane Suite ToolBar");
    EXPECT_EQ(int_arg(calls("WindowOpen")[0], "status"), 8);
    EXPECT_EQ(status(1), std::vector<std::string>{"Working Directory:"});
    EXPECT_EQ(status(2), std::vector<std::string>{shortened(dir_.string() + "/")});
    EXPECT_EQ(status(4), std::vector<std::string>{""});
    ASSERT_EQ(status(8).size(), 1u);
    EXPECT_TRUE(std::regex_match(status(8)[0], std::regex("[0-3][0-9]/[01][0-9]/20[0-9][0-9]"))) << status(8)[0];
    // Three undefined external programs.
    for (const std::string& l : calls("WMenuSetString")) EXPECT_EQ(text_arg(l, "text"), "---- Not Defined ----");
    EXPECT_EQ(menu_states()[40117], 0);
}

// One toolbar of 25 buttons in the order of the suite's programs, its groups parted by
// separator gaps (before Sumbrel, Pardit, gdensmap, VESTA and the web button).
TEST(KorvbarResources, OneToolbarHoldsTheTwentyFiveButtonsInSixGroups) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::korvbar(), "korvbar.res");
    ASSERT_EQ(set.toolbars.size(), 1u);
    EXPECT_EQ(set.toolbars[0].first, 30101);
    const std::vector<int> commands{40005, 40003, 40006, 40007, 40102, 40109, 40118, 40103, 40119,
                                    40104, 40053, 40120, 40108, 40111, 40107, 40105, 40101, 40110,
                                    40113, 40133, 40116, 40117, 40112, 40114, 40013};
    std::vector<int> ids, gaps;
    for (std::size_t i = 0; i < set.toolbars[0].second.size(); ++i) {
        ids.push_back(set.toolbars[0].second[i].id);
        if (set.toolbars[0].second[i].gap_before) gaps.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(ids, commands);
    EXPECT_EQ(gaps, (std::vector<int>{3, 8, 16, 21, 25}));
}

// The window opens at (10, 10), above the others when the settings say onTop; the popup of
// the external programs opens only when one is defined.
TEST_F(KorvbarTest, TheWindowStaysOnTopAsTheSettingsSayAndTheExternalProgramsPopupFollowsTheTools) {
    const struct {
        const char* behaviour;
        const char* tools;
        bool on_top;
        int popup;
    } cases[] = {
        {"onTop", "  Tools Defined = /usr/bin/gnuplot -persist Text= Gnuplot\n", true, 1},
        {"Expose", "", false, 0},
    };
    for (const auto& c : cases) {
        settings(std::string("  Behaviour = ") + c.behaviour + "\n" + c.tools);
        ASSERT_EQ(session(""), 0) << screen_;
        ASSERT_EQ(calls("WindowOpen").size(), 1u);
        const std::string open = calls("WindowOpen")[0];
        EXPECT_EQ(int_arg(open, "x"), 10) << open;
        EXPECT_EQ(int_arg(open, "y"), 10) << open;
        EXPECT_EQ((int_arg(open, "flags") & gui::StayOnTop) != 0, c.on_top) << open;
        ASSERT_EQ(menu_states().count(40044), 1u) << c.behaviour;
        EXPECT_EQ(menu_states()[40044], c.popup) << c.behaviour;
    }
}

TEST_F(KorvbarTest, TheCommandLineSplitsTheFileAtItsFirstDotAndTheSelectionsSplitAsTheirKindSays) {
    write_file(dir_ / "data" / "run.1.pcr", "x\n");
    ASSERT_EQ(session("command 40005\nfile @/data/run.1.pcr\ncommand 40018\nfile @/data/run.1.pcr\n"
                      "command 40018\nfile cancel\ncommand 40055\n",
                      "data/run.1.pcr"),
              0)
        << screen_;
    // The command line: code run, type 1.pcr as typed; Search Input Files: run.1 and PCR;
    // the PCR item: run and 1.PCR; cancelled: nothing; removed: blanks.
    EXPECT_EQ(status(4), (std::vector<std::string>{"run", "run.1", "run", ""}));
    EXPECT_EQ(status(6), (std::vector<std::string>{"1.pcr", "PCR", "1.PCR", ""}));
    // The folder of the command line as it was typed.
    EXPECT_EQ(status(2)[0], "data/");
    EXPECT_EQ(status(2)[1], shortened((dir_ / "data").string() + "/"));
    // Search Input Files saves the settings at once, with the data folder as the last one.
    EXPECT_NE(written_settings().find("  LastDirectory = " + (dir_ / "data").string() + "\n"), std::string::npos);
    for (const std::string& l : calls("WSelectFile")) EXPECT_EQ(text_arg(l, "title"), "Select Korvane Suite Files");
}

TEST_F(KorvbarTest, ThreeArgumentsTakeNoFileAndALongFolderIsShortened) {
    std::string name = "folder_of_a_long_name_";
    while ((dir_ / name).string().size() < 100) name += "x";
    fs::create_directories(dir_ / name);
    write_file(dir_ / name / "x.pcr", "x\n");
    ASSERT_EQ(session("command 40043\nfile @/" + name + "\n", "a.pcr b c"), 0) << screen_;
    EXPECT_EQ(status(4), std::vector<std::string>{""});
    const std::string full = (dir_ / name).string() + "/";
    ASSERT_EQ(status(2).size(), 2u);
    EXPECT_EQ(status(2)[1], full.substr(0, 5) + "..." + full.substr(full.size() - 67));
    EXPECT_EQ(status(2)[1].size(), 75u);
    // The new folder's files enable the items: only PCR.
    EXPECT_EQ(menu_states()[40018], 1);
    EXPECT_NE(written_settings().find("  LastDirectory = " + (dir_ / name).string() + "\n"), std::string::npos);
}

// The last session's folder in the settings (written without its separator) is the working
// folder of a launcher started without a file: it is completed with the separator, the
// file-type items follow its files and it is saved again as the last folder.
TEST_F(KorvbarTest, TheLastSessionsFolderIsTheWorkingFolderAgain) {
    const fs::path elsewhere = root_ / "elsewhere";
    write_file(elsewhere / "old.pcr", "x\n");
    settings("! Last Working Directory\n  LastDirectory = " + elsewhere.string() + "\n");
    ASSERT_EQ(session(""), 0) << screen_;
    ASSERT_FALSE(status(2).empty());
    EXPECT_EQ(status(2)[0], shortened(elsewhere.string() + "/"));
    EXPECT_EQ(menu_states()[40018], 1);
    EXPECT_NE(written_settings().find("  LastDirectory = " + elsewhere.string() + "\n"), std::string::npos)
        << written_settings();
}

TEST_F(KorvbarTest, TheFileTypeItemsAreEnabledByTheFilesOfTheWorkingDirectory) {
    for (const char* f : {"x.pcr", "y.xy", "z.kup", "w.cfl"}) write_file(dir_ / f, "x\n");
    ASSERT_EQ(session(""), 0) << screen_;
    const auto states = menu_states();
    const int file_items[] = {40029, 40017, 40032, 40036, 40035, 40034, 40135, 40039, 40022, 40019, 40126, 40059, 40030,
                              40048, 40042, 40041, 40051, 40038, 40031, 40027, 40020, 40023, 40057, 40024, 40018, 40056,
                              40052, 40037, 40040, 40065, 40021, 40033, 40026, 40025, 40066, 40028, 40131};
    int enabled = 0;
    for (int id : file_items) {
        ASSERT_TRUE(states.count(id)) << id;
        enabled += states.at(id);
    }
    // x.pcr: PCR; w.cfl: CFL (the KVS item lists .cfl files but is enabled by .kvs only);
    // y.xy does not enable XY, z.kup not SUP.
    EXPECT_EQ(states.at(40018), 1);
    EXPECT_EQ(states.at(40035), 1);
    EXPECT_EQ(enabled, 2);
}

TEST_F(KorvbarTest, EachProgramStartsOnTheFileOfItsKindOrWithoutOne) {
    for (const char* f : {"abc.pcr", "abc.buf", "abc.cif", "abc.cfl", "abc.smb", "abc.inp", "abc.dic"})
        write_file(dir_ / f, "x\n");
    settings("  Prefix = xterm -e\n");
    ASSERT_EQ(session("command 40103\ncommand 40132\ncommand 40007\ncommand 40113\ncommand 40101\ncommand 40110\n"
                      "command 40105\ncommand 40125\ncommand 40102\ncommand 40044\ncommand 40115\ncommand 40108\n"
                      "command 40119\ncommand 40006\ncommand 40013\n",
                      "abc.pcr"),
              0)
        << screen_;
    const std::string k = suite_.string() + "/";
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              q("pardit") + "  abc.pcr @0",
                              "xterm -e " + q(k + "ardvell") + "  abc.buf @0",
                              q("spacefind") + " @0",
                              q("latticor") + " @0",
                              q("wvalsum") + "  abc.cfl @0",
                              q("wtensora") + "  abc.smb @0",
                              q("gdensmap") + "  abc.inp @0",
                              "xterm -e " + q(k + "bnsquery") + " @0",
                              "xterm -e " + q(k + "dicvol06") + "  abc.dic @0",
                              q("solidor") + " @0",
                              q("gsumbrel") + " @0",
                              "firefox  https://www.korvane-suite.org/sites/korvane/php/downloads.html @0",
                          }));
    // solidor is not there: its start fails without a box; Zentrel and the newer Pardit say
    // why they start nothing.
    for (const std::string& l : calls("IOsCommand"))
        EXPECT_EQ(l.find("error=") != std::string::npos, l.find("solidor") != std::string::npos) << l;
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Information Message: Sorry, this version of Zentrel does not work with Linux/MacOS!\r\nPlease use "
                           "Zentrel 2006 instead.",
                           "Information Message: Sorry, this version of Pardit is not implemented yet!",
                           "Exit: Do you really want to quit the Korvane Suite toolbar ?"}));
    // Every stub started, with the arguments the command line gave it.
    const auto log = started();
    EXPECT_EQ(log, (std::set<std::string>{"pardit|abc.pcr", "xterm|-e ardvell abc.buf", "spacefind|", "latticor|",
                                          "wvalsum|abc.cfl", "wtensora|abc.smb", "gdensmap|abc.inp", "xterm|-e bnsquery",
                                          "xterm|-e dicvol06 abc.dic", "gsumbrel|",
                                          "firefox|https://www.korvane-suite.org/sites/korvane/php/downloads.html"}));
}

// A folder or file with a blank reaches the program as one argument: the file manager gets
// the working folder, the programs and the engine's console run their file of the code.
TEST_F(KorvbarTest, AFolderOrFileWithABlankIsOneArgument) {
    use("my data");
    for (const char* f : {"my abc.pcr", "my abc.cfl", "my abc.dat"}) write_file(dir_ / f, "x\n");
    settings("  Prefix = xterm -e\nr_korvcon\n");
    // This pardit says how many arguments it got and what the first is.
    std::ofstream(bin_ / "pardit") << "#!/bin/sh\necho \"pardit|$#|$1\" >> '" << log_.string() << "'\n";
    ASSERT_EQ(session("command 40122\ncommand 40103\ncommand 40107\ncommand 40104\n", "'my abc.pcr'"), 0) << screen_;
    const std::string k = suite_.string() + "/";
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              "gnome-open " + q(dir_.string() + "/") + " @0",
                              q("pardit") + "  " + q("my abc.pcr") + " @0",
                              q("kaleidon") + "  " + q("my abc.cfl") + " @0",
                              "xterm -e " + q(k + "korvcon") + "  " + q("my abc") + " " + q("my abc") + " lprompt @2",
                          }));
    EXPECT_EQ(started().count("pardit|1|my abc.pcr"), 1u);
}

// The manuals of the Help menu: help pages in the help folder (the kit's help display, or
// the opener for the pages that always take it), PDF documents in the documents folder by
// the opener or the help display as each asks, and the pages of the folder above the help
// folder and of the Tavrex folder.
TEST_F(KorvbarTest, EachManualOpensItsDocumentTheWayItsKindAsks) {
    const std::string k = suite_.string() + "/";
    struct Row {
        int command;
        std::string path;
        bool opener;  // the desktop's opener, else the kit's help display
    };
    const std::vector<Row> rows = {
        {40074, k + "Html/tensora.html", true},    {40083, k + "Html/spacefind.html", false},
        {40062, k + "Html/densmap.html", false},   {40077, k + "Docs/tensora.pdf", true},
        {40064, k + "Docs/Stackfold_Manual.pdf", true}, {40075, k + "Docs/sumbrel.pdf", false},
        {40137, k + "Docs/Computational_aspects_PDF_refinement.pdf", false},
        {40050, k + "pardit_htman/index.htm", false}, {40072, k + "Html/Tavrex/tavrex.html", false},
        {40060, k + "Docs/Korvane_News.htm", false},
    };
    std::string script;
    for (const Row& r : rows) {
        write_file(r.path, "x\n");
        script += "command " + std::to_string(r.command) + "\n";
    }
    ASSERT_EQ(session(script), 0) << screen_;
    // The opener is awaited, started directly: it goes to the stubs' log, the help display
    // to the journal.
    std::vector<std::string> helped, expected_help;
    std::set<std::string> expected_opened;
    for (const std::string& l : journal_)
        if (odx_test::call_is(l, "WHelpFile")) helped.push_back(text_arg(l, "filename"));
    for (const Row& r : rows) {
        if (r.opener) expected_opened.insert("xdg-open|" + r.path);
        else expected_help.push_back(r.path);
    }
    EXPECT_EQ(helped, expected_help);
    EXPECT_EQ(started(), expected_opened);
    EXPECT_TRUE(calls("IOsCommand").empty());
}

// The buttons that start others by the suite's names, and the starts that cannot be made:
// Sk starts stackfold; Ve without a VESTA program starts nothing; a blank browser line is
// the default browser; a browser or a VESTA that is not there fails to start, and no start
// shows a box.
TEST_F(KorvbarTest, AStartThatCannotBeMadeEndsSilently) {
    write_file(dir_ / "abc.pcr", "x\n");
    write_file(dir_ / "abc.stkd", "x\n");
    settings("  Prefix = xterm -e\n  Browser =\n");
    ASSERT_EQ(session("command 40053\ncommand 40116\ncommand 40013\ncommand 40009\n", "abc.pcr"), 0) << screen_;
    const std::string page = "https://www.korvane-suite.org/sites/korvane/php/downloads.html";
    EXPECT_EQ(commands(), (std::vector<std::string>{"xterm -e " + q(suite_.string() + "/stackfold") + "  abc.stkd @0",
                                                    "firefox  " + page + " @0"}));
    EXPECT_EQ(started(), (std::set<std::string>{"xterm|-e stackfold abc.stkd", "firefox|" + page}));
    EXPECT_TRUE(boxes().empty());

    use("nobrowser");
    settings("  Browser = no-such-browser --new-window\n  VESTA = /opt/none/VESTA\n");
    ASSERT_EQ(session("command 40013\ncommand 40116\ncommand 40077\ncommand 40009\n"), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"no-such-browser --new-window  " + page + " @0", q("/opt/none/VESTA") + " @0"}));
    // A missing document is said on the standard output only.
    EXPECT_NE(screen_.find("File not found: " + suite_.string() + "/Docs/tensora.pdf\n"), std::string::npos) << screen_;
    // Nothing more was started.
    EXPECT_EQ(started(), (std::set<std::string>{"xterm|-e stackfold abc.stkd", "firefox|" + page}));
    EXPECT_TRUE(boxes().empty());
}

// Without a current file no program gets a file; a console program always goes through the
// prefix, which fails to start without its terminal program, and no box says so.
TEST_F(KorvbarTest, WithoutACurrentFileNoProgramGetsAFileAndAConsoleProgramAlwaysGoesThroughThePrefix) {
    write_file(dir_ / "abc.pcr", "x\n");
    settings("  Prefix = no-such-terminal -e\n");
    ASSERT_EQ(session("command 40103\ncommand 40125\ncommand 40009\n"), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{q("pardit") + " @0",
                                                    "no-such-terminal -e " + q(suite_.string() + "/bnsquery") + " @0"}));
    EXPECT_EQ(started(), (std::set<std::string>{"pardit|"}));
    EXPECT_TRUE(boxes().empty());
}

// A console program is the suite folder and its word: a word with capitals is taken as it is
// when the suite holds a program of that name, else in the lower case the suite's programs
// are installed under; without a suite folder it is the bare word.
TEST_F(KorvbarTest, AConsoleProgramIsTheSuiteFolderAndItsWord) {
    for (const char* f : {"abc.pcr", "abc.cif", "abc.cfl", "abc.stkd"}) write_file(dir_ / f, "x\n");
    stub("Bodyfit", suite_);
    settings("  Prefix = xterm -e\n");
    const std::string script = "command 40132\ncommand 40124\ncommand 40053\ncommand 40125\ncommand 40009\n";
    ASSERT_EQ(session(script, "abc.pcr"), 0) << screen_;
    const std::string k = suite_.string() + "/";
    EXPECT_EQ(commands(), (std::vector<std::string>{"xterm -e " + q(k + "ardvell") + "  abc.cif @0",
                                                    "xterm -e " + q(k + "Bodyfit") + "  abc.cfl @0",
                                                    "xterm -e " + q(k + "stackfold") + "  abc.stkd @0",
                                                    "xterm -e " + q(k + "bnsquery") + " @0"}));
    EXPECT_EQ(started(), (std::set<std::string>{"xterm|-e ardvell abc.cif", "xterm|-e Bodyfit abc.cfl",
                                                "xterm|-e stackfold abc.stkd", "xterm|-e bnsquery"}));

    use("nosuite");
    for (const char* f : {"abc.pcr", "abc.stkd"}) write_file(dir_ / f, "x\n");
    ASSERT_EQ(run_with_environment("command 40053\ncommand 40125\ncommand 40009\n",
                                   "HOME='" + home_.string() + "' KORVANE='' PATH='" + bin_.string() + ":/usr/bin:/bin' ",
                                   "abc.pcr"),
              0)
        << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"xterm -e " + q("stackfold") + "  abc.stkd @0", "xterm -e " + q("bnsquery") + " @0"}));
}

// A suite folder that does not hold a console program (the data folder of an installed
// suite): the program of that name beside the toolbar or on PATH is started.
TEST_F(KorvbarTest, AConsoleProgramTheSuiteFolderLacksIsTheOneOnThePath) {
    write_file(dir_ / "abc.pcr", "x\n");
    write_file(dir_ / "abc.cif", "x\n");
    const fs::path data = root_ / "data_only";
    fs::create_directories(data);
    stub("ardvell", bin_);
    settings("  Prefix = xterm -e\n");
    ASSERT_EQ(run_with_environment("command 40132\n",
                                   "HOME='" + home_.string() + "' KORVANE='" + data.string() + "' PATH='" + bin_.string() +
                                       ":/usr/bin:/bin' ",
                                   "abc.pcr"),
              0)
        << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{"xterm -e " + q((bin_ / "ardvell").string()) + "  abc.cif @0"}));
}

TEST_F(KorvbarTest, RunKorvaneWaitsForTheEngineThenRunsTheProgramsTheSettingsAskFor) {
    for (const char* f : {"abc.pcr", "abc.xrdml", "abc_1.inp", "abc_2.inp", "abc_4.inp", "abc.prf", "abc_1.prf", "abc.cfl",
                          "abc.cif", "abc1.mcif"})
        write_file(dir_ / f, "x\n");
    settings("r_densmap\nr_zentrel2006\n  Prefix = xterm -e\n");
    // The settings dialog: Kaleidon and VESTA after the engine, the console engine, VESTA's path.
    ASSERT_EQ(session("command 40010\nfield 1029 1\nfield 1031 1\nfield 1030 1\nfield 1053 " + bin_.string() +
                          "/VESTA\nbutton 1\ncommand 40104\n",
                      "abc.pcr"),
              0)
        << screen_;
    const std::string b = bin_.string() + "/";
    const std::string k = suite_.string() + "/";
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              "xterm -e " + q(k + "korvcon") + "  abc abc lprompt @2",
                              q("densmap") + "  abc_1.inp @3",
                              q("densmap") + "  abc_2.inp @3",
                              q("zentrel-2006") + "  abc.prf @0",
                              q("kaleidon") + "  abc.cfl @0",
                              q(b + "VESTA") + "  abc.cif @0",
                          }));
    EXPECT_EQ(started(), (std::set<std::string>{"xterm|-e korvcon abc abc lprompt", "densmap|abc_1.inp",
                                                 "densmap|abc_2.inp", "zentrel-2006|abc.prf", "kaleidon|abc.cfl",
                                                 "VESTA|abc.cif"}));
    const std::string written = written_settings();
    for (const char* line : {"r_densmap     !", "r_kaleidon    !", "r_zentrel2006 !", "r_vesta       !", "r_korvcon     !",
                             "  VESTA = "})
        EXPECT_NE(written.find(std::string("\n") + line), std::string::npos) << line;
}

TEST_F(KorvbarTest, TheWindowedEngineGetsTheDataFileChosenOrNoneWhenTheControlFileNeedsNone) {
    write_file(dir_ / "abc.pcr", "COMM test\n!Job Npr Nph\n  -3   7   1\n");
    write_file(dir_ / "def.pcr", "COMM test\n!Job Npr Nph\n   1   7   1\n");
    write_file(dir_ / "ghi.pcr", "COMM test\n! Files => DAT-file: x,  PCR-file: ghi\n NPATT 2 1 1\n");
    write_file(dir_ / "other" / "d.dat", "x\n");
    std::string script;
    for (const char* code : {"abc", "def", "ghi", "def"}) {
        script += "command 40018\nfile @/" + std::string(code) + ".pcr\ncommand 40104\n";
        if (std::string(code) == "def") script += script.find("file @/other") == std::string::npos ? "file @/other/d.dat\n" : "file cancel\n";
    }
    ASSERT_EQ(session(script), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{
                              q("korvwin") + "  " + q("abc") + " @2",
                              q("korvwin") + "  " + q("def") + " " + q("d.dat") + " @2",
                              q("korvwin") + "  " + q("ghi") + " @2",
                          }));
    const auto files = calls("WSelectFile");
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(text_arg(files[2], "title"), "Select data file");
    EXPECT_EQ(text_arg(files[2], "filter"), "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|");
}

TEST_F(KorvbarTest, WithoutItsControlFileTheEngineStartsBareAndTheCodeIsDropped) {
    ASSERT_EQ(session("command 40104\ncommand 40103\n", "abc.pcr"), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{q("korvwin") + " @0", q("pardit") + " @0"}));
}

TEST_F(KorvbarTest, TheLaunchersPickTheBestFileOfTheCode) {
    struct Case {
        std::vector<std::string> files;
        std::string code, command, expected;
    };
    const std::vector<Case> cases = {
        {{"abc_NP01.prf"}, "abc_new", "40111", q("zentrel-2006") + "  abc_NP01.prf @0"},
        {{"abc_NP01.prf"}, "abc", "40111", q("zentrel-2006") + "  abc_NP01.prf @0"},
        {{"abc.vesta", "abc.cif"}, "abc_new", "40116", q("VESTA") + "  abc.vesta @0"},
        {{"abc.vesta"}, "abc_new", "40116", q("VESTA") + "  abc_new.vesta @0"},
        {{"abc.cif", "abc1.mcif"}, "abc", "40116", q("VESTA") + "  abc.cif @0"},
        {{"abc1.kvs", "abc.cfl"}, "abc", "40107", q("kaleidon") + "  abc1.kvs @0"},
        {{}, "abc", "40107", q("kaleidon") + " @0"},
        {{}, "abc", "40116", q("VESTA") + " @0"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        use("case" + std::to_string(i));
        for (const std::string& f : cases[i].files) write_file(dir_ / f, "x\n");
        settings("  VESTA = VESTA\n");
        ASSERT_EQ(session("command " + cases[i].command + "\n", cases[i].code + ".pcr"), 0) << screen_;
        EXPECT_EQ(commands(), std::vector<std::string>{cases[i].expected}) << "case " << i;
    }
    // No file for Zentrel-2006 from its button: the box, then the program without a file.
    use("none");
    ASSERT_EQ(session("command 40111\n", "abc.pcr"), 0) << screen_;
    EXPECT_EQ(commands(), std::vector<std::string>{q("zentrel-2006") + " @0"});
    EXPECT_EQ(boxes().at(0), "Error Message: Sorry, good file for Zentrel-2006 not found!");
}

const char* const Dimension_File =
    "MaxPOINT  = 80000     ! Maximum number of data points per pattern\n"
    "MaxREFLX  = 20000     ! Maximum number of reflections\n"
    "MaxPARAM  =  xyz      ! Maximum number of free parameters\n"
    "MaxOVERL  =  2000     ! Maximum number of reflections contributing to a point\n"
    "! our note: larger for the SXD data\n"
    "shorten   =  0.65     ! Control the size of the window\n"
    "a line the engine does not read\n";

TEST_F(KorvbarTest, TheDimensionFileKeepsItsCommentsAndOnlyItsNumbersChange) {
    write_file(suite_ / "korvane.dim", Dimension_File);
    ASSERT_EQ(session("command 40071\nfield 1049 45000\nfield 1052 0.8\nbutton 1\n"), 0) << screen_;
    // The values read: 300 for the line that holds no number.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1048 value=80000"), journal_.end());
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1050 value=300"), journal_.end());
    // The shorten of the file, read before its comment.
    EXPECT_NE(std::find(journal_.begin(), journal_.end(),
                        "WDialogPutReal field=1052 value=\"0.65\" format=\"(F6.3)\" text=\"0.650\""),
              journal_.end());
    EXPECT_EQ(contents(suite_ / "korvane.dim"),
              "MaxPOINT  =  80000    ! Maximum number of data points per pattern\n"
              "MaxREFLX  =  45000    ! Maximum number of reflections\n"
              "MaxPARAM  =    300    ! Maximum number of free parameters\n"
              "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
              "! our note: larger for the SXD data\n"
              "shorten   =  0.800    ! Control the size of the window\n"
              "a line the engine does not read\n");
    // Cancel leaves the file as it is.
    use("cancel");
    write_file(suite_ / "korvane.dim", Dimension_File);
    ASSERT_EQ(session("command 40071\nfield 1049 45000\nbutton 2\n"), 0) << screen_;
    EXPECT_EQ(contents(suite_ / "korvane.dim"), Dimension_File);
}

TEST_F(KorvbarTest, WithoutADimensionFileOkWritesTheFiveDefaultLines) {
    ASSERT_EQ(session("command 40071\nbutton 1\n"), 0) << screen_;
    EXPECT_EQ(contents(suite_ / "korvane.dim"),
              "MaxPOINT  =  50000    ! Maximum number of data points per pattern\n"
              "MaxREFLX  =  20000    ! Maximum number of reflections\n"
              "MaxPARAM  =    300    ! Maximum number of free parameters\n"
              "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point\n"
              "shorten   =  0.700    ! Control the size of the window corresponding to the korvwin program\n");
    // A file of four lines keeps four; a value too wide for its field is refused.
    use("four");
    write_file(suite_ / "korvane.dim", "a = 1 !\nb = 2 !\nc = 3 !\nd = 4 !\n");
    ASSERT_EQ(session("command 40071\nfield 1052 123.5\nbutton 1\nfield 1052 0.5\nbutton 1\n"), 0) << screen_;
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "WDialogPutInteger field=1051 value=4"), journal_.end());
    EXPECT_EQ(boxes().at(0).substr(0, 40), "Error Message: A value does not fit its ");
    EXPECT_EQ(contents(suite_ / "korvane.dim"), "a =      1 !\nb =      2 !\nc =      3 !\nd =      4 !\n");
}

TEST_F(KorvbarTest, TheEditorOfTheSettingsOpensTheFileOrTheBuiltInEditorDoes) {
    write_file(dir_ / "abc.pcr", "x\n");
    write_file(dir_ / "my file.txt", "x\n");
    settings("  Editor = myeditor --new-window\n");
    ASSERT_EQ(session("command 40003\ncommand 40136\nfile @/my file.txt\n", "abc.pcr"), 0) << screen_;
    EXPECT_EQ(commands(), (std::vector<std::string>{q("myeditor") + " --new-window abc.pcr @0",
                                                    q("myeditor") + " --new-window " + q(dir_.string() + "/my file.txt") + " @0"}));
    EXPECT_NE(screen_.find("Prog_Editor: \"myeditor\" --new-window abc.pcr"), std::string::npos) << screen_;
    EXPECT_EQ(text_arg(calls("WSelectFile").at(0), "filter"), "Results Files|abc*.*|");
    // No editor set: the built-in editor, once: a second request leaves it as it is.
    use("builtin");
    write_file(dir_ / "abc.pcr", "x\n");
    settings("  Editor =\n");
    ASSERT_EQ(session("command 40003\ncommand 40003\n", "abc.pcr"), 0) << screen_;
    ASSERT_EQ(calls("WindowOpenChild").size(), 1u);
    EXPECT_EQ(text_arg(calls("WindowOpenChild")[0], "title"), "Korvane Suite Editor");
    // System menu, minimise and maximise boxes, a status bar; no place or size of its own.
    EXPECT_EQ(int_arg(calls("WindowOpenChild")[0], "flags"), 1 | 2 | 4 | 8);
    EXPECT_EQ(int_arg(calls("WindowOpenChild")[0], "status"), 1);
    EXPECT_EQ(calls("WindowOpenChild")[0].find("width="), std::string::npos);
    EXPECT_EQ(calls("WindowOpenChild")[0].find("height="), std::string::npos);
    ASSERT_EQ(calls("WEditFile").size(), 1u);
    EXPECT_EQ(text_arg(calls("WEditFile")[0], "filename"), "abc.pcr");
    EXPECT_TRUE(commands().empty());
}

// The built-in editor opened without a current file: the text typed is saved under the name
// chosen in the save dialog, which stays its file for the next save; a dialog left writes
// nothing.
TEST_F(KorvbarTest, TheBuiltInEditorWithoutAFileSavesTheTypedTextUnderTheNameChosen) {
    settings("  Editor =\n");
    ASSERT_EQ(session("command 40003\nedit 1 first line\neditsave 1\nfile cancel\neditsave 1\nfile @/typed.txt\n"
                      "edit 1 second line\neditsave 1\n"),
              0)
        << screen_;
    ASSERT_EQ(calls("WEditFile").size(), 1u);
    EXPECT_EQ(text_arg(calls("WEditFile")[0], "filename"), "");
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 2u) << "the second save asks no more";
    EXPECT_EQ(text_arg(dialogs[0], "title"), "Save As");
    EXPECT_EQ(contents(dir_ / "typed.txt"), "first line\nsecond line\n");
    const auto saves = calls("WEditSave");
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(text_arg(saves[0], "error"), "the text has no file");
    EXPECT_EQ(text_arg(saves[2], "filename"), (dir_ / "typed.txt").string());
}

// Search Input Files takes a name typed that names no file yet once the user says so, with
// the extension of the filter it was typed under; No leaves the current file as it was.
TEST_F(KorvbarTest, ANewNameTypedInTheFileDialogIsTakenWithItsFiltersExtensionWhenTheUserSaysSo) {
    ASSERT_EQ(session("command 40005\nfile @/other/newrun\nanswer no\ncommand 40005\nfile @/newrun\nanswer yes\n"), 0) << screen_;
    std::vector<std::string> questions;
    for (const std::string& b : boxes())
        if (b.rfind("Exit: ", 0) != 0) questions.push_back(b);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], "Select Korvane Suite Files: " + (dir_ / "other" / "newrun.pcr").string() + " does not exist.\nCreate it?");
    EXPECT_EQ(questions[1], "Select Korvane Suite Files: " + (dir_ / "newrun.pcr").string() + " does not exist.\nCreate it?");
    // The start's blank current file, then the one typed (the first one refused).
    EXPECT_EQ(status(4), (std::vector<std::string>{"", "newrun"}));
    EXPECT_EQ(status(6), (std::vector<std::string>{"", "PCR"}));
    EXPECT_FALSE(fs::exists(dir_ / "newrun.pcr")) << "the name is taken, no file is made";
}

TEST_F(KorvbarTest, TheSettingsDialogClosesUpTheExternalProgramsAndSaveSettingsSays) {
    stub("two");
    settings("  Tools Defined = one Text= One\n  Tools Defined = two Text= Two\n");
    ASSERT_EQ(session("command 40010\nfield 1005\nfield 1024 three\nfield 1027 Three\nbutton 1033\nbutton 1\n"
                      "command 40117\ncommand 40070\nfield 1046 myscript.sh arg\nbutton 1\n"),
              0)
        << screen_;
    std::vector<std::string> texts;
    for (const std::string& l : calls("WMenuSetString")) texts.push_back(text_arg(l, "text"));
    // At start One, Two; after Save settings and after OK: Two, Three.
    EXPECT_EQ(texts, (std::vector<std::string>{"One", "Two", "---- Not Defined ----", "Two", "Three",
                                               "---- Not Defined ----", "Two", "Three", "---- Not Defined ----"}));
    EXPECT_EQ(boxes().at(0), "Information Message:  Preferences have been saved in " + (home_ / ".qvt" / "korvbar.set").string() +
                                 " setting file");
    EXPECT_NE(written_settings().find("  Tools Defined = two Text= Two\n  Tools Defined = three Text= Three\n \n"),
              std::string::npos);
    // The first slot starts the program of row 2 now; the script runs through the prefix.
    const auto c = commands();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0], q("two") + " @0");
    EXPECT_EQ(c[1], "xterm -geometry 140 -bg black -fg green -e myscript.sh arg @0");
}

// The session of the pixel and FLTK tests: the settings dialog and the About box are shown.
const char* const Fltk_Session =
    "snapshot 0 @/main.png\n"
    "command 40071\n"
    "dialogsnapshot 101 @/dimensions.png\n"
    "button 1\n"
    "command 40010\n"
    "dialogsnapshot 108 @/settings.png\n"
    "button 2\n"
    "command 40014\n"
    "button 1\n"
    "command 40103\n"
    "close\n";

// The window is drawn: a band of bars with the toolbar's texts and several colours.
void expect_bars_drawn(const fs::path& png, int min_width) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_GE(r.width, min_width);
    std::set<std::uint32_t> colours;
    long dark = 0;
    for (std::uint32_t p : r.pixels) {
        colours.insert(p);
        const int g = static_cast<int>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
        if (g < 200) ++dark;
    }
    EXPECT_GT(colours.size(), 3u) << png;
    EXPECT_GT(dark, 800) << png << ": no texts";
}

// Every toolbar button fits the window: the last one, at the right end of the toolbars'
// row as the kit places the buttons (groups parted by gaps), is drawn inside the window.
void expect_last_buttons_drawn(const fs::path& png) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    const gui::Resource_Set set = gui::parse_resources(gui::resources::korvbar(), "korvbar.res");
    gui::Main_Window_State bars;
    for (int id : {30101, 30102, 30103, 30104, 30105, 30106})
        for (const auto& [tid, buttons] : set.toolbars)
            if (tid == id) {
                bars.toolbar.insert(bars.toolbar.end(), buttons.begin(), buttons.end());
                bars.toolbar_counts.push_back(static_cast<int>(buttons.size()));
            }
    const gui::Main_Window_State::Toolbar_Layout places = bars.toolbar_layout();
    ASSERT_GE(places.x.size(), 1u);
    EXPECT_LE(places.width, r.width) << "the toolbars' row is cut off";
    // The last button, in the last row.
    const int top = gui::menu_bar_height + places.row.back() * gui::toolbar_height;
    const int left = places.x.back(), right = left + gui::toolbar_button_width(bars.toolbar.back());
    long dark = 0;
    for (int y = top; y < top + gui::toolbar_height && y < r.height; ++y)
        for (int x = left; x < std::min(r.width, right); ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++dark;
        }
    EXPECT_GT(dark, 15) << png << ": the last buttons are not drawn";
}

TEST_F(KorvbarTest, UnderXvfbTheFltkBackendRunsTheSameSessionWithTheSameJournal) {
    write_file(dir_ / "abc.pcr", "x\n");
    ASSERT_EQ(session(Fltk_Session, "abc.pcr"), 0) << screen_;
    expect_bars_drawn(dir_ / "main.png", 1000);
    expect_bars_drawn(dir_ / "settings.png", 400);
    expect_bars_drawn(dir_ / "dimensions.png", 300);
    std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    use("fbk");  // as long a name as "run": the shortened folder texts match
    fs::remove_all(home_ / ".qvt");
    write_file(dir_ / "abc.pcr", "x\n");
    ASSERT_EQ(session(Fltk_Session, "abc.pcr", "fltk"), 0) << screen_;
    ASSERT_FALSE(journal_.empty()) << screen_;
    std::vector<std::string> fltk = journal_;
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j) {
            l = std::regex_replace(l, std::regex(root_.string() + "/(run|fbk)"), "@");
            l = std::regex_replace(l, std::regex("/(run|fbk)/\""), "/@/\"");
            // The date of the status bar.
            l = std::regex_replace(l, std::regex("part=8 text=\"[0-9/]*\""), "part=8");
        }
    EXPECT_EQ(fltk.size(), headless.size());
    for (std::size_t i = 0; i < std::min(fltk.size(), headless.size()); ++i)
        if (fltk[i] != headless[i]) {
            ADD_FAILURE() << "line " << i + 1 << "\n  fltk:     " << fltk[i] << "\n  headless: " << headless[i];
            break;
        }
    expect_bars_drawn(dir_ / "main.png", 1000);
    expect_last_buttons_drawn(dir_ / "main.png");
}

}  // namespace

namespace {

// Ink (dark pixels) in the status bar's last columns of a picture of the window: a text
// that runs past the window's right edge is cut there.
long status_ink_at_right_edge(const fs::path& png, int columns) {
    gui::Raster r;
    if (!gui::read_png(png.string(), r)) return -1;
    long dark = 0;
    for (int y = std::max(0, r.height - gui::status_bar_height + 3); y < r.height - 3; ++y)
        for (int x = std::max(0, r.width - columns); x < r.width; ++x) {
            const std::uint32_t p = r.pixels[static_cast<std::size_t>(y) * r.width + x];
            if (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 200) ++dark;
        }
    return dark;
}

}  // namespace

// On a screen narrower than the window asked for, the kit cuts the window to the screen: the
// status bar's parts take their shares of the width the window has, so that the date in the
// last part stays whole, on both backends with the same journal.
TEST_F(KorvbarTest, OnAScreenOf1024PixelsTheStatusBarPartsShareTheCutWindowAndTheDateShowsWhole) {
    const char* const script = "snapshot 0 @/main.png\nclose\n";
    std::vector<std::vector<std::string>> journals;
    for (const char* backend : {"headless", "fltk"}) {
        if (std::string(backend) == "fltk") {
            if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
            if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
            use("fbk");
            fs::remove_all(home_ / ".qvt");
        }
        screen_size_ = "1024x768";
        write_file(dir_ / "abc.pcr", "x\n");
        ASSERT_EQ(session(script, "abc.pcr", backend), 0) << backend << "\n" << screen_;
        int window = -1;
        std::vector<int> widths;
        for (const std::string& l : journal_) {
            if (call_is(l, "WindowOpen")) window = int_arg(l, "cut_width") > 0 ? int_arg(l, "cut_width") : int_arg(l, "width");
            if (call_is(l, "WindowStatusBarWidths"))
                for (const std::string& w : lines_of(text_arg(l, "widths"), ',')) widths.push_back(std::stoi(w));
        }
        ASSERT_EQ(window, 984) << backend;  // the screen less the room of the window manager's frame
        ASSERT_EQ(widths.size(), 8u) << backend;
        EXPECT_EQ(widths.back(), -1);
        long fixed = 0;
        for (std::size_t i = 0; i + 1 < widths.size(); ++i) fixed += widths[i];
        // The first seven parts take 89.95 % of the window, the date part the rest.
        EXPECT_NEAR(static_cast<double>(fixed), 0.8995 * window, 4.0) << backend;
        EXPECT_EQ(status_ink_at_right_edge(dir_ / "main.png", 6), 0) << backend << ": the date is cut at the right edge";
        for (std::string& l : journal_) {
            l = std::regex_replace(l, std::regex(root_.string() + "/(run|fbk)"), "@");
            l = std::regex_replace(l, std::regex("/(run|fbk)/\""), "/@/\"");
            l = std::regex_replace(l, std::regex("part=8 text=\"[0-9/]*\""), "part=8");
        }
        journals.push_back(journal_);
    }
    ASSERT_EQ(journals.size(), 2u);
    EXPECT_EQ(journals[0], journals[1]);
}

namespace {

// The status bar shows the hint of the highlighted menu item or popup, none for an item
// without one, and nothing once the menu has closed; on both backends alike.
TEST_F(KorvbarTest, TheStatusBarShowsTheHintOfTheHighlightedMenuItem) {
    const std::vector<std::pair<int, std::string>> hints{
        {40001, "File"}, {40043, "Select Working Directory"}, {40009, "Quit from Korvane Program"},
        {40003, "Run Editor Program"}, {40011, ""}, {40006, "Run Sumbrel"}, {40007, "Run Spacefind"},
        {40109, "Run TREOR-90"}, {40102, ""}, {40103, "Run Pardit"}, {40104, "Run Korvane"},
        {40108, "Run Zentrel Program"}, {40107, "Run Kaleidon Program"}, {40105, "Run gdensmap"},
        {40101, "Run Valsum"}, {40110, "Run Tensora"}, {40113, "Run latticor"},
        {40010, "Settings of Toolbar Program"}, {40016, "Last news from Korvane Suite"},
        {40004, "Help"}, {40012, "User's Guides"}, {40013, "Connect to the Web Page of Korvane Suite"},
        {40014, "About"}, {0, ""},
    };
    std::string script;
    for (const auto& h : hints) script += "highlight " + std::to_string(h.first) + "\n";
    script += "command 40009\n";
    ASSERT_EQ(session(script), 0) << screen_;
    std::vector<std::pair<int, std::string>> shown;
    for (const std::string& l : calls("WMenuHighlight")) shown.emplace_back(int_arg(l, "item"), text_arg(l, "hint"));
    EXPECT_EQ(shown, hints);
    std::vector<std::string> headless = journal_;
    if (!gui::backend_available("fltk") || !tool_exists("xvfb-run")) GTEST_SKIP() << "no FLTK session under Xvfb";
    use("fbk");
    fs::remove_all(home_ / ".qvt");
    ASSERT_EQ(session(script, "", "fltk"), 0) << screen_;
    std::vector<std::string> fltk = journal_;
    for (auto* j : {&headless, &fltk})
        for (std::string& l : *j) {
            l = std::regex_replace(l, std::regex(root_.string() + "/(run|fbk)"), "@");
            l = std::regex_replace(l, std::regex("/(run|fbk)/\""), "/@/\"");
            l = std::regex_replace(l, std::regex("part=8 text=\"[0-9/]*\""), "part=8");
        }
    EXPECT_EQ(fltk, headless);
}


// The About text is in a 12-point bold font.
TEST(KorvbarResources, TheAboutTextIsIn12PointBold) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::korvbar(), "korvbar.res");
    const gui::Field_Template* field = nullptr;
    for (const auto& d : set.dialogs)
        if (d.id == 102)
            for (const auto& f : d.fields)
                if (f.id == 1021) field = &f;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->font_family, "MS Sans Serif");
    EXPECT_EQ(field->font_points, 12);
    EXPECT_TRUE(field->font_bold);
    for (const auto& d : set.dialogs)
        if (d.id == 102) {
            EXPECT_TRUE(gui::layout_faults(d).empty()) << gui::layout_faults(d).front();
        }
}

}  // namespace
