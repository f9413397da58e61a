// End-to-end tests of the korvcon program: the built binary in a folder of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& name) {
    std::ifstream in(name);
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

class KorvconTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::current_path() / (std::string(info->test_suite_name()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
    std::string file(const std::string& name) const { return contents(dir_ / name); }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

    // Runs korvcon with the arguments (each quoted) and the keyboard lines; the screen
    // (standard output and error) is kept in screen_. Returns the exit status.
    int run(const std::vector<std::string>& arguments, const std::string& keyboard = "") {
        write("keyboard.txt", keyboard);
        std::string command = "cd '" + dir_.string() + "' && KORVANE='" + dir_.string() + "' '" KORVCON_PATH "'";
        for (const std::string& a : arguments) command += " '" + a + "'";
        command += " < keyboard.txt > screen.txt 2>&1";
        const int status = std::system(command.c_str());
        screen_ = file("screen.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path dir_;
    std::string screen_;
};

const std::vector<std::string> banner = {
    " =>         **********************************************************",
    " =>         ** PROGRAM Korvane.2k (Version 0.1 - December 2026) **",
    " =>         **********************************************************",
    " =>                        M U L T I -- P A T T E R N",
    " =>             Rietveld, Profile Matching & Integrated Intensity",
    " =>                  Refinement of X-ray and/or Neutron Data",
    " =>                      (Multi_Pattern: Linux-version)",
    "  ",
};

std::vector<std::string> with_banner(std::vector<std::string> tail) {
    std::vector<std::string> all = banner;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

TEST_F(KorvconTest, MissingControlFileStopsWithTheOpenerMessage) {
    EXPECT_EQ(run({"nofile"}), 0);
    EXPECT_EQ(lines_of(screen_), with_banner({" => Error opening file: nofile.pcr Unit: 1"}));
    EXPECT_FALSE(exists("nofile.out"));
}

TEST_F(KorvconTest, ControlFileCodeLosesItsExtension) {
    EXPECT_EQ(run({"a.b.pcr", "x.y.dat"}), 0);
    EXPECT_EQ(lines_of(screen_).back(), " => Error opening file: a.b.pcr Unit: 1");
}

TEST_F(KorvconTest, LogFileTakesTheRunLogAfterTheFileLines) {
    EXPECT_EQ(run({"abc.pcr", "data.xy", "run1"}), 0);
    EXPECT_EQ(lines_of(screen_), with_banner({" =>                        PCR file: abc.pcr",
                                              " =>                        DAT file: data.xy",
                                              " =>     Korvane log-output in file: run1.log"}));
    EXPECT_EQ(lines_of(file("run1.log")), with_banner({" => Error opening file: abc.pcr Unit: 1"}));
}

TEST_F(KorvconTest, MoreThanThreeWordsMakeOneLogName) {
    run({"abc", "data", "c", "d"});
    EXPECT_TRUE(exists("c d.log"));
    run({"abc", "data", "LPROMPT"});
    EXPECT_TRUE(exists("LPROMPT.log"));
}

TEST_F(KorvconTest, LpromptWaitsForEnterOnlyWhenTheRunEnds) {
    // The run stops inside (missing file), so the final prompt is never reached.
    EXPECT_EQ(run({"abc", "data", "lprompt"}, "\n"), 0);
    EXPECT_EQ(lines_of(screen_), with_banner({" => Error opening file: abc.pcr Unit: 1"}));
}

TEST_F(KorvconTest, WithoutArgumentsTheCodeIsAskedFor) {
    EXPECT_EQ(run({}, "abc.pcr\n"), 0);
    auto lines = lines_of(screen_);
    ASSERT_EQ(lines.size(), banner.size() + 1);
    // The typed code is used as typed: abc.pcr keeps its extension.
    EXPECT_EQ(lines.back(),
              "  ==> Give the code of the files (xx for xx.pcr):  => Error opening file: abc.pcr.pcr Unit: 1");
}

TEST_F(KorvconTest, AnEmptyAnswerEndsTheProgram) {
    for (const std::string keyboard : {"\n", ""}) {
        EXPECT_EQ(run({}, keyboard), 0);
        EXPECT_EQ(lines_of(screen_).back(),
                  "  ==> Give the code of the files (xx for xx.pcr):  =>   No input file has been provided!");
    }
}

TEST_F(KorvconTest, SequentialModeWithoutDataFilesEndsAbnormallyAndKeepsItsLog) {
    for (const std::string word : {"seq", "SEQ", "Cyc", "sequence1"}) {
        EXPECT_EQ(run({word, "refine", "run", "1", "3"}, "\n"), 0) << word;
        const auto screen = lines_of(screen_);
        ASSERT_GE(screen.size(), 4u) << screen_;
        EXPECT_EQ(screen[0], " ");
        EXPECT_EQ(screen[1], "");
        EXPECT_EQ(screen[2], " => Abnormal end... Illegal format of names of data files! ");
        EXPECT_EQ(screen[3], " => Press <Enter> to close this session ....");
        const auto log = lines_of(file("refine.log"));
        ASSERT_EQ(log.size(), 17u) << file("refine.log");
        EXPECT_EQ(log[0], "");
        EXPECT_EQ(log[2], "        **********************************************************");
        EXPECT_EQ(log[3], "        ** PROGRAM Korvane.2k (Version 0.1 - December 2026) **");
        EXPECT_EQ(log[8], "                 (LinuxConsole-version - Sequential mode)");
        EXPECT_EQ(log[10], "                       L O G   F I L E");
        EXPECT_EQ(log[13], " => Analysis of data files of code: run");
        EXPECT_EQ(log[14], "    between  numbers    1 and    3");
        EXPECT_EQ(log[15], " => The code of the starting *.pcr file is:refine");
        EXPECT_EQ(log[16], " => END");
    }
}

TEST_F(KorvconTest, SequentialSeriesRunsTheFilesThatExistInOrder) {
    write("run001.dat", "1\n");
    write("run003.dat", "1\n");
    EXPECT_EQ(run({"seq", "refine", "run", "3", "1", "n", "n", "n", "n", "n", "n"}), 0);
    // Zero-padded names are found; the first run stops at the missing control file.
    EXPECT_NE(screen_.find("    -- Running Korvane (Version 0.1 - December 2026) in sequential mode ... "),
              std::string::npos)
        << screen_;
    EXPECT_NE(file("refine.log").find(" => Error opening file: refine.pcr Unit: 1"), std::string::npos);
}

TEST_F(KorvconTest, SequentialCommandLineErrors) {
    for (const std::vector<std::string> args : {std::vector<std::string>{"seq", "refine"},
                                                std::vector<std::string>{"seq", "refine", "run"},
                                                std::vector<std::string>{"seq", "refine", "run", "a", "b"}}) {
        EXPECT_NE(run(args), 0);
        EXPECT_EQ(lines_of(screen_).front().substr(0, 38), "  ==> Error in command line! cmd_line=") << screen_;
        EXPECT_FALSE(exists("refine.log"));
    }
}

}  // namespace
