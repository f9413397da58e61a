// End-to-end tests of the korvwin program: the built binary in a folder of its own,
// driven by a script of events on the headless backend (and on the FLTK backend under
// Xvfb when both are there); its journal of kit calls, run log, files and screenshot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gui/core/backend.h"
#include "gui/core/kit_model.h"
#include "gui/dialogs/kit_resources.h"
#include "gui/os/kit_os.h"
#include "korvwin_resources.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// The unescaped value of key="..." in a journal line.
std::string text_arg(const std::string& line, const std::string& key) {
    const std::string start = " " + key + "=\"";
    std::size_t at = line.find(start);
    if (at == std::string::npos) return {};
    std::string out;
    for (std::size_t i = at + start.size(); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') break;
        if (c != '\\' || i + 1 == line.size()) {
            out += c;
            continue;
        }
        const char e = line[++i];
        out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    }
    return out;
}

bool call_is(const std::string& line, const std::string& call) { return line.rfind(call + " ", 0) == 0 || line == call; }

bool tool_exists(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class KorvwinTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(root_);
        use("run");
    }
    // Works in a subfolder of the test's folder (the home of the program as well).
    void use(const std::string& sub) {
        dir_ = root_ / sub;
        fs::create_directories(dir_);
        fs::copy_file(TEST_DATA_DIR "/garnet_live.pcr", dir_ / "garnet_live.pcr", fs::copy_options::overwrite_existing);
        fs::copy_file(EXAMPLES_DIR "/korvcon/garnet.raw", dir_ / "garnet.raw", fs::copy_options::overwrite_existing);
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    std::string file(const std::string& name) const { return contents(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

    // Runs korvwin with the event script (the folder's path stands for "@"), on a backend;
    // the journal lines are kept in journal_ and the screen in screen_.
    int run(const std::string& script, const std::vector<std::string>& arguments = {},
            const std::string& backend = "headless") {
        write("events.txt", std::regex_replace(script, std::regex("@"), dir_.string()));
        fs::remove(dir_ / "journal.txt");
        std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY HOME='" + dir_.string() + "' KORVANE='" +
                              dir_.string() + "' GUI_BACKEND=" + backend +
                              " GUI_EVENTS=events.txt GUI_JOURNAL=journal.txt ";
        // Each test starts looking for a free display at a number of its own, so that
        // parallel tests do not race for the same one.
        if (backend == "fltk")
            command += "timeout 120 xvfb-run -a -n " + std::to_string(100 + getpid() % 800) +
                       " -s '-screen 0 1280x1024x24' ";
        command += "'" KORVWIN_PATH "'";
        for (const std::string& a : arguments) command += " '" + a + "'";
        command += " > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        journal_ = lines_of(file("journal.txt"));
        screen_ = file("screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::vector<std::string> calls(const std::string& call) const {
        std::vector<std::string> out;
        for (const std::string& l : journal_)
            if (call_is(l, call)) out.push_back(l);
        return out;
    }
    // The text of the run-log window, as the journal built it.
    std::string run_log() const {
        std::string log;
        for (const std::string& l : calls("WEditPutTextPart")) log += text_arg(l, "text");
        return log;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const std::string& l : calls("WMessageBox")) out.push_back(text_arg(l, "title") + ": " + text_arg(l, "message"));
        return out;
    }

    fs::path root_, dir_;
    std::vector<std::string> journal_;
    std::string screen_;
};

const char* load_and_run =
    "command 40001\n"
    "file @/garnet_live.pcr\n"
    "file @/garnet.raw\n"
    "snapshot 0 @/main.png\n"
    "command 40004\n";

// The journal with the clock's digits (dates, times, elapsed times) and the folder masked.
std::vector<std::string> comparable(const std::vector<std::string>& journal, const fs::path& dir) {
    std::vector<std::string> out;
    const std::regex clock("(Date:|Time =>|CPU Time:|minutes)");
    for (std::string l : journal) {
        l = std::regex_replace(l, std::regex(dir.string()), "@");
        if (std::regex_search(l, clock)) l = std::regex_replace(l, std::regex("[0-9]"), "#");
        out.push_back(l);
    }
    return out;
}

// The axes and the calculated curve of the graph, in the right part of a picture of the
// main window (the run log's black text is in the left part).
struct Graph_Lines {
    int axis_x = -1, axis_top = 0, axis_bottom = 0;  // the longest vertical black run
    int axis_y = -1, axis_left = 0, axis_right = 0;  // the longest horizontal black run
    int curve_pixels = 0;        // black pixels inside the axes, away from them
    double median_distance = 1e9;  // per column: black pixel nearest to the red points' middle
};

Graph_Lines graph_lines(const gui::Raster& r) {
    constexpr std::uint32_t black = 0x000000u, red = 0xFF0000u;
    auto at = [&](int x, int y) { return r.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + x]; };
    Graph_Lines g;
    const int x_start = r.width * 9 / 20 + 2;
    int best = 0;
    for (int x = x_start; x < r.width; ++x)
        for (int y = 0, run = 0; y < r.height; ++y) {
            run = at(x, y) == black ? run + 1 : 0;
            if (run > best) best = run, g.axis_x = x, g.axis_bottom = y, g.axis_top = y - run + 1;
        }
    best = 0;
    for (int y = 0; y < r.height; ++y)
        for (int x = x_start, run = 0; x < r.width; ++x) {
            run = at(x, y) == black ? run + 1 : 0;
            if (run > best) best = run, g.axis_y = y, g.axis_right = x, g.axis_left = x - run + 1;
        }
    if (g.axis_x < 0 || g.axis_y < 0) return g;
    std::vector<double> distances;
    for (int x = g.axis_left + 10; x < g.axis_right - 10; ++x) {
        std::vector<int> reds, blacks;
        for (int y = g.axis_top + 10; y < g.axis_y - 10; ++y) {
            if (at(x, y) == black) blacks.push_back(y);
            if (at(x, y) == red) reds.push_back(y);
        }
        g.curve_pixels += static_cast<int>(blacks.size());
        if (reds.empty()) continue;
        const double middle = 0.5 * (reds.front() + reds.back());
        double d = 1e9;
        for (int y : blacks) d = std::min(d, std::fabs(y - middle));
        distances.push_back(d);
    }
    if (!distances.empty()) {
        std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
        g.median_distance = distances[distances.size() / 2];
    }
    return g;
}

void expect_graph_picture(const fs::path& png, int width, int height) {
    gui::Raster r;
    ASSERT_TRUE(gui::read_png(png.string(), r)) << png;
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
    std::set<std::uint32_t> colours(r.pixels.begin(), r.pixels.end());
    EXPECT_GT(colours.size(), 4u) << "a blank picture";
    // Observed points red, difference and its zero line blue, reflection ticks green.
    for (std::uint32_t c : {0xFF0000u, 0x0000FFu, 0x008000u}) EXPECT_TRUE(colours.count(c)) << std::hex << c;
    std::size_t red = 0, blue = 0;
    for (std::uint32_t p : r.pixels) {
        red += p == 0xFF0000u;
        blue += p == 0x0000FFu;
    }
    EXPECT_GT(red, 1000u);
    EXPECT_GT(blue, 300u);
    // The axes in black: a long vertical and a long horizontal line that meet.
    const Graph_Lines g = graph_lines(r);
    EXPECT_GT(g.axis_bottom - g.axis_top, height / 3) << "no vertical axis";
    EXPECT_GT(g.axis_right - g.axis_left, width / 4) << "no horizontal axis";
    EXPECT_LE(std::abs(g.axis_left - g.axis_x), 2);
    // The calculated curve in black between them, on the observed points: with its
    // background, not at zero between the peaks.
    EXPECT_GT(g.curve_pixels, 300) << "no calculated curve";
    EXPECT_LT(g.median_distance, 6.0) << "the calculated curve is off the observed points";
}

TEST_F(KorvwinTest, LoadChoosesTheFilesRunsAndShowsLogGraphAndFinalMessages) {
    EXPECT_EQ(run(load_and_run), 0) << screen_;
    // The two file dialogs: the control file, then the data file (".raw" is no extension
    // the search tries).
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(text_arg(dialogs[0], "title"), "Select input PCR file");
    EXPECT_EQ(text_arg(dialogs[0], "filter"), "PCR files|*.pcr;*.new|");
    EXPECT_EQ(text_arg(dialogs[1], "title"), "Select data file");

    const std::string log = run_log();
    for (const char* line : {"\r\n => ** PROGRAM Korvane.2k (Version 0.1 - December 2026) **\r\n",
                             "\r\n => (Multi_Pattern:  Linux-version)\r\n",
                             "\r\n => Reading control file *.PCR ...\r\n",
                             "\r\n => Normal end, final calculations and writing...\r\n", "\r\n => END   Date:"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(boxes().empty());

    // The graph was drawn after every cycle; its status line names the cycle, the
    // chi-square and the data file.
    const auto titles = calls("IPgTitle");
    ASSERT_GE(titles.size(), 2u);
    EXPECT_TRUE(std::regex_match(text_arg(titles.back(), "text"),
                                 std::regex("Cycle: *[0-9]+     Chi2: +[0-9]\\.[0-9]+ +garnet\\.raw")))
        << titles.back();
    EXPECT_EQ(text_arg(calls("IPgXTitle").back(), "text"), "2Theta");
    expect_graph_picture(dir_ / "main.png", 896, 717);

    // The run's files, and the directory memory of the last run.
    for (const char* f : {"garnet_live.out", "garnet_live.sum", "garnet_live.prf"}) EXPECT_TRUE(exists(f)) << f;
    EXPECT_EQ(lines_of(file(".korvane_dir")), (std::vector<std::string>{dir_.string() + "/", "garnet_live"}));
}

// Load as the README tells it: the data file of the control file's code is found beside it
// under each extension the README lists (no data-file dialog), and asked for when there is
// none of them, as for the bundled garnet.raw. (A code followed by 1.int gives the data code
// with .int.) The found files are empty: the run that follows reads the one found and
// stops on it.
TEST_F(KorvwinTest, LoadAsksForTheDataFileOnlyWhenNoneOfTheReadmesExtensionsIsBeside) {
    const std::string readme = contents(fs::path(EXAMPLES_DIR) / ".." / "README.md");
    const std::size_t at = readme.find("korvwin's menu: Load (");
    ASSERT_NE(at, std::string::npos);
    const std::string load = readme.substr(at, readme.find("Edit PCR", at) - at);
    std::vector<std::string> listed;
    const std::regex word("`(<code>)?([0-9]?\\.[a-z]+)`");
    for (auto w = std::sregex_iterator(load.begin(), load.end(), word); w != std::sregex_iterator(); ++w)
        listed.push_back((*w)[2]);
    EXPECT_EQ(listed.size(), 8u) << load;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ".raw"), 0) << load;
    EXPECT_NE(load.find("`garnet.raw`, Load asks"), std::string::npos) << load;
    const auto data_dialogs = [&] {
        int n = 0;
        for (const std::string& l : calls("WSelectFile"))
            if (text_arg(l, "title") == "Select data file") ++n;
        return n;
    };
    for (const std::string& e : listed) {
        use("run" + e);
        fs::remove(dir_ / "garnet.raw");
        write("garnet_live" + e, "");
        // The run reads the empty file found and stops on it with its box.
        run("command 40001\nfile @/garnet_live.pcr\ncommand 40004\n");
        EXPECT_EQ(data_dialogs(), 0) << e;
        EXPECT_EQ(calls("WSelectFile").size(), 1u) << e;
        const std::string read = e == "1.int" ? std::string(".int") : e;
        EXPECT_NE(run_log().find(" => Reading intensity file of pattern 1  garnet_live" + read + "\r\n"), std::string::npos)
            << e << run_log();
    }
    use("raw");
    fs::copy_file(dir_ / "garnet.raw", dir_ / "garnet_live.raw");
    // The dialog left without a file: the run reads no data file and stops there.
    EXPECT_EQ(run("command 40001\nfile @/garnet_live.pcr\nfile cancel\ncommand 40004\n"), 1) << screen_;
    EXPECT_EQ(data_dialogs(), 1);
}

// After the run the graph drawn again (right button) names the cycle the run ended
// at, not the largest number of cycles of the control file.
TEST_F(KorvwinTest, TheGraphAfterTheRunNamesTheCycleThatEndedIt) {
    EXPECT_EQ(run("command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\nmousedown 2 3 10 10\ncommand 40004\n"), 0)
        << screen_;
    std::smatch m;
    const std::string log = run_log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("Convergence reached at this CYCLE !!!!: CYCLE No\\. +([0-9]+)")))
        << log;
    const int last = std::stoi(m[1]);
    ASSERT_LT(last, 20);
    const auto titles = calls("IPgTitle");
    ASSERT_GE(titles.size(), 2u);
    const std::string status = text_arg(titles.back(), "text");
    EXPECT_TRUE(std::regex_search(status, std::regex("^Cycle: *" + std::to_string(last) + " "))) << status;
}

