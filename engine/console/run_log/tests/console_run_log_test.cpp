/*
 * Exercises the console run log, answers, stop, stopwatch and random seeds, comparing whole files
 * of output where the layout matters. The fixture sends Output_Unit to run.log on unit 34 and
 * installs a stop handler that throws, so a stop reaches the test as an exception instead of
 * ending the process. A test writes its messages first and calls log() last, because log() closes
 * the unit before reading it back.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "math/random_deviates.h"
#include "runtime/channels.h"
#include "runtime/system.h"
#include "state/run_log.h"
#include "state/run_stamp.h"
#include "console/run_log/console_io.h"

namespace korvane {
namespace {

struct Stopped {
    int code;
};

// A file that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ConsoleRunLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::open_write(34, "run.log");
        Output_Unit = 34;
        previous_ = rt::set_stop_handler([](int code, std::string_view) { throw Stopped{code}; });
    }
    // The old handler goes back first, since the throwing one must not outlive the test; close_all
    // then takes care of units a test opened and left open, such as 5.
    void TearDown() override {
        rt::set_stop_handler(previous_);
        rt::close_all();
        Output_Unit = 6;
    }
    std::string log() {
        rt::close(34);
        return contents("run.log");
    }
    rt::StopHandler previous_;
};

TEST_F(ConsoleRunLogTest, WriteMessageFollowsTheRunLogRule) {
    // A blank text becomes two blanks. An '=' in first or second place keeps the text as it is,
    // which is why "x=1" gets no arrow; otherwise " => " goes in front and the text's own leading
    // blanks stay.
    const std::array<std::pair<const char*, const char*>, 7> cases = {{
        {"", "  "},
        {"     ", "  "},
        {"=> ready   ", "=> ready"},
        {" ==> Give the name", " ==> Give the name"},
        {"   word", " =>    word"},
        {" Error reading the PCR file:", " =>  Error reading the PCR file:"},
        {"x=1", "x=1"},
    }};
    std::string expected;
    for (const auto& [text, line] : cases) {
        Write_Message(text);
        expected += std::string(line) + "\n";
    }
    EXPECT_EQ(log(), expected);
}

TEST_F(ConsoleRunLogTest, WriteMessageValueByKind) {
    Write_Message_Value(" cycle", 12, 0.0f, 1);
    Write_Message_Value("chi2", 0, 2.5f, 2);
    Write_Message_Value(" both", 3, -1.25f, 3);
    // The three-blank prefix is trimmed away before the joining blank is added, so one blank is
    // left in front of "== head".
    Write_Message_Value("== head", 7, 1.0f, 0);
    // Nine digits do not fit the eight columns of i8, so the field fills with asterisks.
    Write_Message_Value("wide", 123456789, 0.0f, 1);
    Write_Message_Value("only", 5, 5.0f, 4);
    EXPECT_EQ(log(),
              " =>  cycle      12\n"
              " => chi2          2.5000\n"
              " =>  both       3 and          -1.2500\n"
              " == head\n"
              " => wide********\n"
              " => only\n");
}

TEST_F(ConsoleRunLogTest, StopWarningWritesThenStopsOnlyWithAFlag) {
    Stop_Warning(" going on", 0);
    try {
        Stop_Warning(" Singular Matrix!! ", 1);
        FAIL() << "did not stop";
    } catch (const Stopped& s) {
        EXPECT_EQ(s.code, 1);  // a stop here is a failed run
    }
    // Unit 34 is not closed here, so both lines must already be in the file once the handler has
    // thrown.
    EXPECT_EQ(contents("run.log"), " =>  going on\n =>  Singular Matrix!!\n");
}

TEST_F(ConsoleRunLogTest, ReadAnswerLineCutsToItsLengthAndStopsAtTheEndOfInput) {
    // The temporary stream closes at the end of this statement, so the text is on disk before unit
    // 5 opens it.
    std::ofstream("keys.txt") << "data_file_name   \nsecond\n";
    rt::open_read(5, "keys.txt");
    std::string answer = "old";
    Read_Answer_Line(answer, 4);
    EXPECT_EQ(answer, "data");
    Read_Answer_Line(answer);
    EXPECT_EQ(answer, "second");
    EXPECT_THROW(Read_Answer_Line(answer), Stopped);
    // The answer is cleared before the read, so a failed read leaves it empty instead of holding
    // "second".
    EXPECT_EQ(answer, "");
}

TEST_F(ConsoleRunLogTest, StopwatchReportsSecondsAndMinutesToTheLogAndBothListings) {
    rt::open_write(7, "run.out");
    rt::open_write(8, "run.sum");
    Report_CPU_Time(1);
    // Clock_Start counts milliseconds; 75000 gives 75 s, or 1.250 minutes.
    Clock_Start -= 75000;  // the run started 75 s ago
    Date_Time_Values = {};
    Report_CPU_Time(2);
    EXPECT_GE(Date_Time_Values[0], 2000);  // the report queries the date again
    EXPECT_GE(Date_Time_Values[2], 1);
    rt::close(7);
    rt::close(8);
    // 75 s plus however long the two calls took on a loaded machine (under 3 s). The log
    // gets two blank message lines, then both lines behind " => ".
    const std::string text = log();
    EXPECT_TRUE(std::regex_match(text, std::regex("  \n  \n =>               CPU Time:    (75|76|77)\\.[0-9]{3} seconds\n" +
                                                  std::string(" => ") + std::string(23, ' ') +
                                                  "     1\\.2[5-9][0-9] minutes\n")))
        << text;
    // The listings get the same two lines without the arrow, after records of one blank instead of
    // two.
    for (const char* listing : {"run.out", "run.sum"}) {
        const std::string l = contents(listing);
        EXPECT_TRUE(std::regex_match(l, std::regex("\n \n              CPU Time:    (75|76|77)\\.[0-9]{3} seconds\n" +
                                                   std::string(23, ' ') + "     1\\.2[5-9][0-9] minutes\n")))
            << l;
    }
}

// Real time elapsed: a day's run across midnight (and the end of a month) counts a day;
// a million seconds no longer fit the field of the seconds.
TEST_F(ConsoleRunLogTest, StopwatchCountsRealTimeAcrossMidnightAndOverflowsItsField) {
    Report_CPU_Time(1);
    // 86400 s are 1440 minutes, and both still fit their ten columns; 1000000.000 needs eleven and
    // turns into asterisks.
    Clock_Start -= 86400000;  // started a day ago
    Report_CPU_Time(2);
    Report_CPU_Time(1);
    Clock_Start -= 1000000000;  // a million seconds ago
    Report_CPU_Time(2);
    const std::string text = log();
    EXPECT_NE(text.find("CPU Time: 864"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(23, ' ') + "  1440.0"), std::string::npos) << text;
    EXPECT_NE(text.find("CPU Time:********** seconds"), std::string::npos) << text;
}

TEST_F(ConsoleRunLogTest, SeedsRepeatTheSequence) {
    const std::array<int, 2> seed = {17, 4711};
    Set_Random_Seed(seed);
    const float a = odx::random_uniform(), b = odx::random_uniform();
    Set_Random_Seed(seed);
    EXPECT_EQ(odx::random_uniform(), a);
    EXPECT_EQ(odx::random_uniform(), b);
}

TEST_F(ConsoleRunLogTest, GraphAndStopFileAreNoOpsInTheConsoleBuild) {
    int cycle = 3;
    Update_Pattern_Graph(cycle);
    Check_Stop_Request(cycle);
    EXPECT_EQ(cycle, 3);
    EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace korvane
