/*
 * Checks the reader that works out a fixed-column format from a free-form line and a template with
 * one letter per field, together with its helpers for files, channels and messages. A call takes
 * its line from the caller when the channel is 0 and otherwise reads the next data line of an open
 * channel, skipping comments and blank lines. Results come back through the arguments and through
 * process-wide state: a status, a line counter and a short message record. That state outlives a
 * call, so the tests reset it before relying on it. Two closing tests feed pseudo-random lines and
 * files and check only bounds and counts.
 */
#include "text/findfmt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/channels.h"
#include "runtime/format.h"
#include "text/string_utilities.h"

namespace odx {
namespace {

namespace fs = std::filesystem;

// The end-of-file message prints this number right-aligned, so a new value here also changes the
// expected texts ending in "   21".
constexpr int data_unit = 21;

// Gives each test a clean reader state and a directory of its own, and removes both the open
// channel and the directory afterwards.
class FindFMTTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset_FindFMT();
        // Reset_FindFMT clears the counter and the messages but leaves the status alone, so a
        // failure in one test would otherwise show up in the next.
        FindFMT_Status = 0;
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = fs::path(::testing::TempDir()) / ("findfmt_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The channel is closed first because some platforms refuse to delete a file that is still
        // open.
        rt::close(data_unit);
        fs::remove_all(dir_);
    }
    std::string write_file(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        // The stream is a temporary, destroyed at the end of this statement, so the content is
        // flushed and the file closed before its path is handed out.
        std::ofstream(p) << content;
        return p.string();
    }
    void open_file(const std::string& content) {
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the test that called it.
        ASSERT_TRUE(rt::open_read(data_unit, write_file("data.txt", content)).ok());
    }
    // The format FindFMT builds for a line supplied by the caller.
    std::string format_of(const std::string& text, const std::string& fields) {
        // FindFMT may rewrite its line argument, for instance turning a tab into a blank, so it
        // gets a copy.
        std::string line = text, fmt;
        FindFMT(0, line, fields, fmt);
        return fmt;
    }
    std::vector<std::string> messages() const {
        // Only the first nlines entries belong to the current record. They are copied, so later
        // calls do not change a result already taken.
        return {FindFMT_Message_Lines.line.begin(), FindFMT_Message_Lines.line.begin() + FindFMT_Message_Lines.nlines};
    }
    fs::path dir_;
};

TEST_F(FindFMTTest, BuildsFormatsThatFitTheColumnsOfTheLine) {
    struct Case {
        const char* line;
        const char* fields;
        const char* format;
    };
    // A numeric width includes the blanks before the number: in "1 2 3 4 1.5 2.5 3.5" the "1"
    // gives i1, " 2" gives i2 and " 1.5" gives f4.0. Text fields instead step over the blanks with
    // tr, so "x    Cu" gives a1, tr4, a2. The decimal count is 0 throughout because a point
    // written in the data decides the value.
    const Case cases[] = {
        {"1 2 3 4 1.5 2.5 3.5", "iiiifff", "(i1,i2,i2,i2,f4.0,f4.0,f4.0)"},
        {"Fe1 3 0.5 0.25", "8iff", "(a3,i2,f4.0,f5.0)"},
        {"1 2", "iii", "(i1,i2,i1)"},                      // line ends: one column per letter
        {"1 2", "iiff", "(i1,i2,f1.0,f1.0)"},
        {"1 2", "iia", "(i1,i2,tr1,a10)"},
        {"1 2 3 4 5", "iii", "(i1,i2,i2)"},                // rest of the line ignored
        {"1.5-2.0", "ff", "(f3.0,f4.0)"},                  // a sign opens the next field
        {"1.5e-3 7", "fi", "(f6.0,i2)"},
        {"1e5", "i", "(i3)"},
        {"-1.5E+03", "F", "(f8.0)"},
        {"O2   -0.25", "2f", "(a2,f8.0)"},
        {"x    Cu", "1B", "(a1,tr4,a2)"},
        {"ab  ", "4", "(a2)"},
        {"+-5 2", "ii", "(i3,i2)"},                       // signs before the number only widen it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_of(c.line, c.fields), c.format) << c.line << " / " << c.fields;
        EXPECT_EQ(FindFMT_Status, 0) << c.line;
    }
}

TEST_F(FindFMTTest, TheFormatReadsTheLineWithTheRunTime) {
    std::string line = "Fe1 3 0.5 0.25", fmt;
    FindFMT(0, line, "8iff", fmt);
    std::string name;
    int n = 0;
    float x = 0.0f, y = 0.0f;
    // The widths 3 + 2 + 4 + 5 add up to the 14 characters of the line, so a width wrong by one
    // would shift the fields after it.
    ASSERT_TRUE(rt::read_from(line, fmt, name, n, x, y).ok());
    EXPECT_EQ(name, "Fe1");
    EXPECT_EQ(n, 3);
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.25f);