TEST_F(KorvwinTest, UnderXvfbTheFltkBackendShowsTheSameRunWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    EXPECT_EQ(run(load_and_run), 0) << screen_;
    const auto headless = comparable(journal_, dir_);
    use("xvfb");
    EXPECT_EQ(run(load_and_run, {}, "fltk"), 0) << screen_;
    const auto fltk = comparable(journal_, dir_);
    ASSERT_FALSE(fltk.empty()) << screen_;
    EXPECT_EQ(fltk, headless);
    // The screen's own picture of the main window: menu, run log and graph.
    expect_graph_picture(dir_ / "main.png", 896, 717);
}

TEST_F(KorvwinTest, StopRequestEndsTheRunWithItsBoxAndLeavesTheFilesIntact) {
    const std::string original = file("garnet_live.pcr");
    write("korvane.tmp", "   KORVANE STOP REQUIRED   \nignored\n");
    EXPECT_EQ(run(load_and_run), 1) << screen_;  // an interrupted run did not finish
    EXPECT_EQ(boxes(), (std::vector<std::string>{"Stop/Warning Box: KORVANE INTERRUPTED"}));
    // The program ended inside the first polled cycle: no menu message after the box.
    EXPECT_TRUE(call_is(journal_.back(), "WMessageBox"));
    EXPECT_EQ(file("garnet_live.pcr"), original);
    EXPECT_NE(file("garnet_live.out").find("CYCLE"), std::string::npos);
    EXPECT_EQ(file("korvane.tmp"), "   KORVANE STOP REQUIRED   \nignored\n");
    EXPECT_EQ(run_log().find("END   Date:"), std::string::npos);
}

