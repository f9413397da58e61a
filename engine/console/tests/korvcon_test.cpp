// End-to-end tests of the korvcon program: the built binary in a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvcon_run.h"

namespace {

using namespace korvcon_run;

class KorvconTest : public Fixture {
protected:
    // Runs korvcon with the arguments (each quoted) and the keyboard lines; the screen
    // (standard output and error) is kept in screen_. Returns the exit status.
    int run(const std::vector<std::string>& arguments, const std::string& keyboard = "") {
        write("keyboard.txt", keyboard);
        return Fixture::run(arguments, "keyboard.txt");
    }
    // The hand-written control file of the tests, as its lines.
    static std::vector<std::string> control_lines() { return lines_of(contents(TEST_DATA_DIR "/corundum.pcr")); }
    void write_lines(const std::string& name, const std::vector<std::string>& lines, std::size_t count) const {
        std::string text;
        for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\n";
        write(name, text);
    }
};

// Lines of the screen from the reading on.
std::vector<std::string> after_reading(const std::string& screen) {
    auto lines = lines_of(screen);
    auto at = std::find(lines.begin(), lines.end(), " => Reading control file *.PCR ...");
    return at == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, lines.end());
}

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
    EXPECT_EQ(run({"nofile"}), 1);
    EXPECT_EQ(lines_of(screen_), with_banner({" => Error opening file: nofile.pcr Unit: 1"}));
    EXPECT_FALSE(exists("nofile.out"));
}

// A folder of the control file's name is said to be one, not a missing file.
TEST_F(KorvconTest, ControlFileThatIsAFolderIsCalledAFolder) {
    fs::create_directory(dir_ / "job.pcr");
    EXPECT_EQ(run({"job"}), 1);
    EXPECT_EQ(lines_of(screen_), with_banner({" => Error opening file: job.pcr Unit: 1"}));
}

// A name beyond the file-name field is refused whole: cut to the field it would name
// another file.
TEST_F(KorvconTest, AFileNameBeyondTheFieldIsRefusedWhole) {
    const std::string code = std::string(300, 'a') + "/" + std::string(300, 'b');
    EXPECT_EQ(run({code}), 1);
    EXPECT_NE(screen_.find(" => A file name longer than 512 characters: " + code + "\n"), std::string::npos) << screen_;
    EXPECT_EQ(screen_.find("Error opening file"), std::string::npos) << screen_;
}

// A command line longer than 256 characters is taken whole: the control-file code in a
// long folder keeps its end.
TEST_F(KorvconTest, ALongCommandLineIsTakenWhole) {
    const std::string folder(200, 'f');
    fs::create_directory(dir_ / folder);
    const std::string code = folder + "/" + std::string(100, 'c');
    EXPECT_EQ(run({code, "data.dat"}), 1);
    EXPECT_EQ(lines_of(screen_).back(), " => Error opening file: " + code + ".pcr Unit: 1") << screen_;
}

TEST_F(KorvconTest, ControlFileCodeLosesItsExtension) {
    EXPECT_EQ(run({"a.b.pcr", "x.y.dat"}), 1);
    EXPECT_EQ(lines_of(screen_).back(), " => Error opening file: a.b.pcr Unit: 1");
}

TEST_F(KorvconTest, LogFileTakesTheRunLogAfterTheFileLines) {
    EXPECT_EQ(run({"abc.pcr", "data.xy", "run1"}), 1);
    EXPECT_EQ(lines_of(screen_), with_banner({" =>                        PCR file: abc.pcr",
                                              " =>                        DAT file: data.xy",
                                              " =>     Korvane log-output in file: run1.log"}));
    EXPECT_EQ(lines_of(file("run1.log")), with_banner({" => Error opening file: abc.pcr Unit: 1"}));
}

TEST_F(KorvconTest, DataFileExtensionsAreCutToSixCharacters) {
    struct Case {
        const char* data;
        const char* shown;
    };
    for (const Case& c : {Case{"d.abcdefg", "d.abcde"}, Case{"d.xrdml", "d.xrdml"}, Case{"x.y.dat", "x.y.dat"},
                          Case{"plain", "plain.dat"}}) {
        run({"abc", c.data, "log"});
        const auto lines = lines_of(screen_);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], std::string(" =>                        DAT file: ") + c.shown);
    }
}

