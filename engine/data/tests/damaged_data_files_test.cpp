// Damaged copies of the bundled laboratory files: each is refused with its file and the
// line where the damage shows, never read as a shorter pattern or one with values that
// are not numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/tests/observed_data_fixture.h"

namespace korvane::testing {
namespace {

const std::string bundled = std::string(TEST_DATA_DIR) + "/../../../../library/patterns/tests/data/";

std::string text_of(const std::string& name) {
    // Binary mode keeps the line ends and other bytes as they are in the file. A file that cannot
    // be opened gives an empty text, which replaced() then reports.
    std::ifstream in(bundled + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first n lines of a text.
std::function<std::string(std::string)> first_lines(int n) {
    return [n](std::string t) {
        std::size_t at = 0;
        // Each turn moves to the next line end, starting one character past the last one found.
        // For n = 2 the text "a\nb\nc" gives positions 1 and 3, and the first four characters are
        // returned. A text with fewer than n line ends comes back whole; n must be at least 1.
        for (int k = 0; k < n && at != std::string::npos; ++k) at = t.find('\n', at + (k ? 1 : 0));
        return at == std::string::npos ? t : t.substr(0, at + 1);
    };
}

// The text with its first `from` replaced by `to`.
std::function<std::string(std::string)> replaced(std::string from, std::string to) {
    // The two texts are captured by value because the function is called after replaced() has
    // returned.
    return [from, to](std::string t) {
        const std::size_t at = t.find(from);
        // A text that is not found fails the test. Without this check the file would go undamaged
        // into the read, and the case would no longer test its damage.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DamagedDataFiles : public ObservedDataTest {};

TEST_F(DamagedDataFiles, EachIsRefusedNamingItsFileAndLine) {
    // damage turns the text of the bundled file into the damaged one. Each entry of log is looked
    // for on its own, so their order in the log is not checked.
    struct Case {
        const char* what;
        const char* file;  // bundled file
        int ins;
        std::function<std::string(std::string)> damage;
        std::vector<std::string> log;  // lines the run log must hold
    };
    const std::string uxd = " => Error in the UXD file: ";
    const std::string csv = " => Error in the CSV file: ";
    const std::string udf = " => Error in the UDF file: ";
    const std::string xml = " => Error in the XRDML file: ";
    const std::string value = "a value is not a number, infinite or too large!";
    const std::string short_data = "the data end before the number of points announced!";
    const std::string unreadable = "a data record cannot be read!";
    // Most replaced counts keep their width, 6 characters for 6, so that only the value is damaged
    // and no column moves. The 1e39 is above the largest float, about 3.4e38. The tiny step also
    // needs _STEPCOUNT removed, which the two nested replacements do. The text with the NUL is
    // given its length, 6, because a plain literal would end at the first NUL.
    const Case cases[] = {
        {"UXD cut in half", "quartz_counts.uxd", 9, first_lines(19),
         {" => Please check the file d.uxd at line:     19 !", uxd + short_data}},
        {"UXD count of 1e39", "quartz_counts.uxd", 9, replaced("   650", "  1e39"),
         {" => Please check the file d.uxd at line:     18 !", uxd + short_data}},
        {"UXD count NaN", "quartz_counts.uxd", 9, replaced("   949", "   NaN"),
         {" => Please check the file d.uxd at line:     18 !", uxd + value}},
        {"UXD tiny step, no count", "quartz_counts.uxd", 9,
         [](std::string t) { return replaced("_STEPCOUNT=60", "")(replaced("_STEPSIZE=0.020000", "_STEPSIZE=1e-30")(t)); },
         {" => Please check the file d.uxd at line:     10 !",
          uxd + "the step is so small that points fall on one another!"}},
        {"UXD negative step", "quartz_counts.uxd", 9, replaced("_STEPSIZE=0.020000", "_STEPSIZE=-0.02"),
         {" => Please check the file d.uxd at line:     10 !", uxd + "the step must be a positive number!"}},
        {"UXD NUL byte in the counts", "quartz_counts.uxd", 9, replaced("   369", std::string("  3\0" "9", 6)),
         {" => Please check the file d.uxd at line:     17 !",
          uxd + "a record holds a NUL or another control character!"}},
        // The last count of the line straddles the 132 columns a line is read to.
        {"UXD count cut by the line's width", "quartz_counts.uxd", 9, replaced("       650", std::string(53, ' ') + "       650"),
         {" => Please check the file d.uxd at line:     18 !", uxd + "a field runs beyond its columns!"}},
        {"CSV NaN count", "corundum.csv", 13, replaced("25.0900,116", "25.0900,NaN"),
         {" => Please check the file d.csv at line:     15 !", csv + value}},
        {"UDF cut", "sample5.udf", 13, first_lines(13),
         {" => Please check the file d.udf at line:     13 !", udf + short_data}},
        {"UDF NaN count", "sample5.udf", 13, replaced("     121,", "     NaN,"),
         {" => Please check the file d.udf at line:     12 !", udf + value}},
        {"UDF end before start", "sample5.udf", 13, replaced("10.0000, 10.7200", "10.7200, 10.0000"),
         {" => Please check the file d.udf at line:      8 !", udf + "the end of the range must lie beyond its start!"}},
        {"XRDML end of 1e39", "silicon.xrdml", 13, replaced("<endPosition>29.0000", "<endPosition>1e39"),
         {" => Please check the file d.xrdml at line:     17 !", xml + value}},
        {"XRDML start after end", "silicon.xrdml", 13, replaced("<startPosition>27.0000", "<startPosition>30.0"),
         {" => Please check the file d.xrdml at line:     16 !", xml + "the end of the range must lie beyond its start!"}},
        {"XRDML NaN start", "silicon.xrdml", 13, replaced("<startPosition>27.0000", "<startPosition>NaN"),
         {" => Please check the file d.xrdml at line:     16 !", xml + value}},
        {"XRDML end without its closing tag", "silicon.xrdml", 13,
         replaced("<endPosition>29.0000</endPosition>", "<endPosition>29.0000</startPosition>"),
         {" Error reading a profile XRDML-DATA file: error reading <endPosition>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string name = c.file;
        // The copy is always named d, as the expected log lines say, and keeps the extension of
        // its source. The extension matters: Ins 13 is used here for CSV, UDF and XRDML files
        // alike.
        data_file(1, "d", name.substr(name.find('.')), c.damage(text_of(name)));
        pat().Ins = c.ins;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        const std::string l = log();
        // The line end is part of the search, so a longer message that merely begins with the
        // wanted text does not pass.
        for (const std::string& want : c.log) EXPECT_NE(l.find(want + "\n"), std::string::npos) << want << "\nlog:\n" << l;
    }
}

// The free-format blocks (Ins 0 and 5) read their values over as many lines as they need:
// a damaged record is named by its own line, not by the header's, and so is a refused
// value; a second pattern in the same file counts its lines from where the first ended.
TEST_F(DamagedDataFiles, FreeFormatBlocksNameTheLineOfTheDamagedRecord) {
    const std::string bad = "the count of point";
    const std::string unreadable = " Error on Intensity file, check your instr parameter!";
    const std::string value = " => Error in the data file: a value is not a number, infinite or too large!";
    // Ten counts belong to the range 10.0 to 14.5 in steps of 0.5. They are spread over three
    // lines so that the number of a line differs from the number of a point.
    const std::string ins0 = "! data\n10.0 0.5 14.5\n1 2 3 4\n5 6 7 8\n9 10\n";  // lines 3 to 5 hold the counts
    // The fourth value of the header line, 1, announces deviations after the counts. The range 1.0
    // to 3.5 in steps of 0.5 gives six of each.
    const std::string ins5 = "t1\nt2\nt3\n! note\n6 300.0 299.0 1 0 0\n1.0 0.5 3.5\n100 200 300\n400 500\n600\n"
                             "1 2 3\n4 5\n6\n";  // counts on lines 7 to 9, deviations on 10 to 12
    // line is where the damage stands in the text, and message decides what is expected of it.
    // Text that does not read as a number, and 1e39, stop the reader itself. NaN and Inf do read
    // as numbers and are refused as values: format 0 names the point, such as 8 for the Inf that
    // ends the second line of counts, format 5 gives the general message.
    struct Case {
        const char* what;
        int ins;
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"a letter among the counts", 0, replaced("5 6 7 8", "5 6 x 8")(ins0), 4, unreadable},
        {"a letter in the last record", 0, replaced("9 10", "9 1O")(ins0), 5, unreadable},
        {"the counts end early", 0, first_lines(4)(ins0), 4, unreadable},
        {"a count below the reals", 0, replaced("9 10", "9 -Inf")(ins0), 5, bad + "      10"},
        {"a count that is no number", 0, replaced("1 2 3 4", "1 NaN 3 4")(ins0), 3, bad + "       2"},
        {"an infinite count", 0, replaced("5 6 7 8", "5 6 7 Inf")(ins0), 4, bad + "       8"},
        {"a damaged range line", 5, replaced("1.0 0.5 3.5", "1.0 O.5 3.5")(ins5), 6, unreadable},
        {"a damaged count record", 5, replaced("400 500", "400 5OO")(ins5), 8, unreadable},
        {"a count that is no number", 5, replaced("600\n", "NaN\n")(ins5), 9, value},
        {"a count beyond the reals", 5, replaced("100 200 300", "100 1e39 300")(ins5), 7, unreadable},
        {"an infinite count", 5, replaced("100 200 300", "100 200 -Inf")(ins5), 7, value},
        {"a damaged deviation record", 5, replaced("4 5", "4 five")(ins5), 11, unreadable},
        {"a deviation that is no number", 5, replaced("4 5", "4 nan")(ins5), 11, value},
        {"the deviations end early", 5, first_lines(11)(ins5), 11, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ins) + ": " + c.what);
        SetUp();
        data_file(1, "d", ".dat", c.text);
        pat().Ins = c.ins;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        const std::string l = log();
        // A reader's own stop is its message alone; a value refused is named at its line.
        const bool own_stop = c.message == unreadable;
        // The search is for the complete note with the expected line number, so a note that names
        // another line counts as not found.
        const std::size_t named =
            l.find(rt::format_whole("(a,i6,a)", " => Please check the file d.dat at line: ", c.line, " !") + "\n");
        // The note must be there exactly when the stop is not the reader's own.
        EXPECT_EQ(named == std::string::npos, own_stop) << l;
        // A reader's own stop may carry no note at all, whichever line it would name.
        if (own_stop) {
            EXPECT_EQ(l.find(" => Please check the file"), std::string::npos) << l;
        }
        EXPECT_NE(l.find(c.message), std::string::npos) << l;
    }

    // Two banks of one free-format file: the second's damaged count is on line 6.
    SetUp();
    Run_Flags.NPATT = 2;
    std::string b1 = "BANK 1 3", b2 = "BANK 2 3";
    // The text is padded to 46 characters so that the start and step begin in column 47 of the
    // BANK line.
    b1.resize(46, ' ');
    b2.resize(46, ' ');
    const std::string two = b1 + "10.0 1.0\n1 2\n3\n" + b2 + "50.0 2.0\n4\n5 x\n";
    data_file(1, "two", ".dat", two);
    data_file(2, "two", ".dat", two);
    // The first bank has to be read first and without a stop, since the second pattern goes on
    // from where it ended in the same file.
    Read_Profile_Data(1);
    EXPECT_THROW(Read_Profile_Data(2), Stopped);
    EXPECT_NE(log().find(unreadable), std::string::npos) << log();
    EXPECT_EQ(log().find(" => Please check the file"), std::string::npos) << log();
}

// The XRDML tags are found as text on single lines: the positions tag with its
// attributes in another order is not the tag, counts over several lines do not read.
TEST_F(DamagedDataFiles, XrdmlTagsAreFoundAsTextOnTheirLines) {
    const std::string original = text_of("silicon.xrdml");
    SetUp();
    // The undamaged file is read first, to show that the two refusals below come from the changes
    // made to it. Its range gives (29.0 - 27.0) / 0.05 + 1 = 41 points.
    data_file(1, "s", ".xrdml", original);
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 41);
    EXPECT_FLOAT_EQ(pat().Thmin, 27.0f);
    EXPECT_NEAR(pat().Step, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(y(1), 120.0f);
    EXPECT_FLOAT_EQ(y(13), 1013.0f);
    EXPECT_FLOAT_EQ(y(41), 124.0f);
    // Both changed texts would mean the same to an XML parser. The first stops at the end of the
    // file because its positions tag is never recognised; the second finds the intensities tag but
    // no counts on its line.
    const std::pair<std::string, std::string> refused[] = {
        {replaced("<positions axis=\"2Theta\" unit=\"deg\">", "<positions unit=\"deg\" axis=\"2Theta\">")(original),
         " Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength"},
        {replaced("<intensities unit=\"counts\">120 121", "<intensities unit=\"counts\">\n120\n121")(original),
         " Error reading a profile XRDML-DATA file: error reading the intensities"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(message);
        SetUp();
        data_file(1, "s", ".xrdml", text);
        pat().Ins = 13;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        EXPECT_NE(log().find(message + "\n"), std::string::npos) << log();
    }
}

}  // namespace

// The stops of the counter formats and of the UXD, GSAS, XRDML and UDF readers give their
// message alone, without the file-and-line note of the refusals.
TEST_F(DamagedDataFiles, ReadersOwnStopsGiveTheirMessageAlone) {
    const std::string instr = " Error on Intensity file, check your instr parameter!";
    const std::string interrupted = " Program interrupted";
    struct Case {
        const char* what;
        int ins;
        const char* ext;
        std::string text;
        std::vector<std::string> log;
    } cases[] = {
        {"counter pairs, a header that is no range", 1, ".dat", "ten\n", {instr}},
        {"counter pairs, the pairs missing", 1, ".dat", "10.0 0.1 11.9\n", {instr}},
        {"intensities and deviations, 19 points", 8, ".dat", "t\nt2\n1 1 19\n", {instr}},
        {"variable time, a zero time", 11, ".dat", "t1\nt2\nt3\nt4\n1 1 2\n     0       100     0       100\n",
         {" Zero time in *.DAT"}},
        {"UXD, the end of the file in the heading", 9, ".uxd", "; title\n",
         {" Error on Socabim UXD Intensity file, check your instr parameter!"}},
        {"GSAS, no BANK line in seven", 12, ".gsa", "1\n2\n3\n4\n5\n6\n7\nBANK 1 2 1 CONST 1000 5 0 0 STD\n",
         {" => Error in the input GSAS-file: BANK not found!"}},
        {"GSAS, standard data not in constant steps", 12, ".gsa", "t\nBANK 1 2 1 LOG6 1000 5 0 0 STD\n 1   100 1   200\n",
         {" => Only BINTYP=CONST is allowed for standard data"}},
        {"XRDML, no positions", 13, ".xrdml", "<xrdMeasurements>\n</xrdMeasurements>\n",
         {" Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength", interrupted}},
        {"UDF, the end of the file in the heading", 13, ".udf", "SampleIdent,x ,/\n",
         {" Error reading a profile UDF-DATA file: end of file!", interrupted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        data_file(1, "d", c.ext, c.text);
        pat().Ins = c.ins;
        EXPECT_THROW(Read_Profile_Data(1), Stopped);
        const std::string l = log();
        for (const std::string& m : c.log) EXPECT_NE(l.find(m + "\n"), std::string::npos) << m << "\n" << l;
        // This is what sets these stops apart from the refusals tested above, which name the file
        // and the line.
        EXPECT_EQ(l.find("Please check the file"), std::string::npos) << l;
    }
}

}  // namespace korvane::testing