// A singular matrix shows its box, the run completes without its final report (its
// listings, which hold the reason, replace the earlier ones; the control file stays), and
// the program goes back to its menu: Run after the Load runs (and fails) again, and Exit
// ends the program normally.
TEST_F(KorvwinTest, ASingularMatrixEndsTheRunAndTheProgramGoesBackToItsMenu) {
    std::string pcr = file("garnet_live.pcr");
    // A second asymmetry parameter refined while the asymmetry is off: no derivative.
    auto replace_once = [&pcr](const std::string& from, const std::string& to) {
        const std::size_t at = pcr.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        pcr.replace(at, from.size(), to);
    };
    replace_once("0.0000  0.0000  160.00", "0.0000  0.0000    0.00");
    replace_once("  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00100  0.00100\n     0.00     0.00     0.00     0.00",
                 "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00100  0.00100\n     0.00     0.00     0.00   211.00");
    replace_once("   20    !Number", "   21    !Number");
    write("garnet_live.pcr", pcr);
    write("garnet_live.out", "listing of an earlier run\n");
    EXPECT_EQ(run("command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\ncommand 40003\ncommand 40004\n"), 0)
        << screen_;
    const std::string box = "Stop/Warning Box:  Singular Matrix!!";
    EXPECT_EQ(boxes(), (std::vector<std::string>{box, box}));
    const std::string log = run_log();
    auto count = [&log](const std::string& what) {
        int n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" => START Date:"), 2) << log;
    EXPECT_EQ(count("ended abnormally"), 0) << log;
    EXPECT_EQ(count("              CPU Time:"), 2) << log;
    EXPECT_EQ(count(" => END   Date:"), 2) << log;
    EXPECT_EQ(log.find("Normal end, final calculations"), std::string::npos);
    EXPECT_EQ(file("garnet_live.pcr"), pcr);
    EXPECT_FALSE(exists("garnet_live.prf"));
    EXPECT_NE(file("garnet_live.out").find(" ==> Singular matrix!!, problem with parameter no.:   21 ->Asym2_ph1_pat1"),
              std::string::npos);
    EXPECT_NE(file("garnet_live.out").find(" => Run finished at: "), std::string::npos);
}