TEST_F(KorvconTest, MoreThanThreeWordsMakeOneLogName) {
    run({"abc", "data", "c", "d"});
    EXPECT_TRUE(exists("c d.log"));
    run({"abc", "data", "LPROMPT"});
    EXPECT_TRUE(exists("LPROMPT.log"));
}

TEST_F(KorvconTest, LpromptWaitsForEnterOnlyWhenTheRunEnds) {
    // The run stops inside (missing file), so the final prompt is never reached.
    EXPECT_EQ(run({"abc", "data", "lprompt"}, "\n"), 1);
    EXPECT_EQ(lines_of(screen_), with_banner({" => Error opening file: abc.pcr Unit: 1"}));
}

TEST_F(KorvconTest, WithoutArgumentsTheCodeIsAskedFor) {
    EXPECT_EQ(run({}, "abc.pcr\n"), 1);
    auto lines = lines_of(screen_);
    ASSERT_EQ(lines.size(), banner.size() + 1);
    // The typed code is used as typed: abc.pcr keeps its extension.
    EXPECT_EQ(lines.back(),
              "  ==> Give the code of the files (xx for xx.pcr):  => Error opening file: abc.pcr.pcr Unit: 1");
}

TEST_F(KorvconTest, AnEmptyAnswerEndsTheProgram) {
    for (const std::string& keyboard : {std::string("\n"), std::string()}) {
        EXPECT_EQ(run({}, keyboard), 1);
        EXPECT_EQ(lines_of(screen_).back(),
                  "  ==> Give the code of the files (xx for xx.pcr):  =>   No input file has been provided!");
    }
}