    line = "7 1.5";
    FindFMT(0, line, "ifif8", fmt);
    // The starting values differ from the expected ones, so a zero or a blank below proves that
    // the read stored it.
    int m = -1, k = -1;
    float a = -1.0f, b = -1.0f;
    std::string label = "x";
    ASSERT_TRUE(rt::read_from(line, fmt, m, a, k, b, label).ok()) << fmt;
    EXPECT_EQ(m, 7);
    EXPECT_FLOAT_EQ(a, 1.5f);
    EXPECT_EQ(k, 0);  // missing trailing fields read as zero and blank
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_EQ(label.find_first_not_of(' '), std::string::npos);
}

TEST_F(FindFMTTest, RefusesMalformedFieldsWithStatusAndColumn) {
    struct Case {
        const char* line;
        const char* fields;
        int status;
        int column;  // "^" under this character of the line
    };
    // Columns count from 1 in the line as given: in "1 2a" the letter is column 4. A text field
    // reports the first column past its limit, hence 11 for twelve letters read with "a".
    const Case cases[] = {
        {"1.5", "i", 3, 2},      // integer field found real
        {"1.5.2", "f", 4, 4},    // second point
        {"1e--2", "f", 4, 4},    // sign after the exponent sign
        {"1 2a", "ii", 7, 4},    // letter in a numeric field
        {"1,2", "ii", 7, 2},
        {"- 5", "i", 12, 2},     // blank after a sign
        {"e5", "f", 11, 1},
        {"e5", "i", 5, 1},
        {"1 .5", "ii", 3, 3},
        {"1e-e", "f", 11, 4},
        {"1ee", "f", 4, 3},
        {"abcdefghijkl 3", "ai", 10, 11},  // text of at most 10 characters, no separator after it
        {"abc 1", "2i", 10, 3},   // a number right after a text field
        {"1 2", "ix", 6, 1},     // invalid template letter
    };
    for (const auto& c : cases) {
        Reset_FindFMT(41);
        std::string line = c.line, fmt;
        FindFMT(0, line, c.fields, fmt);
        EXPECT_EQ(FindFMT_Status, c.status) << c.line << " / " << c.fields;
        const auto m = messages();
        ASSERT_EQ(m.size(), 4u) << c.line;
        // The table begins with the entry for status -2, so status 3 takes entry 5.
        EXPECT_EQ(m[0], std::string(" ").append(FindFMT_Message_Table[static_cast<std::size_t>(c.status + 2)])) << c.line;
        // The blank and the apostrophe in front move column c of the line to index c + 1 of the
        // message: the point of "1.5", column 2, stands at index 3.
        EXPECT_EQ(m[1], std::string(" '").append(c.line).append("'"));
        // The "^" stands under the failing character of the quoted line.
        EXPECT_EQ(m[2].find('^'), static_cast<std::size_t>(c.column + 1)) << c.line << " " << m[2];
        EXPECT_EQ(m[3], " => Please check your input file at line:     42 !");
    }
}

TEST_F(FindFMTTest, MarksAFailureInTheFirstColumn) {
    std::string line = "x 1", fmt;
    FindFMT(0, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, 7);
    const auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[1], " 'x 1'");
    // With no room for dashes before the marker, they follow it. For later columns they lead up to
    // it, as in " ---^".
    EXPECT_EQ(m[2], "  ^----");
    EXPECT_EQ(m[3], " => Please check your input file at line:      1 !");
}