TEST_F(KorvwinTest, FinishRequestEndsTheRefinementAfterTheCycleAndTheRunCompletes) {
    struct Case {
        const char* request;
        bool finishes;
    };
    for (const Case c : {Case{"KORVANE FINISH REQUIRED  ", true}, Case{"korvane finish required", false}}) {
        write("korvane.tmp", c.request);
        EXPECT_EQ(run(load_and_run), 0) << screen_;
        const std::string log = run_log();
        EXPECT_EQ(log.find(" => Termination forced by user at cycle       1\r\n") != std::string::npos, c.finishes)
            << c.request;
        EXPECT_NE(log.find(" => END   Date:"), std::string::npos) << c.request;
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(KorvwinTest, ControlFileOnTheCommandLineRunsAtOnce) {
    EXPECT_EQ(run("command 40004\n", {"garnet_live.PCR", "garnet.raw"}), 0) << screen_;
    EXPECT_TRUE(calls("WSelectFile").empty());
    EXPECT_NE(run_log().find(" => END   Date:"), std::string::npos);
    EXPECT_EQ(lines_of(file(".korvane_dir")), (std::vector<std::string>{dir_.string() + "/", "garnet_live"}));
    // Menu: Normal checked, Sequential not.
    const auto states = calls("WMenuSetState");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], "WMenuSetState item=40005 kind=2 value=0");
    EXPECT_EQ(states[1], "WMenuSetState item=40006 kind=2 value=1");
}

// What cannot run is tried all the same and stops the program at the file that is
// missing: a control file on the command line that is not there (said in a box first), Run
// before any Load (a blank code), a data-file dialog left without a file. Edit PCR and the
// right button before any Load do nothing.
TEST_F(KorvwinTest, WhatCannotRunStopsTheProgramAtTheMissingFile) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
        std::string first_box;  // blank: the stop box is the only one
    };
    const Case cases[] = {
        {"missing", "file cancel\n", {"nofile", "x.dat"}, "Error Message: ! Error opening the nofile.pcr file !"},
        {"before", "command 40007\nmousedown 2 3 100 100\ncommand 40003\n", {}, ""},
        {"cancelled", "command 40001\nfile @/garnet_live.pcr\nfile cancel\ncommand 40004\n", {}, ""},
    };
    for (const Case& c : cases) {
        use(c.name);
        fs::remove(dir_ / "garnet.raw");
        EXPECT_EQ(run(c.script, c.arguments), 1) << c.name << ": " << screen_;
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), c.first_box.empty() ? 1u : 2u) << c.name;
        if (!c.first_box.empty()) {
            EXPECT_EQ(shown[0], c.first_box) << c.name;
        }
        EXPECT_EQ(shown.back().rfind("Stop/Warning Box: ", 0), 0u) << c.name << ": " << shown.back();
        EXPECT_EQ(run_log().find(" => END   Date:"), std::string::npos) << c.name;
        EXPECT_TRUE(calls("IOsCommand").empty()) << c.name;
        EXPECT_TRUE(calls("IPgUnits").empty()) << c.name;
    }
    // The data-file dialog of the missing file and of the cancelled Load, with its filter.
    for (const char* name : {"missing", "cancelled"}) {
        use(name);
        fs::remove(dir_ / "garnet.raw");
        run(std::string(name) == "missing" ? cases[0].script : cases[2].script, std::string(name) == "missing" ? cases[0].arguments : std::vector<std::string>{});
        const auto dialogs = calls("WSelectFile");
        ASSERT_FALSE(dialogs.empty()) << name;
        EXPECT_EQ(text_arg(dialogs.back(), "title"), "Select data file") << name;
        EXPECT_EQ(text_arg(dialogs.back(), "filter"), "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|")
            << name;
    }
}