TEST_F(KorvconTest, SequentialModeWithoutDataFilesEndsAbnormallyAndKeepsItsLog) {
    for (const char* word : {"seq", "SEQ", "Cyc"}) {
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

TEST_F(KorvconTest, SequentialSeriesFindsZeroPaddedNamesRunsDownwardsAndCopiesResults) {
    write_lines("corundum.pcr", control_lines(), 1000);
    write("run001.dat", "1\n");
    write("run003.dat", "1\n");
    write("corundum.prf", "profile\n");
    write("corundum1.hkl", "reflections\n");
    EXPECT_EQ(run({"seq", "corundum", "run", "3", "1", "y", "y", "n", "n", "n", "n"}), 0);
    EXPECT_NE(screen_.find("    -- Running Korvane (Version 0.1 - December 2026) in sequential mode ... "),
              std::string::npos)
        << screen_;
    const auto third = screen_.find("## Korvane processing run003.dat");
    const auto first = screen_.find("## Korvane processing run001.dat");
    ASSERT_NE(third, std::string::npos) << screen_;
    ASSERT_NE(first, std::string::npos) << screen_;
    EXPECT_LT(third, first);
    EXPECT_EQ(screen_.find("run002"), std::string::npos);
    EXPECT_NE(screen_.find(" => Number of processed files:     2"), std::string::npos);
    for (const char* copy : {"run003.prf", "run001.prf", "run003_1.hkl", "run001_1.hkl"}) EXPECT_TRUE(exists(copy)) << copy;
    EXPECT_EQ(file("run001_1.hkl"), "reflections\n");
    // The sixth letter n: no final prompt.
    EXPECT_EQ(lines_of(screen_).back(), " => Normal end...Details in corundum.log file");
}

TEST_F(KorvconTest, SequentialStartCounterAndTemperatureFile) {
    write_lines("corundum.pcr", control_lines(), 1000);
    write("run7.dat", "1\n");
    EXPECT_EQ(run({"seq", "corundum", "run", "7", "7", "n", "n", "n", "n", "n", "n", "10", "-temp", "t.txt"}), 0);
    EXPECT_NE(screen_.find(" => Number of processed files:    11"), std::string::npos) << screen_;
}

// Names with blanks come as one argument each (Zentrel's sequential command gives them so):
// the control file, the data code and the temperature file are taken whole.
TEST_F(KorvconTest, SequentialNamesWithBlanksAreTakenWhole) {
    write_lines("my corundum.pcr", control_lines(), 1000);
    write("my run7.dat", "1\n");
    write("my temps.txt", "");
    EXPECT_EQ(run({"seq", "my corundum", "my run", "7", "7", "n", "n", "n", "n", "n", "n", "-temp", "my temps.txt"}), 0)
        << screen_;
    EXPECT_NE(screen_.find("## Korvane processing my run7.dat"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(" => Number of processed files:     1"), std::string::npos) << screen_;
}

TEST_F(KorvconTest, AnyFirstWordStartingWithSeqSelectsSequentialMode) {
    // The series' words then start at the fifth character of the command line.
    EXPECT_NE(run({"sequence1", "refine", "run", "1", "3"}), 0);
    EXPECT_EQ(lines_of(screen_).front(), "  ==> Error in command line! cmd_line=run 1 3");
}

TEST_F(KorvconTest, SequentialCommandLineErrors) {
    // The argument line is blank-padded: a missing data code or missing numbers fail where
    // the two numbers are read, showing what is left of the line there.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"seq", "refine"}, ""},
        {{"seq", "refine", "run"}, ""},
        {{"seq", "refine", "run", "a", "b"}, "a b"},
    };
    for (const auto& [args, rest] : cases) {
        EXPECT_NE(run(args), 0);
        EXPECT_EQ(lines_of(screen_).front(), "  ==> Error in command line! cmd_line=" + rest) << screen_;
        EXPECT_FALSE(exists("refine.log"));
    }
}

TEST_F(KorvconTest, AReadableControlFileRunsFromStartToEndLines) {
    write_lines("corundum.pcr", control_lines(), 1000);
    EXPECT_EQ(run({"corundum"}), 0);
    const auto lines = lines_of(screen_);
    ASSERT_GT(lines.size(), banner.size() + 4) << screen_;
    EXPECT_EQ(lines[banner.size()], "  ");
    EXPECT_EQ(lines[banner.size() + 1].substr(0, 15), " => START Date:");
    EXPECT_EQ(lines[banner.size() + 2], " => Reading control file *.PCR ...");
    const auto end = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind(" => END   Date:", 0) == 0; });
    ASSERT_NE(end, lines.end()) << screen_;
    EXPECT_EQ(std::vector<std::string>(end + 1, lines.end()),
              (std::vector<std::string>{"  ", " => Data Files :", " =>             - corundum",
                                        " => PCR  File  : corundum", " => END"}));
    const auto listing = lines_of(file("corundum.out"));
    ASSERT_GT(listing.size(), 14u);
    EXPECT_EQ(listing[2], "        **********************************************************");
    EXPECT_EQ(listing[5], "                       M U L T I -- P A T T E R N                 ");
    EXPECT_EQ(listing[10].size(), 70u);
    EXPECT_EQ(listing[10].substr(0, 10), "    Date: ");
    EXPECT_EQ(listing[12], " => PCR file code: corundum");
    EXPECT_EQ(listing.back().substr(0, 31), " => Run finished at:     Date: ");
    // The short listing repeats the head of the listing.
    const auto summary = lines_of(file("corundum.sum"));
    ASSERT_GT(summary.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(summary.begin(), summary.begin() + 14),
              std::vector<std::string>(listing.begin(), listing.begin() + 14));
}

TEST_F(KorvconTest, AFileCutAfterAnyLineEndsCleanlyWithTheReadersMessage) {
    const auto lines = control_lines();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        write_lines("cut.pcr", lines, n);
        const int status = run({"cut"});
        const auto tail = after_reading(screen_);
        ASSERT_FALSE(tail.empty()) << n << "\n" << screen_;
        if (tail.back() == " => END") {  // the rest of the file is optional
            EXPECT_EQ(status, 0) << "cut after line " << n << "\n" << screen_;
            continue;
        }
        EXPECT_EQ(status, 1) << "cut after line " << n << "\n" << screen_;
        EXPECT_EQ(tail.front(), " =>  Error reading the PCR file:") << n;
        EXPECT_EQ(tail.back(), " =>  Program interrupted") << n;
        EXPECT_GE(tail.size(), 3u) << n;
        EXPECT_FALSE(file("cut.out").empty()) << n;
    }
}