TEST_F(FindFMTTest, BlankTemplateQuotesTheLineWithoutMarker) {
    std::string line = "1 2", fmt;
    // Three blanks count as no field at all. No column is at fault, so the marker line is left out
    // and the record has three lines instead of four.
    FindFMT(0, line, "   ", fmt);
    EXPECT_EQ(FindFMT_Status, 1);
    const auto m = messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], " FindFMT: empty format descriptor (0 field) !");
    EXPECT_EQ(m[1], " '1 2'");
    EXPECT_EQ(m[2], " => Please check your input file at line:      1 !");
}

TEST_F(FindFMTTest, NumericFieldWithNoCharacterGivesStatus8WithoutMessages) {
    std::string line = "\t1", fmt;
    FindFMT(0, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, 8);
    // Status 8 is the only sign of this failure. A caller that looks just at the messages would
    // miss it.
    EXPECT_EQ(FindFMT_Message_Lines.nlines, 0);
    line = "", fmt.clear();
    FindFMT(0, line, "f", fmt);
    EXPECT_EQ(FindFMT_Status, 8);
    EXPECT_EQ(FindFMT_Message_Lines.nlines, 0);
}

TEST_F(FindFMTTest, TabAtTheStartOfALaterFieldCountsAsABlank) {
    std::string line = "1\t2", fmt;
    FindFMT(0, line, "ii", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(fmt, "(i1,i2)");
    // The caller's line is changed too, which lets the returned format and the returned line be
    // used together.
    EXPECT_EQ(line, "1 2");
}

TEST_F(FindFMTTest, SkipsAndCountsCommentLinesAndEchoesThem) {
    // Four lines come before the first data line: two comments, a blank line and an indented
    // comment. The data lines are therefore numbers 5 and 6.
    open_file("! title\n# other\n\n   ! indented comment\n  1 2.5\n3\n");
    const std::string echo_path = (dir_ / "echo.txt").string();
    ASSERT_TRUE(rt::open_write(22, echo_path).ok());
    std::string line, fmt;
    FindFMT(data_unit, line, "if", fmt, 22);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(FindFMT_Line_Counter, 5);
    EXPECT_EQ(line, "1 2.5");  // left-adjusted
    EXPECT_EQ(fmt, "(i1,f4.0)");
    FindFMT(data_unit, line, "i", fmt, 22);
    EXPECT_EQ(FindFMT_Line_Counter, 6);
    // Closing the channel puts all echoed lines on disk before the file is read back.
    rt::close(22);
    std::ifstream in(echo_path);
    std::vector<std::string> echoed;
    for (std::string s; std::getline(in, s);) echoed.push_back(s);
    // The echo holds skipped lines as well as data lines, each left-adjusted, so it has as many
    // lines as the input.
    EXPECT_EQ(echoed, (std::vector<std::string>{"! title", "# other", "", "! indented comment", "1 2.5", "3"}));
}

TEST_F(FindFMTTest, EndOfFileAppendsItsLineAndNeverOverflowsTheRecord) {
    open_file("1\n2\n");
    std::string line, fmt;
    FindFMT(data_unit, line, "i", fmt);
    FindFMT(data_unit, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    FindFMT(data_unit, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, -1);
    // The attempt that meets the end of the file is counted as a line: two data lines, then 3.
    EXPECT_EQ(FindFMT_Line_Counter, 3);
    ASSERT_EQ(FindFMT_Message_Lines.nlines, 1);
    EXPECT_EQ(FindFMT_Message_Lines.line[0], " => Non FATAL End of file !,  logical unit:   21");
    // Each further call reports the end again. The record stops at five lines while the counter
    // goes on, from 3 to 23.
    for (int i = 0; i < 20; ++i) FindFMT(data_unit, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, -1);
    EXPECT_EQ(FindFMT_Message_Lines.nlines, 5);
    EXPECT_EQ(FindFMT_Line_Counter, 23);
}

TEST_F(FindFMTTest, AFileEndingBeforeItsDataLineIsAnEndOfFile) {
    open_file("! only a comment\n\n");
    std::string line, fmt;
    FindFMT(data_unit, line, "iif", fmt);
    EXPECT_EQ(FindFMT_Status, -1);
    // The two skipped lines count, and the end of the file makes the third.
    EXPECT_EQ(FindFMT_Line_Counter, 3);
}

TEST_F(FindFMTTest, OverLongLineIsCutAndTheFormatLimitIsReported) {
    std::string text;
    // This makes 600 characters with a blank at each even position. The cut keeps 512, the last of
    // them a blank, which leaves 511 after trimming.
    for (int i = 0; i < 300; ++i) text += "1 ";
    open_file(text + "\n");
    std::string line, fmt;
    FindFMT(data_unit, line, std::string(300, 'i'), fmt);
    EXPECT_EQ(line.size(), 511u);  // cut at the 512-character buffer, trailing blank dropped
    EXPECT_EQ(FindFMT_Status, 9);
    const auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], " FindFMT: format string length exceeded !");
    // A line too long for quoting is shown as one blank and its first 131 characters.
    EXPECT_EQ(m[1].size(), 132u);  // unquoted, cut to the message width
    EXPECT_EQ(m[1].substr(0, 4), " 1 1");
    EXPECT_EQ(m[3], " => Please check your input file at line:      1 !");
}