// The same session under Xvfb on FLTK: Edit PCR and the right button before any Load do
// nothing, Run stops at the blank code's control file.
TEST_F(KorvwinTest, UnderXvfbRunBeforeLoadStopsWithTheSameJournal) {
    if (!gui::backend_available("fltk")) GTEST_SKIP() << "the FLTK backend is not built";
    if (!tool_exists("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string script = "command 40007\nmousedown 2 3 100 100\ncommand 40003\n";
    EXPECT_EQ(run(script), 1) << screen_;
    const auto headless = comparable(journal_, dir_);
    use("xvfb");
    EXPECT_EQ(run(script, {}, "fltk"), 1) << screen_;
    const auto fltk = comparable(journal_, dir_);
    ASSERT_FALSE(fltk.empty()) << screen_;
    EXPECT_EQ(fltk, headless);
    EXPECT_TRUE(calls("IOsCommand").empty());
}

// Edit PCR starts the editor on the control file without waiting for it.
TEST_F(KorvwinTest, EditPcrStartsTheEditorOnTheControlFile) {
    EXPECT_EQ(run("command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\ncommand 40007\ncommand 40004\n"), 0)
        << screen_;
    EXPECT_TRUE(boxes().empty());
    const auto started = calls("IOsCommand");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(text_arg(started[0], "command"), "pardit \"garnet_live.pcr\"");
    EXPECT_EQ(started[0].find("mode=0") != std::string::npos, true) << started[0];
}

// A Load left at the control-file dialog sets the code to the working folder and blanks
// the data code first: the job loaded before is no longer the current one, and Run stops
// at the open of that code's control file.
TEST_F(KorvwinTest, CancelledLoadLeavesTheCodeAtTheWorkingFolder) {
    EXPECT_EQ(run("command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\ncommand 40001\nfile cancel\n"
                  "command 40003\ncommand 40004\n"),
              1)
        << screen_;
    const auto dialogs = calls("WSelectFile");
    ASSERT_EQ(dialogs.size(), 3u);  // control file, data file, control file
    EXPECT_EQ(text_arg(dialogs[2], "title"), "Select input PCR file");
    const std::string log = run_log();
    std::size_t ends = 0;
    for (std::size_t at = log.find(" => END   Date:"); at != std::string::npos; at = log.find(" => END   Date:", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u) << log;
    const auto shown = boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().rfind("Stop/Warning Box: ", 0), 0u) << shown.back();
}

TEST_F(KorvwinTest, CancelledLoadRunsNothing) {
    EXPECT_EQ(run("command 40001\nfile cancel\nmousedown 2 3 100 100\ncommand 40004\n"), 0) << screen_;
    EXPECT_TRUE(run_log().empty());
    EXPECT_FALSE(exists("garnet_live.out"));
    EXPECT_TRUE(calls("IPgUnits").empty());
}

TEST_F(KorvwinTest, DraggingZoomsTheGraphAndTheRightButtonRestoresIt) {
    const std::string script =
        "command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\n"
        "mousedown 2 1 100 150\nmousemove 2 150 200\nmousemove 2 300 400\nmouseup 2 1 300 400\n"
        "mousedown 2 1 50 50\nmouseup 2 1 50 50\n"
        "mousedown 2 3 10 10\ncommand 40004\n";
    EXPECT_EQ(run(script), 0) << screen_;
    const auto units = calls("IPgUnits");
    const auto rects = calls("IGrRectangle");
    // The band: drawn at the press, erased and redrawn at each move; the release only
    // ends it (the zoom draws the graph afresh). The click's zero-size band likewise.
    EXPECT_EQ(rects.size(), 1u + 2u * 2u + 1u);
    auto number = [](const std::string& line, const std::string& key) {
        std::smatch m;
        std::regex_search(line, m, std::regex(" " + key + "=\"?(-?[0-9.e+-]+)"));
        return std::stod(m[1]);
    };
    // The run's last drawing, the zoom (frame and drawing), the full graph again.
    ASSERT_GE(units.size(), 5u);
    const std::string full = units[units.size() - 5], zoom = units[units.size() - 3], back = units.back();
    EXPECT_EQ(units[units.size() - 4], zoom);
    EXPECT_GT(number(zoom, "xmin"), number(full, "xmin"));
    EXPECT_LT(number(zoom, "xmax"), number(full, "xmax"));
    EXPECT_LT(number(zoom, "ymax"), number(full, "ymax"));
    EXPECT_EQ(back, full);
}

// A resize of the main window, as of the graph window itself, draws the graph again
// (frame and drawing); before any Load there is no graph to draw.
TEST_F(KorvwinTest, ResizeOfEitherWindowDrawsTheGraphAgain) {
    struct Case {
        std::string script;
        std::size_t drawings;
    } cases[] = {
        {"command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\nresize 0 1000 800\ncommand 40004\n", 2},
        {"command 40001\nfile @/garnet_live.pcr\nfile @/garnet.raw\nresize 2 500 600\ncommand 40004\n", 2},
        {"resize 0 1000 800\ncommand 40004\n", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.script), 0) << screen_;
        std::size_t at = journal_.size();
        for (std::size_t i = 0; i < journal_.size(); ++i)
            if (journal_[i].rfind("WMessage type=8 ", 0) == 0) at = i;
        ASSERT_LT(at, journal_.size()) << c.script;
        std::size_t drawings = 0;
        for (std::size_t i = at + 1; i < journal_.size() && !call_is(journal_[i], "WMessage"); ++i)
            drawings += call_is(journal_[i], "IPgUnits");
        EXPECT_EQ(drawings, c.drawings) << c.script;
    }
}

TEST_F(KorvwinTest, SequentialCommandRunsEveryNumberedFileAndKeepsItsLog) {
    fs::copy_file(dir_ / "garnet.raw", dir_ / "g001.raw");
    fs::copy_file(dir_ / "garnet.raw", dir_ / "g003.raw");
    EXPECT_EQ(run("command 40004\n", {"seq", "garnet_live", "g.raw", "3", "1", "y", "n", "n", "n", "n"}), 0) << screen_;
    const std::string log = run_log();
    EXPECT_NE(log.find("\r\n => Sequential Mode\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\n => Command line: garnet_live g.raw 3 1 y n n n n\r\n"), std::string::npos);
    EXPECT_LT(log.find("## Korvane processing g003.raw"), log.find("## Korvane processing g001.raw"));
    EXPECT_NE(log.find(" => Number of processed files:       2\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" => Normal end...Details in garnet_live.log file\r\n"), std::string::npos);
    // The chi-square of each run is reported (not left at zero).
    EXPECT_TRUE(std::regex_search(log, std::regex("g001\\.raw +: Chi2 = +[1-9]")));
    EXPECT_TRUE(exists("g001.prf"));
    EXPECT_TRUE(exists("g003.prf"));
    EXPECT_TRUE(exists("garnet_live_init_save.pcr"));
    const auto sequential_log = lines_of(file("garnet_live.log"));
    ASSERT_GT(sequential_log.size(), 15u);
    EXPECT_EQ(sequential_log[12], " => Analysis of data files of code: g");
    EXPECT_EQ(sequential_log[13], "    between  numbers    3 and    1");
    const auto states = calls("WMenuSetState");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0], "WMenuSetState item=40005 kind=2 value=1");
}

// A close of the window during a series waits for its end: every pattern is refined, and
// the message loop then closes the program. The result lines come behind " => ".
TEST_F(KorvwinTest, ClosingTheWindowDuringASeriesClosesItAfterTheSeries) {
    for (const char* f : {"g001.raw", "g002.raw", "g003.raw"}) fs::copy_file(dir_ / "garnet.raw", dir_ / f);
    EXPECT_EQ(run("close\n", {"seq", "garnet_live", "g.raw", "1", "3", "y", "n", "n", "n", "n"}), 0) << screen_;
    EXPECT_TRUE(boxes().empty());
    const std::string log = run_log();
    for (const char* f : {"g001.raw", "g002.raw", "g003.raw"}) {
        const std::regex line(std::string("\r\n => ## Korvane processing ") + f + " {" +
                              std::to_string(69 - 28 - 8) + "}: Chi2 = +[0-9][0-9.E+-]*\r\n");
        EXPECT_TRUE(std::regex_search(log, line)) << f << "\n" << log;
        EXPECT_TRUE(exists(std::string(f).substr(0, 4) + ".prf")) << f;
    }
    EXPECT_NE(log.find(" => Number of processed files:       3\r\n"), std::string::npos) << log;
    // The run clock's lines reach the window as they stand, the series' log file meanwhile.
    EXPECT_TRUE(std::regex_search(log, std::regex("\r\n              CPU Time: +[0-9]+\\.[0-9]{3} seconds\r\n {23} +[0-9]+\\.[0-9]{3} minutes\r\n"))) << log;
}

TEST_F(KorvwinTest, SequentialCommandWithoutMatchingFilesReportsTheNames) {
    EXPECT_EQ(run("command 40004\n", {"SEQ", "garnet_live", "h.dat", "1", "5"}), 0) << screen_;
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Error Message: Abnormal end... Illegal format of data files' names!: h01"}));
    EXPECT_NE(run_log().find(" => Initial file name: h.dat\r\n"), std::string::npos) << run_log();
}

TEST_F(KorvwinTest, SequentialDialogTakesItsFieldsAndCancelStops) {
    fs::copy_file(dir_ / "garnet.raw", dir_ / "g01.raw");
    const std::string script =
        "command 40005\ncommand 40001\nfield 1009 g\nfield 1011 .raw\nfield 1014 1\nfield 1015 1\n"
        "button 1002\nfile @/garnet_live.pcr\nbutton 1\n"
        "command 40001\nbutton 2\ncommand 40004\n";
    EXPECT_EQ(run(script), 0) << screen_;
    const std::string log = run_log();
    EXPECT_NE(log.find("## Korvane processing g01.raw"), std::string::npos) << log;
    EXPECT_NE(log.find(" => Number of processed files:       1\r\n"), std::string::npos);
    EXPECT_NE(log.find(" => Sequential run of Korvane cancelled!\r\n"), std::string::npos);
    EXPECT_EQ(text_arg(calls("WSelectFile")[0], "title"), "Select PCR file");
    // the chosen name as the file dialog gives it, folder kept, extension removed
    const auto puts = calls("WDialogPutString");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0], "WDialogPutString field=1007 text=\"" + (dir_ / "garnet_live").string() + "\"");
}

