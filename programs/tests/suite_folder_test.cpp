// The suite folder of the build (bin/): every program in it, and a program started from it
// finding the program it starts beside itself, with nothing of the suite on PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/text_files.h"
#include "test_support/window_session.h"

namespace {

namespace fs = std::filesystem;
using odx_test::int_arg;
using odx_test::text_arg;

std::vector<std::string> suite_programs() {
    std::vector<std::string> names;
    std::stringstream s(SUITE_PROGRAMS);
    for (std::string n; std::getline(s, n, ',');) names.push_back(n);
    return names;
}

TEST(SuiteFolder, HoldsEveryProgramOfTheSuiteAsTheBuiltFile) {
    const std::vector<std::string> names = suite_programs();
    // The engine's two builds and the windowed programs that start others are there.
    for (const char* needed : {"korvcon", "korvwin", "pardit", "zentrel", "wdiffrasim", "korvbar", "densmap"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    for (const std::string& n : names) {
        const fs::path p = fs::path(SUITE_BIN) / n;
        ASSERT_TRUE(fs::is_regular_file(p)) << p;
        EXPECT_EQ(::access(p.c_str(), X_OK), 0) << p;
    }
    // Zentrel answers to its second name there too.
    const fs::path alias = fs::path(SUITE_BIN) / "zentrel-2006";
    ASSERT_TRUE(fs::exists(alias));
    EXPECT_TRUE(fs::equivalent(alias, fs::path(SUITE_BIN) / "zentrel"));
}

// Every windowed program started without a display says so on stderr and ends with 1,
// before it reads or writes its settings or anything in its folder (a headless run would
// end at once with 0 and rewrite the last folder in its settings).
TEST(SuiteFolder, AWindowedProgramWithoutADisplaySaysSoEndsWithOneAndLeavesItsSettings) {
    const fs::path root = fs::temp_directory_path() / ("korvane_no_display_" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path home = root / "home", work = root / "work";
    fs::create_directories(home / ".qvt");
    fs::create_directories(work);
    const std::string last = "  LastDirectory = " + (root / "elsewhere").string() + "\n";
    for (const char* f : {"korvbar.set", "halvorn.set", "gdensmap.set", "pardit.set", "zentr050.set"})
        std::ofstream(home / ".qvt" / f) << "! kept\n" << last;
    const std::vector<std::string> names = suite_programs();
    int checked = 0;
    for (const char* program : {"korvwin", "pardit", "gdensmap", "zentrel", "korvbar", "spacefind", "wtensora", "wvalsum",
                                "kaleidon", "halvorn", "latticor", "quandrel", "wdiffrasim"}) {
        if (std::find(names.begin(), names.end(), program) == names.end()) continue;
        ++checked;
        const std::string args = " --help";
        const std::string command = "cd '" + work.string() + "' && env -u DISPLAY -u GUI_BACKEND -u GUI_EVENTS HOME='" +
                                    home.string() + "' '" + (fs::path(SUITE_BIN) / program).string() + "'" + args +
                                    " < /dev/null > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << program;
        EXPECT_EQ(WEXITSTATUS(status), 1) << program;
        EXPECT_NE(odx_test::file_text((work / "err.txt").string()).find(std::string(program) + ": cannot open the display"),
                  std::string::npos)
            << program << ": " << odx_test::file_text((work / "err.txt").string());
        for (const auto& e : fs::directory_iterator(home / ".qvt"))
            EXPECT_EQ(odx_test::file_text(e.path().string()), "! kept\n" + last) << program << " " << e.path();
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(root)) left.push_back(e.path().filename().string());
        EXPECT_EQ(left.size(), 10u) << program << " wrote a file";
        fs::remove(work / "out.txt");
        fs::remove(work / "err.txt");
    }
    EXPECT_GE(checked, 10);
    fs::remove_all(root);
}

class SuiteFolderSession : public odx_test::Window_Session_Test {
protected:
    SuiteFolderSession() : Window_Session_Test(std::string(SUITE_BIN) + "/pardit") {}
};

// Pardit's Run starts the engine by its name: from the suite folder it is found there,
// although PATH holds only the system's folders.
TEST_F(SuiteFolderSession, ParditStartedFromTheSuiteFolderRunsTheEngineBesideIt) {
    for (const char* f : {"garnet.pcr", "garnet.raw"})
        fs::copy_file(fs::path(EXAMPLES_DIR) / "korvcon" / f, dir_ / f, fs::copy_options::overwrite_existing);
    const std::string script =
        "command 40007\nfile @/garnet.pcr\ncommand 40013\nfile @/garnet.raw\nanswer no\nanswer no\ncommand 40005\n";
    ASSERT_EQ(run_with_environment(script, "-u KORVANE PATH='/usr/bin:/bin' HOME='" + dir_.string() + "' "), 0)
        << screen_;
    const auto runs = calls("IOsCommand");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(text_arg(runs[0], "program"), std::string(SUITE_BIN) + "/korvcon") << runs[0];
    EXPECT_EQ(int_arg(runs[0], "status"), 0) << runs[0];
    // No error: the questions after the run only.
    for (const std::string& b : boxes()) EXPECT_NE(b.find("Re-load PCR File?"), std::string::npos) << b;
    const std::string sum = odx_test::file_text((dir_ / "garnet.sum").string());
    EXPECT_NE(sum.find("Bragg R-factor"), std::string::npos) << sum.substr(0, 400);
}

}  // namespace