// A control file read line by line: every message names the file's own line, a cut
// over-long line does not leak its remainder into the next record, and the end of
// file is appended after the messages of the last failure.
TEST_F(FindFMTTest, MessagesOfAFileNameItsLines) {
    std::string longline;
    // At 800 characters this line exceeds both the default buffer and the limit of 64 passed
    // further down.
    for (int i = 0; i < 400; ++i) longline += "2 ";
    open_file("! header\n"              // 1
              "1 2.5\n"                 // 2
              "# comment\n"             // 3
              "\n"                      // 4
              "3 x 4\n"                 // 5: a letter in a numeric field
              "5 6 7 8 9\n"             // 6: more fields than letters
              + longline + "\n"         // 7: longer than the buffer
              "7\n");                   // 8
    std::string line, fmt;
    FindFMT(data_unit, line, "if", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(FindFMT_Line_Counter, 2);

    FindFMT(data_unit, line, "iii", fmt);
    EXPECT_EQ(FindFMT_Status, 7);
    EXPECT_EQ(FindFMT_Line_Counter, 5);
    auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0], " FindFMT: invalid character in a numeric field !");
    EXPECT_EQ(m[1], " '3 x 4'");
    EXPECT_EQ(m[2], " ---^");
    EXPECT_EQ(m[3], " => Please check your input file at line:      5 !");

    FindFMT(data_unit, line, "ii", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(fmt, "(i1,i2)");
    EXPECT_EQ(FindFMT_Line_Counter, 6);

    FindFMT(data_unit, line, "iii", fmt, 0, 64);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(line.size(), 63u);  // cut at 64 characters, the trailing blank dropped
    EXPECT_EQ(FindFMT_Line_Counter, 7);

    FindFMT(data_unit, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(line, "7");
    EXPECT_EQ(FindFMT_Line_Counter, 8);

    // A failure, then the end of file: its line follows the failure's four lines.
    line = "1.5";
    // A line supplied by the caller moves the same counter, so it becomes 9 although nothing was
    // read from the file.
    FindFMT(0, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, 3);
    EXPECT_EQ(FindFMT_Line_Counter, 9);
    FindFMT(data_unit, line, "i", fmt);
    EXPECT_EQ(FindFMT_Status, -1);
    m = messages();
    // The new failure replaced the lines of the earlier status 7, while the end of the file only
    // adds one: 4 + 1.
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0], " FindFMT: integer field found real !");
    EXPECT_EQ(m[4], " => Non FATAL End of file !,  logical unit:   21");
}

TEST_F(FindFMTTest, AChannelThatCannotBeReadGivesAReadErrorStatus) {
    std::string line = "old", fmt;
    // Nothing in this test opens channel 77, so the read itself fails. Such a status is -100 minus
    // the error number.
    FindFMT(77, line, "i", fmt);
    ASSERT_LT(FindFMT_Status, -100);
    const auto m = messages();
    ASSERT_EQ(m.size(), 3u);
    // Only the fixed 44 characters are compared, which leaves the run time free in its choice of
    // error number.
    EXPECT_EQ(m[0].substr(0, 44), " FindFMT: data line VELMIKO read error nber:");
    EXPECT_EQ(m[2], " => Please check your input file at line:      1 !");
}