// A data-file name that reaches the column: ": Chi2 = " stands at column 70 all the same.
// The result line is built with its columns (the name cut at column 69, ": Chi2 = " at
// column 70), then written by the run log's rules: leading blanks off, " => " before it.
TEST_F(KorvwinTest, SequentialResultLineIsCutAtItsColumnAndWrittenAsAMessage) {
    const std::string root = "a_data_file_code_long_enough_to_pass_column_70_";
    fs::copy_file(dir_ / "garnet.raw", dir_ / (root + "001.raw"));
    EXPECT_EQ(run("command 40004\n", {"seq", "garnet_live", root + ".raw", "1", "1", "y", "n", "n", "n", "n"}), 0)
        << screen_;
    const std::string log = run_log();
    const std::string text = "      ## Korvane processing " + root + "001.raw";
    ASSERT_GT(text.size(), 69u);
    EXPECT_TRUE(
        std::regex_search(log, std::regex("\r\n => " + text.substr(6, 63) + ": Chi2 = +[1-9][0-9.E+-]*\r\n")))
        << log;
}

// The directory-memory file is held open from start-up to exit: with a relative home it
// is the file of the start folder that exit rewrites, after the program has moved to the
// working folder its first line names (which gets no file of its own).
TEST_F(KorvwinTest, TheDirectoryMemoryFileIsHeldOpenFromStartUpToExit) {
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    write(".korvane_dir", work.string() + "\nold_code\nthird line\n");
    write("events.txt", "command 40004\n");
    const std::string command = "cd '" + dir_.string() +
                                "' && env -u DISPLAY HOME=. GUI_BACKEND=headless GUI_EVENTS='" +
                                (dir_ / "events.txt").string() + "' '" KORVWIN_PATH "' > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << file("screen.txt");
    EXPECT_EQ(file(".korvane_dir"), work.string() + "/\n\n");
    EXPECT_FALSE(fs::exists(work / ".korvane_dir"));
}