TEST_F(KorvconTest, LettersWhereNumbersStandAreShownWithTheirLine) {
    struct Case {
        std::size_t line;  // 1-based
        std::string from, to;
        std::string message;
    };
    const Case cases[] = {
        {3, "   2   7   1", "   2   x   1", " => Please check your input file at line:      3 !"},
        {17, " -0.0121   11.0", " -0.0121   1a.0", " => Please check your input file at line:     17 !"},
        {43, "   4.758000   4.758000", "   4.758000   4.7x8000", " => Please check your input file at line:     43 !"},
    };
    for (const Case& c : cases) {
        auto lines = control_lines();
        ASSERT_EQ(lines[c.line - 1].rfind(c.from, 0), 0u) << c.line;
        lines[c.line - 1].replace(0, c.from.size(), c.to);
        write_lines("bad.pcr", lines, lines.size());
        EXPECT_EQ(run({"bad"}), 1);
        const auto tail = after_reading(screen_);
        ASSERT_GE(tail.size(), 3u) << screen_;
        EXPECT_EQ(tail.front(), " =>  Error reading the PCR file:");
        EXPECT_NE(std::find(tail.begin(), tail.end(), c.message), tail.end()) << screen_;
        EXPECT_EQ(tail.back(), " =>  Program interrupted");
    }
}

TEST_F(KorvconTest, CountsBeyondTheLimitsAreRefusedByName) {
    struct Case {
        std::size_t line;
        std::string from, to;
        std::string message;
    };
    const Case cases[] = {
        {3, "   2   7   1", "   2   7  17", " =>  Number of phases:  17  Maximum: 16"},
        {3, "   2   7   1   0   1", "   2   7   1   0  31", " =>  Too many excluded regions"},
        {27, "   2   0   0", " 900   0   0", " =>  Too many atoms! Number of atoms up to this phase:  900  Maximum:  830"},
    };
    for (const Case& c : cases) {
        auto lines = control_lines();
        ASSERT_EQ(lines[c.line - 1].rfind(c.from, 0), 0u) << c.line << ": " << lines[c.line - 1];
        lines[c.line - 1].replace(0, c.from.size(), c.to);
        write_lines("big.pcr", lines, lines.size());
        EXPECT_EQ(run({"big"}), 1);
        const auto tail = after_reading(screen_);
        ASSERT_FALSE(tail.empty()) << screen_;
        EXPECT_NE(std::find(tail.begin(), tail.end(), c.message), tail.end()) << screen_;
        EXPECT_EQ(tail.back(), " =>  Program interrupted");
    }
    auto lines = control_lines();
    lines.insert(lines.begin() + 1, "NPATT  81  1");
    write_lines("many.pcr", lines, lines.size());
    run({"many"});
    EXPECT_NE(screen_.find("The number of patterns on the NPATT line must be 1 to 80"), std::string::npos) << screen_;
}

TEST_F(KorvconTest, DimensionFileOfTheWorkingFolderIsRead) {
    write_lines("corundum.pcr", control_lines(), 1000);
    write("korvane.dim", "MaxPOINT = 1000 !\nMaxREFLX = x !\n");
    EXPECT_EQ(run({"corundum"}), 1);
    const auto tail = after_reading(screen_);
    ASSERT_GE(tail.size(), 6u) << screen_;
    EXPECT_EQ(tail[0], "=>       WARNING: error reading MaxREFLX  in file korvane.dim");
    EXPECT_EQ(tail[1], " =>                   Standard value MaxREFLX = 20000 adopted");
    EXPECT_EQ(tail[2], "=>       WARNING: error reading MaxPARAM  in file korvane.dim");
    EXPECT_EQ(tail[4], "=>       WARNING: error reading MaxOVERL  in file korvane.dim");
}