TEST_F(FindFMTTest, FieldLettersAndTheirCodes) {
    const std::string tmpl = "iF19aEx";
    // i and f in either case give the negative numeric codes. A text letter gives 48 plus its
    // greatest length: '9' is 57 for 9 characters, a is 58 for 10 and E is 62 for 14.
    const int want[] = {-1, -2, 49, 57, 58, 62};
    int index = 1, code = 0;
    for (int w : want) {
        Decode_Field_Letter(code, tmpl, index, 7);
        EXPECT_EQ(code, w);
    }
    EXPECT_EQ(FindFMT_Status, 0);
    Decode_Field_Letter(code, tmpl, index, 7);
    EXPECT_EQ(FindFMT_Status, 6);
    // The index counts from 1 and moves on even past an invalid letter: the x is letter 7, so 8
    // follows.
    EXPECT_EQ(index, 8);
    Decode_Field_Letter(code, tmpl, index, 7);
    EXPECT_EQ(code, 0);  // past the end
}

TEST_F(FindFMTTest, DescriptorsThatCannotBeWrittenAreRefused) {
    std::string fmt = "()";
    // The position is the number of characters kept so far. At 1 only the "(" stays, and the
    // descriptor overwrites the ")".
    int position = 1;
    Append_Field_Descriptor(-2, 12, position, fmt, 10);
    EXPECT_EQ(fmt, "(f12.0,");
    EXPECT_EQ(position, 7);
    Append_Field_Descriptor(-1, 3, position, fmt, 10);  // "i3," would end at column 10
    EXPECT_EQ(fmt, "(f12.0,i3,");
    // Three more characters would reach 13, above the limit of 10, so the text stays as it was and
    // only the status changes.
    Append_Field_Descriptor(-1, 3, position, fmt, 10);
    EXPECT_EQ(FindFMT_Status, 9);
    EXPECT_EQ(fmt, "(f12.0,i3,");

    // A text field after 100 blanks cannot be positioned with two digits.
    FindFMT_Status = 0;
    std::string line = std::string("1").append(100, ' ').append("ab");
    FindFMT(0, line, "ia", fmt);
    EXPECT_EQ(FindFMT_Status, 9);
    line = std::string("1").append(98, ' ').append("ab");
    FindFMT(0, line, "ia", fmt);
    EXPECT_EQ(FindFMT_Status, 0);
    EXPECT_EQ(fmt, "(i1,tr98,a2)");
}

TEST_F(FindFMTTest, ResetAndAddMoveTheCounter) {
    Reset_FindFMT(10);
    Add_To_Line_Counter(5);
    std::string line = "1", fmt;
    FindFMT(0, line, "i", fmt);
    // The sum is 10 from the reset, 5 added and 1 for the call.
    EXPECT_EQ(FindFMT_Line_Counter, 16);
    FindFMT_Status = 100;
    Reset_FindFMT();
    EXPECT_EQ(FindFMT_Line_Counter, 0);
    EXPECT_EQ(FindFMT_Status, 100);  // the status is left as it is
    EXPECT_EQ(FindFMT_Message_Lines.nlines, 0);
}

TEST_F(FindFMTTest, ErrorLinesForStatusesOutsideTheTable) {
    FindFMT_Status = 100;
    FindFMT_Error_Lines("abc", 0);
    ASSERT_EQ(FindFMT_Message_Lines.nlines, 2);
    // The number has a field of two characters, and 100 does not fit, so stars are printed.
    EXPECT_EQ(FindFMT_Message_Lines.line[0], "  FMT decode error number:**");
    FindFMT_Status = -105;
    FindFMT_Error_Lines("abc", 0);
    // The printed number is -100 minus the status: -100 + 105 = 5.
    EXPECT_EQ(FindFMT_Message_Lines.line[0], " FindFMT: data line VELMIKO read error nber:   5");
    FindFMT_Status = 0;
    FindFMT_Error_Lines("abc", 2);
    // With status 0 the call leaves the earlier text in place.
    EXPECT_EQ(FindFMT_Message_Lines.line[0], " FindFMT: data line VELMIKO read error nber:   5");
}