TEST_F(KorvwinTest, WithoutADisplayItSaysSoInsteadOfEndingSilently) {
    const std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u GUI_BACKEND HOME='" + dir_.string() +
                                "' '" KORVWIN_PATH "' garnet_live garnet.raw > screen.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(file("screen.txt").find("korvwin: cannot open the display"), std::string::npos) << file("screen.txt");
    EXPECT_FALSE(exists("garnet_live.out"));
}

TEST_F(KorvwinTest, WindowFractionOfTheDimensionFileSizesTheMainWindow) {
    write("korvane.dim", "! sizes\n  shorten = 1.0\nshorten=0.2\n");
    EXPECT_EQ(run("command 40004\n"), 0);
    ASSERT_EQ(calls("WindowOpen").size(), 1u);
    EXPECT_NE(calls("WindowOpen")[0].find(" width=1280 height=1024 "), std::string::npos);
    write("korvane.dim", "shorten 0.5\n");
    EXPECT_EQ(run("command 40004\n"), 0);
    EXPECT_NE(calls("WindowOpen")[0].find(" width=896 height=717 "), std::string::npos);
}

// The bundled examples, each with its data file (none for the single-crystal file, whose
// intensities come with the run's code), and a walk through them that takes every
// ordered pair once: each run in one session must leave exactly the files of the same
// run in a fresh process.
struct Bundled_Example {
    const char* code;
    const char* data;  // copied from examples/korvcon; "" for the intensities file
};
constexpr Bundled_Example bundled[] = {{"garnet", "garnet.raw"}, {"fap", "FAP.XRA"},         {"fap_lebail", "FAP.XRA"},
                                       {"nac", "PG3_22048.gsa"},  {"lamno3", "LaMnO3_50k.gsas"}, {"dipyridyl", ""}};

// An Eulerian circuit of the complete directed graph of the examples (indices).
std::vector<int> every_pair_walk() {
    const int n = static_cast<int>(std::size(bundled));
    std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (a != b) next[static_cast<std::size_t>(a)].push_back(b);
    std::vector<int> stack{0}, walk;
    while (!stack.empty()) {
        auto& out = next[static_cast<std::size_t>(stack.back())];
        if (!out.empty()) {
            stack.push_back(out.front());
            out.erase(out.begin());
        } else {
            walk.push_back(stack.back());
            stack.pop_back();
        }
    }
    return {walk.rbegin(), walk.rend()};
}

// A file with the clock's text (dates, times, CPU times) masked.
std::string masked(const fs::path& name) {
    std::string t = contents(name);
    t = std::regex_replace(t, std::regex("Date: *[0-9/]+ +Time *(=>)?:? *[0-9:.]+"), "Date:#");
    t = std::regex_replace(t, std::regex("(CPU Time:|Run finished at:|START Date:|END   Date:)[^\\n]*"), "$1#");
    t = std::regex_replace(t, std::regex("[0-9.]+ (seconds|minutes)"), "# $1");
    return t;
}