TEST_F(KorvconTest, InteractiveRunsAgainOnSAndEndsOnAnEmptyLine) {
    write_lines("corundum.pcr", control_lines(), 1000);
    // The rewritten file names the data file of its calculated pattern.
    write("corundum.dat", "1\n");
    // The data-file name is asked for once (an empty answer takes the control-file code).
    EXPECT_EQ(run({}, "corundum\n\ns\n\n"), 0);
    const auto lines = lines_of(screen_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "==> Give the name of data file (yy for yy.dat)"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind(" =>             - corundum", 0) == 0; }),
              2);
    // What the first run leaves of the control file reads again.
    EXPECT_EQ(screen_.find("Error reading the PCR file"), std::string::npos) << screen_;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " => Reading control file *.PCR ..."), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " => Do you want to continue (<cr>=N)? "), 2);
    EXPECT_EQ(lines.back(), "         (s:same, a:another problem):  => END");
}

TEST_F(KorvconTest, InteractiveAnotherProblemAsksForANewCode) {
    write_lines("corundum.pcr", control_lines(), 1000);
    EXPECT_EQ(run({}, "corundum\n\na\nmissing\n"), 1);
    const auto lines = lines_of(screen_);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), banner[1]), 2);
    EXPECT_EQ(lines.back(),
              "  ==> Give the code of the files (xx for xx.pcr):  => Error opening file: missing.pcr Unit: 1");
}

TEST_F(KorvconTest, LogFileReceivesTheWholeRunLog) {
    write_lines("corundum.pcr", control_lines(), 1000);
    EXPECT_EQ(run({"corundum", "corundum", "first"}), 0);
    EXPECT_EQ(lines_of(screen_).size(), banner.size() + 3);
    const auto log = lines_of(file("first.log"));
    ASSERT_GT(log.size(), banner.size() + 3);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + banner.size()), banner);
    EXPECT_EQ(log[banner.size() + 2], " => Reading control file *.PCR ...");
    EXPECT_EQ(log.back(), " => END");
}

TEST_F(KorvconTest, SequentialSeriesRunsEachDataFileAndCleansTheListings) {
    write_lines("corundum.pcr", control_lines(), 1000);
    write("scan1.dat", "1\n");
    write("scan2.dat", "1\n");
    EXPECT_EQ(run({"seq", "corundum", "scan", "1", "2", "n", "n", "n", "n", "n", "n"}), 0);
    const auto screen = lines_of(screen_);
    std::vector<std::string> progress;
    for (const auto& l : screen)
        if (l.rfind("      ## Korvane processing ", 0) == 0) progress.push_back(l);
    ASSERT_EQ(progress.size(), 2u) << screen_;
    EXPECT_EQ(progress[0].substr(0, 69), "      ## Korvane processing scan1.dat" + std::string(69 - 37, ' '));
    EXPECT_EQ(progress[0].substr(69, 9), ": Chi2 = ");
    EXPECT_EQ(progress[0].size(), 69u + 9u + 12u);
    EXPECT_EQ(screen.back(), " => Normal end...Details in corundum.log file");
    EXPECT_NE(std::find(screen.begin(), screen.end(), " => Number of processed files:     2"), screen.end());
    EXPECT_FALSE(exists("corundum.out"));
    EXPECT_FALSE(exists("corundum.sum"));
    const auto log = lines_of(file("corundum.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(80, '-')), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), " => Reading control file *.PCR ..."), 2);
    EXPECT_EQ(log.back(), " => END");
}

TEST_F(KorvconTest, AQuotedArgumentWithABlankStaysOneWord) {
    EXPECT_EQ(run({"abc", "my data.xy", "log"}), 1);
    const auto lines = lines_of(screen_);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], " =>                        DAT file: my data.xy");
    EXPECT_TRUE(exists("log.log"));
}

TEST_F(KorvconTest, ArraysTooLargeForMemoryEndTheRunWithTheAllocationLines) {
    write_lines("corundum.pcr", control_lines(), 1000);
    write("korvane.dim", "MaxPOINT = 70000 !\nMaxREFLX = 20000 !\nMaxPARAM = 30000 !\nMaxOVERL = 2024 !\n");
    EXPECT_EQ(run({"corundum"}), 1);
    const auto tail = after_reading(screen_);
    ASSERT_EQ(tail.size(), 3u) << screen_;
    EXPECT_EQ(tail[0], " => Error allocating RJAC");
    EXPECT_EQ(tail[1].substr(0, 34), " =>     Already allocated memory: ");
    EXPECT_EQ(tail[2], " =>     Deallocation of memory and stop proceeds");
}

}  // namespace