TEST_F(FindFMTTest, MarkerOfAnUnquotedLongLine) {
    const std::string line = std::string(140, 'x');
    FindFMT_Status = 7;
    FindFMT_Error_Lines(line, 5);
    EXPECT_EQ(FindFMT_Message_Lines.line[1], std::string(" ").append(131, 'x'));
    // Without the apostrophe, column 5 stands at index 5, one less than in a quoted line.
    EXPECT_EQ(FindFMT_Message_Lines.line[2], " ----^");
}

TEST_F(FindFMTTest, CountsAndReadsFileLines) {
    std::string content;
    for (int i = 1; i <= 10; ++i) content += (i == 4 ? "  end of data" : "line " + std::to_string(i)) + "\n";
    const std::string path = write_file("ten.txt", content);
    int n = -1;
    Count_File_Lines(path, n);
    EXPECT_EQ(n, 10);
    Count_File_Lines(path, n, "END");
    EXPECT_EQ(n, 3);
    Count_File_Lines((dir_ / "missing.txt").string(), n);
    EXPECT_EQ(n, 0);

    std::vector<std::string> lines;
    Read_File_Lines(path, 3, lines, 4);
    EXPECT_FALSE(String_Error_Flag);
    EXPECT_EQ(lines, (std::vector<std::string>{"line", "line", "line"}));
    // The file has ten lines and twelve are asked for. The list still gets twelve entries, the
    // last two empty.
    Read_File_Lines(path, 12, lines);
    EXPECT_EQ(lines[9], "line 10");
    EXPECT_EQ(lines[11], "");

    Read_File_Lines("nofile.txt", 2, lines);
    EXPECT_TRUE(String_Error_Flag);
    // The name follows "The file" without a blank. The two blanks at the end come from the padding
    // of the message to its full length.
    EXPECT_EQ(String_Error_Message.substr(0, 35), "The filenofile.txt does not exist  ");
}

TEST_F(FindFMTTest, FindFreeUnitSkipsOpenChannels) {
    auto name = [](int u) { return std::string("u").append(std::to_string(u)); };
    std::vector<int> opened;
    // Channels that were open before the test are skipped and not recorded, so the clean-up closes
    // just those opened here.
    for (int u = 1; u <= 3; ++u)
        if (!rt::is_open(u) && rt::open_write(u, write_file(name(u), "")).ok()) opened.push_back(u);
    int lun = 0;
    Find_Free_Unit(lun);
    EXPECT_EQ(lun, 4);
    // Filling the remaining channels leaves none free, the case in which -1 is returned.
    for (int u = 4; u <= rt::max_unit; ++u)
        if (!rt::is_open(u) && rt::open_write(u, write_file(name(u), "")).ok()) opened.push_back(u);
    EXPECT_EQ(Find_Free_Unit(), -1);
    for (int u : opened) rt::close(u);
    EXPECT_EQ(Find_Free_Unit(), 1);
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// Random lines and templates: the reader must never go outside its buffers, its
// message record keeps at most five lines, and a successful format is well formed.
TEST(FindFMTRobustness, RandomLinesNeverBreakTheReader) {
    // The characters include signs, points, exponent letters, tabs and comment marks, so that many
    // lines come close to valid numbers and fail late.
    const std::string alphabet = "0123456789 .+-eEdD\tabcxyz!#,()/";
    const std::string letters = "iIfF19aAeEbx ";
    // The fixed seed and wrapping unsigned arithmetic give the same sequence in each run, so a
    // failure can be repeated.
    unsigned state = 12345u;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // first.
        return (state >> 8) % n;
    };
    int successes = 0;
    for (int k = 0; k < 5000; ++k) {
        std::string line, fields, fmt;
        const unsigned nl = next(60);
        for (unsigned i = 0; i < nl; ++i) line += alphabet[next(static_cast<unsigned>(alphabet.size()))];
        const unsigned nf = 1 + next(12);
        for (unsigned i = 0; i < nf; ++i) fields += letters[next(static_cast<unsigned>(letters.size()))];
        // Limits from 4 to 43 characters make some formats run out of room.
        const int format_length = 4 + static_cast<int>(next(40));
        Reset_FindFMT(k);
        FindFMT(0, line, fields, fmt, 0, FindFMT_Line_Length, format_length);
        ASSERT_TRUE(FindFMT_Status == 0 || (FindFMT_Status >= 1 && FindFMT_Status <= 12)) << line << "|" << fields;
        ASSERT_LE(FindFMT_Message_Lines.nlines, 5);
        ASSERT_LE(static_cast<int>(fmt.size()), std::max(format_length, 2));
        for (const auto& m : FindFMT_Message_Lines.line) ASSERT_LE(m.size(), 132u);
        if (FindFMT_Status == 0) {
            ++successes;
            ASSERT_EQ(fmt.front(), '(');
            ASSERT_EQ(fmt.back(), ')');
            ASSERT_TRUE(rt::check_format(fmt).ok()) << fmt;
        }
    }
    // Without this, the test would also pass if nearly all lines were refused.
    EXPECT_GT(successes, 100);
}

}  // namespace
}  // namespace odx