TEST_F(KorvwinTest, EveryRunOfASessionWritesTheFilesOfAFreshProcess) {
    const fs::path data_dir = fs::path(EXAMPLES_DIR) / ".." / "engine" / "data" / "tests" / "data";
    // One cycle of each example: the state of an earlier run shows from the first cycle on.
    auto prepare = [&](const fs::path& dir, const Bundled_Example& e) {
        fs::create_directories(dir);
        std::string pcr = contents(fs::path(EXAMPLES_DIR) / "korvcon" / (std::string(e.code) + ".pcr"));
        pcr = std::regex_replace(pcr, std::regex("(!NCY[^\\n]*\\n) *[0-9]+ "), "$1   1 ");
        std::ofstream(dir / (std::string(e.code) + ".pcr")) << pcr;
        fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / "korvane.dim", dir / "korvane.dim");
        if (*e.data)
            fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / e.data, dir / e.data);
        else
            fs::copy_file(data_dir / "S2dipyridyl_F2.int", dir / (std::string(e.code) + ".int"));
    };
    auto session = [](const fs::path& home, const std::vector<std::pair<fs::path, Bundled_Example>>& runs) {
        fs::create_directories(home);
        std::string events;
        for (const auto& [dir, e] : runs) {
            events += "command 40001\nfile " + (dir / (std::string(e.code) + ".pcr")).string() + "\n";
            if (*e.data) events += "file " + (dir / e.data).string() + "\n";
        }
        std::ofstream(home / "events.txt") << events << "command 40004\n";
        const std::string command = "cd '" + home.string() + "' && env -u DISPLAY HOME='" + home.string() + "' KORVANE='" +
                                    home.string() + "' GUI_BACKEND=headless GUI_EVENTS=events.txt KORVANE_THREADS=1 '" +
                                    KORVWIN_PATH "' > screen.txt 2>&1";
        return std::system(command.c_str());
    };
    const std::vector<int> walk = every_pair_walk();
    ASSERT_EQ(walk.size(), 31u);
    // Three sessions on parts of the walk that share their ends, side by side, and a fresh
    // process for each example.
    struct Run {
        fs::path dir;
        Bundled_Example example;
        const char* after;  // the example run before it in its session
    };
    std::vector<Run> runs;
    std::vector<std::future<int>> done;
    for (int part = 0; part < 3; ++part) {
        std::vector<std::pair<fs::path, Bundled_Example>> session_runs;
        for (int i = 10 * part; i <= 10 * part + 10; ++i) {
            const Bundled_Example& e = bundled[walk[static_cast<std::size_t>(i)]];
            const fs::path dir = root_ / "walk" / (std::to_string(part) + "_" + std::to_string(i) + "_" + e.code);
            prepare(dir, e);
            runs.push_back({dir, e, session_runs.empty() ? "nothing" : bundled[walk[static_cast<std::size_t>(i - 1)]].code});
            session_runs.push_back({dir, e});
        }
        done.push_back(std::async(std::launch::async, session, root_ / ("home_walk" + std::to_string(part)), session_runs));
    }
    for (const Bundled_Example& e : bundled) {
        prepare(root_ / "fresh" / e.code, e);
        done.push_back(std::async(std::launch::async, session, root_ / ("home_" + std::string(e.code)),
                                  std::vector<std::pair<fs::path, Bundled_Example>>{{root_ / "fresh" / e.code, e}}));
    }
    for (auto& d : done) EXPECT_EQ(d.get(), 0);
    for (const Run& r : runs) {
        const fs::path& dir = r.dir;
        const Bundled_Example& e = r.example;
        const fs::path fresh = root_ / "fresh" / e.code;
        std::set<std::string> names;
        for (const auto& f : fs::directory_iterator(dir)) names.insert(f.path().filename().string());
        for (const auto& f : fs::directory_iterator(fresh)) names.insert(f.path().filename().string());
        EXPECT_GT(names.size(), 4u) << dir;
        for (const std::string& n : names) {
            ASSERT_TRUE(fs::exists(dir / n) && fs::exists(fresh / n)) << e.code << " after " << r.after << ": " << n;
            EXPECT_TRUE(masked(dir / n) == masked(fresh / n))
                << e.code << " after " << r.after << ": " << n << " differs";
        }
    }
}

}  // namespace

namespace korvane {
namespace {

// The program's resources: menu 30001 and dialog 101 with their numbers, kinds and texts.
TEST(KorvwinResources, MenuAndSequentialDialogAsTheProgramNamesThem) {
    const gui::Resource_Set set = gui::parse_resources(gui::resources::korvwin(), "korvwin.res");
    EXPECT_TRUE(set.faults.empty()) << set.faults.front();
    ASSERT_EQ(set.menus.size(), 1u);
    EXPECT_EQ(set.menus[0].first, 30001);
    std::vector<std::string> items;
    for (const auto& m : set.menus[0].second) {
        items.push_back(std::to_string(m.id) + " " + m.text);
        for (const auto& p : m.popup) items.push_back(std::to_string(p.id) + " " + p.text + (p.checked ? " checked" : ""));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"40001 Load", "40007 Edit PCR", "0 Mode", "40005 Sequential",
                                               "40006 Normal checked", "40003 Run", "40004 Exit"}));
    ASSERT_EQ(set.dialogs.size(), 1u);
    const gui::Dialog_Template& d = set.dialogs[0];
    EXPECT_EQ(d.id, 101);
    EXPECT_EQ(d.caption, "Korvane Sequential Options");
    const auto field = [&](int id) -> const gui::Field_Template* {
        for (const auto& f : d.fields)
            if (f.id == id) return &f;
        return nullptr;
    };
    using K = gui::Field_Kind;
    const struct {
        int id;
        K kind;
        const char* text;
    } expected[] = {{1010, K::Group, "Starting PCR File"}, {1007, K::Text, ""}, {1006, K::Group, "Data File Code"},
                    {1009, K::Text, ""}, {1011, K::Text, ""}, {1014, K::Spinner, ""}, {1015, K::Spinner, ""},
                    {1016, K::Group, "Options"}, {1017, K::CheckBox, "Save PRF files"},
                    {1018, K::CheckBox, "Save HKL files of each phase"},
                    {1019, K::CheckBox, "Save MIC/STR/SIZ files of each phase"},
                    {1020, K::CheckBox, "Save DIS files of each phase"}, {1001, K::CheckBox, "Save CALC files"},
                    {1, K::PushButton, "OK"}, {2, K::PushButton, "Cancel"}, {1002, K::PushButton, "Browse"}};
    for (const auto& e : expected) {
        const gui::Field_Template* f = field(e.id);
        ASSERT_NE(f, nullptr) << e.id;
        EXPECT_EQ(f->kind, e.kind) << e.id;
        if (e.kind != K::Text) {
            EXPECT_EQ(f->label, e.text) << e.id;
        }
    }
    std::vector<std::string> labels;
    for (const auto& f : d.fields)
        if (f.kind == K::Label) labels.push_back(f.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Extension:", "First:", "Last:"}));
}

}  // namespace
}  // namespace korvane