namespace odx {
namespace {

// Random files read to their end: whatever the lines hold, every record is read once
// and echoed once, the counter ends one above the number of lines, and the reader
// stays within its buffers.
TEST(FindFMTRobustness, RandomFilesAreReadLineByLineToTheirEnd) {
    namespace fs = std::filesystem;
    // The prefix differs from the fixture's, since both run in one process and share its id.
    const fs::path dir = fs::path(::testing::TempDir()) / ("findfmt_random_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string alphabet = "0123456789   .+-eE\tabx!#,";
    const std::string letters = "iIfF19aAeEb";
    unsigned state = 97531u;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    constexpr int data = 31, echo = 32;
    for (int file = 0; file < 20; ++file) {
        const int nlines = 1 + static_cast<int>(next(200));
        {
            // The inner block ends the stream's life, so the file is complete before the channel
            // opens it.
            std::ofstream out(dir / "data.txt");
            for (int k = 0; k < nlines; ++k) {
                // About one line in five has 500 to 699 characters, on both sides of the buffer
                // length. The others have at most 39.
                const unsigned len = next(5) == 0 ? 500 + next(200) : next(40);  // some beyond the buffer
                std::string line;
                for (unsigned i = 0; i < len; ++i) line += alphabet[next(static_cast<unsigned>(alphabet.size()))];
                out << line << '\n';
            }
        }
        ASSERT_TRUE(rt::open_read(data, (dir / "data.txt").string()).ok());
        ASSERT_TRUE(rt::open_write(echo, (dir / "echo.txt").string()).ok());
        Reset_FindFMT();
        int calls = 0;
        for (;;) {
            std::string line, fields, fmt;
            const unsigned nf = 1 + next(8);
            for (unsigned i = 0; i < nf; ++i) fields += letters[next(static_cast<unsigned>(letters.size()))];
            FindFMT(data, line, fields, fmt, echo);
            // Each call must use up at least one record, so nlines calls plus one for the end
            // suffice. This also stops the loop if the end is never reported.
            ASSERT_LE(++calls, nlines + 1);
            ASSERT_LE(line.size(), static_cast<std::size_t>(FindFMT_Line_Length));
            ASSERT_LE(FindFMT_Message_Lines.nlines, 5);
            if (FindFMT_Status == -1) break;
            ASSERT_TRUE(FindFMT_Status >= 0 && FindFMT_Status <= 12) << line << "|" << fields;
            ASSERT_LE(FindFMT_Line_Counter, nlines);
            if (FindFMT_Status == 0) {
                ASSERT_TRUE(rt::check_format(fmt).ok()) << fmt;
            }
        }
        EXPECT_EQ(FindFMT_Line_Counter, nlines + 1);
        // Both channels are opened again for the next file, and the echo must be complete before
        // it is counted.
        rt::close(data);
        rt::close(echo);
        std::ifstream in(dir / "echo.txt");
        int echoed = 0;
        for (std::string s; std::getline(in, s);) ++echoed;
        EXPECT_EQ(echoed, nlines);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace odx
