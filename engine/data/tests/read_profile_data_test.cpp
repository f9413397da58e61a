// The free format, the dispatch and the ending shared by every format.
#include "observed_data_fixture.h"
#include "runtime/format.h"

namespace korvane::testing {
namespace {

using ProfileReader = ObservedDataTest;

// The counts rise by one from start, so point i holds start + i - 1 and a single value tells which
// point was read. Ten go on a line, and a count that is a multiple of ten leaves a blank line at
// the end.
std::string intensities(int count, int start = 1) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(start + i) + (i % 10 == 9 ? "\n" : " ");
    return s + "\n";
}

TEST_F(ProfileReader, FreeFormatHeaderWithTemperature) {
    set_points(300, 1);
    // The header gives start, step and end: (10 - 0) / 0.05 + 1.5 = 201.5, so 201 points. Counts
    // that start at 10 end at 10 + 200 = 210, which is also the maximum expected in Ymax.
    data_file(1, "free", ".dat", "0.0 0.05 10.0 TSAMP 293.5\n" + intensities(201, 10));
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 201);
    EXPECT_FLOAT_EQ(x(1), 0.0f);
    EXPECT_FLOAT_EQ(x(201), 10.0f);
    EXPECT_FLOAT_EQ(y(201), 210.0f);
    // The file has no variance column; the variance of a point equals its count.
    EXPECT_FLOAT_EQ(var(201), 210.0f);
    EXPECT_FLOAT_EQ(obs().Tsample, 293.5f);
    EXPECT_FLOAT_EQ(obs().Ymax, 210.0f);
    EXPECT_EQ(obs().Constant_Step, 1);
    EXPECT_FLOAT_EQ(x(202), 10.05f);  // one x beyond the last point
    EXPECT_NE(listing().find("\n => Reading Intensity data  =>>\n"), std::string::npos);
}

TEST_F(ProfileReader, FreeFormatPointCountIsRoundedFromTheRange) {
    // (1.0 - 0.0) / 0.03 + 1.5 = 34.83: 34 points.
    data_file(1, "free", ".dat", "0.0 0.03 1.0\n" + intensities(34));
    Read_Profile_Data(1);
    // The 34th point lies at 33 * 0.03 = 0.99, just short of the end asked for; a 35th would lie
    // at 1.02, beyond it.
    EXPECT_EQ(obs().NPTS, 34);
}

TEST_F(ProfileReader, AScanThatRunsDownIsReadFromItsHeader) {
    // (10 - 20) / -0.5 + 1.5 = 21.5: 21 points from 20 down to 10, turned round once read
    // (the last point counted at 10 degrees comes first).
    data_file(1, "down", ".dat", "20.0 -0.5 10.0\n" + intensities(21));
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 21);
    EXPECT_FLOAT_EQ(x(1), 10.0f);
    EXPECT_FLOAT_EQ(x(21), 20.0f);
    // Counts must turn round together with their positions: the first count in the file, 1,
    // belongs to 20 degrees and so ends at point 21.
    EXPECT_FLOAT_EQ(y(1), 21.0f);
    EXPECT_FLOAT_EQ(y(21), 1.0f);
    EXPECT_FLOAT_EQ(pat().Step, 0.5f);
    EXPECT_FLOAT_EQ(pat().Thmin, 10.0f);
    EXPECT_FLOAT_EQ(pat().Thmax, 20.0f);
}

TEST_F(ProfileReader, NegativeCountsOfASubtractedPatternAreReadAsGiven) {
    // The run set-up deals with points that have no positive variance.
    data_file(1, "free", ".dat", "1 1 3\n5 -2 0\n");
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(y(2), -2.0f);
    EXPECT_FLOAT_EQ(var(2), -2.0f);
    EXPECT_FLOAT_EQ(y(3), 0.0f);
    EXPECT_FLOAT_EQ(obs().Ymax, 5.0f);
}

// Seven title lines are accepted and an eighth stops the run. Comment lines do not use up that
// allowance, as the case with twelve of them shows.
TEST_F(ProfileReader, TitleAndCommentLinesBeforeTheHeader) {
    struct Case { int titles; int comments; bool reads; };
    for (const Case c : {Case{7, 3, true}, Case{8, 0, false}, Case{0, 12, true}}) {
        // The fixture is set up again for each case, so that nothing read in one case carries over
        // into the next.
        SetUp();
        std::string text;
        // The two comment marks alternate, beginning with the exclamation mark, so both are tried
        // wherever there are at least two comments.
        for (int k = 0; k < c.comments; ++k) text += k % 2 ? "# note\n" : "! note\n";
        for (int k = 0; k < c.titles; ++k) text += "Title line\n";
        data_file(1, "titles", ".dat", text + "1.0 1.0 5.0\n1 2 3 4 5\n");
        if (c.reads) {
            Read_Profile_Data(1);
            EXPECT_EQ(obs().NPTS, 5) << c.titles;
        } else {
            expect_stop(1, " Error on Intensity file, check your instr parameter!");
        }
    }
}

TEST_F(ProfileReader, BankLineHeaderGivesBankCountStartAndStep) {
    std::string bank = "BANK 2 10";
    // Start and step stand at fixed places on a BANK line: padding to 46 characters puts them from
    // column 47 on.
    bank.resize(46, ' ');
    bank += "20.0 0.1";
    data_file(1, "bank", ".dat", bank + " TSAMP 300\n" + intensities(10));
    Read_Profile_Data(1);
    EXPECT_EQ(Bank_Number, 2);
    ASSERT_EQ(obs().NPTS, 10);
    EXPECT_FLOAT_EQ(pat().Thmin, 20.0f);
    // The line gives no end, so it follows from the number of points: 20.0 + (10 - 1) * 0.1 =
    // 20.9.
    EXPECT_FLOAT_EQ(pat().Thmax, 20.9f);
    EXPECT_FLOAT_EQ(obs().Tsample, 0.0f);  // no TSAMP search on a BANK line
}

TEST_F(ProfileReader, ABankThatRunsDownIsReadAndTurnedRound) {
    // Thmax = (4 - 1) * -0.5 + 30 = 28.5: four points from 30 down to 28.5.
    std::string bank = "BANK 3 4";
    bank.resize(46, ' ');
    data_file(1, "bank", ".dat", bank + "30.0 -0.5\n1 2 3 4\n");
    Read_Profile_Data(1);
    EXPECT_EQ(Bank_Number, 3);
    ASSERT_EQ(obs().NPTS, 4);
    EXPECT_FLOAT_EQ(pat().Thmin, 28.5f);
    EXPECT_FLOAT_EQ(pat().Step, 0.5f);
    EXPECT_FLOAT_EQ(pat().Thmax, 30.0f);
    EXPECT_FLOAT_EQ(x(1), 28.5f);
    EXPECT_FLOAT_EQ(y(1), 4.0f);
    EXPECT_FLOAT_EQ(x(4), 30.0f);
    EXPECT_FLOAT_EQ(y(4), 1.0f);
}

// Both patterns name the same file. The first read must leave it open just after its own bank,
// because the second read goes on from there; the file is closed once the last pattern has its
// data.
TEST_F(ProfileReader, TwoBanksOfOneFreeFormatFileForTwoPatterns) {
    Run_Flags.NPATT = 2;
    std::string b1 = "BANK 1 3", b2 = "BANK 2 2";
    b1.resize(46, ' ');
    b2.resize(46, ' ');
    const std::string text = b1 + "10.0 1.0\n1 2 3\n" + b2 + "50.0 2.0\n7 8\n";
    data_file(1, "banks", ".dat", text);
    data_file(2, "banks", ".dat", text);
    Read_Profile_Data(1);
    EXPECT_TRUE(Data_File_Open);
    Read_Profile_Data(2);
    EXPECT_FALSE(Data_File_Open);
    EXPECT_FALSE(rt::is_open(4));
    EXPECT_EQ(obs(2).NPTS, 2);
    EXPECT_FLOAT_EQ(y(2, 2), 8.0f);
    // The arguments are the point, then the pattern: the second point of bank 2 lies at 50 + 2 =
    // 52.
    EXPECT_FLOAT_EQ(x(2, 2), 52.0f);
}

TEST_F(ProfileReader, BanksOfAFileNamedWithoutExtensionShareTheOpenFile) {
    Run_Flags.NPATT = 2;
    std::string b1 = "BANK 1 2", b2 = "BANK 2 2";
    b1.resize(46, ' ');
    b2.resize(46, ' ');
    data_file(1, "plain", ".dat", b1 + "10.0 1.0\n1 2\n" + b2 + "50.0 2.0\n7 8\n");
    // With no extension given, the reader has to find the file and store the extension it found.
    // Otherwise the second pattern would not be matched to the open file and would get the counts
    // 1 and 2 of the first bank.
    Data_Extension[0].clear();
    // CODFIL counts patterns from 1, whereas Data_Extension counts them from 0.
    CODFIL[2] = "plain";
    Read_Profile_Data(1);
    EXPECT_EQ(Data_Extension[0], ".dat");
    EXPECT_TRUE(Data_File_Open);
    Read_Profile_Data(2);
    EXPECT_EQ(Bank_Number, 2);  // not the first bank read again
    EXPECT_FLOAT_EQ(y(2, 2), 8.0f);
    EXPECT_FLOAT_EQ(x(1, 2), 50.0f);
    EXPECT_FALSE(Data_File_Open);
}

TEST_F(ProfileReader, PointLimitAcceptsMaxPointAndStopsBeyond) {
    set_points(20, 1);
    // (20 - 1) / 1 + 1.5 = 20.5 gives 20 points, exactly the limit; an end of 21 gives one too
    // many.
    data_file(1, "limit", ".dat", "1 1 20\n" + intensities(20));
    Read_Profile_Data(1);
    EXPECT_EQ(obs().NPTS, 20);

    SetUp();
    set_points(20, 1);
    data_file(1, "limit", ".dat", "1 1 21\n" + intensities(21));
    expect_stop(1, " Too many points");
    EXPECT_NE(log().find(" => Program can handle   20 points,    21 points were input"), std::string::npos);
    // The listing breaks the message over two lines where the log keeps it on one.
    EXPECT_NE(listing().find(" => Program can handle   20 points, \n                         21 points were input"),
              std::string::npos)
        << listing();
}

TEST_F(ProfileReader, ThePointLimitMessageWritesACountTooWideForItsFieldWhole) {
    set_points(20, 1);
    // The header asks for 123457 points but only 21 counts follow. The stop must come from the
    // header's point count, before the shortage of counts can matter.
    data_file(1, "limit", ".dat", "1 1 123457\n" + intensities(21));
    expect_stop(1, " Too many points");
    EXPECT_NE(log().find(" => Program can handle   20 points, 123457 points were input"), std::string::npos) << log();
}

TEST_F(ProfileReader, PointReductionPicksEverySteThPoint) {
    set_points(120, 1);
    // (10.9 - 1) / 0.1 + 1.5 = 100.5, so 100 points are read before the reduction.
    data_file(1, "ste", ".dat", "1 0.1 10.9\n" + intensities(100));
    pat().Ste = 3;
    Read_Profile_Data(1);
    // 100 / 3 leaves 33 whole groups. Points 1, 4, ... 97 are kept; point 100 would begin an
    // incomplete group and is dropped. The last x is therefore 1 + 32 * 0.3 = 10.6, not the 10.9
    // of the header.
    ASSERT_EQ(obs().NPTS, 33);
    EXPECT_FLOAT_EQ(pat().Step, 0.3f);
    for (int i = 1; i <= 33; ++i) ASSERT_FLOAT_EQ(y(i), static_cast<float>(1 + 3 * (i - 1)));
    EXPECT_NEAR(pat().Thmax, 1.0f + 32 * 0.3f, 1e-5);
}

TEST_F(ProfileReader, SummaryRecordOfTheFreeFormat) {
    Run_Flags.Rpa = 1;
    ASSERT_TRUE(rt::open_write(2, "run.rpa").ok());
    data_file(1, "free", ".dat", "1 1 3 TSAMP 12.25\n1 2 3\n");
    Read_Profile_Data(1);
    // Closing unit 2 writes out what is still buffered, so the record can be read back from the
    // file.
    rt::close(2);
    EXPECT_EQ(slurp("run.rpa"), "DATT        0   0       12.25\n");
}

TEST_F(ProfileReader, FailuresOfTheFreeFormatAndTheDispatch) {
    struct Case { int ins; const char* text; const char* message; };
    // The message tells how far the reader got. A file that ends before its header gives the
    // end-of-file text, while missing or unreadable counts after a good header give the intensity
    // error. The two BANK cases fail on a step of zero and on a count of zero points.
    const Case cases[] = {
        {0, "", " End of file *.DAT"},
        {0, "! only a comment\n", " End of file *.DAT"},
        {0, "1 1 10\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
        {0, "1 1 10\n1 2 x 4 5 6 7 8 9 10\n", " Error on Intensity file, check your instr parameter!"},
        {0, "1 0 10\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
        // A step against the range gives no point.
        {0, "10.0 -0.5 20.0\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
        // A range that rounds to no point: (-1 - 0) / 1 + 1.5 gives 0.
        {0, "0.0 1.0 -1.0\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
        {0, "title\n" "title\n" "title\n" "title\n" "title\n" "title\n" "title\n" "title\n1 1 3\n1 2 3\n",
         " Error on Intensity file, check your instr parameter!"},
        {15, "1 1 3\n1 2 3\n", " Invalid INSTR parameter"},
        {-1, "1 1 3\n1 2 3\n", " Invalid INSTR parameter"},
        // A point count beyond any integer (a huge range or a tiny step) is too many points.
        {0, "     0.0 0.1 1e38\n1 2 3\n", " Too many points"},
        {0, "     0.0 1e-30 10.0\n1 2 3\n", " Too many points"},
        {0, "0 NaN 10\n1 2 3\n", " Error on Intensity file, check your instr parameter!"},
        {0, "BANK 1 3                                      1000 0\n1 2 3\n", " Error on Intensity file, check the BANK line!"},
        {0, "BANK 1 0                                      1000 5\n", " Error on Intensity file, check the BANK line!"},
        // Counts that are not a number or infinite.
        {0, "1 1 3\n1 NaN 3\n", " Error on Intensity file: the count of point       2 is not a number or too large!"},
        {0, "1 1 3\n1 2 Inf\n", " Error on Intensity file: the count of point       3 is not a number or too large!"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "bad", ".dat", c.text);
        pat().Ins = c.ins;
        expect_stop(1, c.message);
        // The reader's own stops give their message alone; a value refused is named at its line.
        const bool own = std::string_view(c.message).find("count of point") == std::string_view::npos &&
                         std::string_view(c.message).find("BANK") == std::string_view::npos;
        // The extra line is expected just for refused counts and BANK lines. The comparison works
        // both ways, so a missing line fails as much as an unwanted one.
        EXPECT_EQ(log().find(" => Please check the file") == std::string::npos, own) << c.text << "\n" << log();
    }
}

TEST_F(ProfileReader, MissingFileStopsWithTheOpenersText) {
    // The name is set directly, without data_file, so no such file is written.
    CODFIL[1] = "nowhere";
    expect_stop(1, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=nowhere");
}

}  // namespace
}  // namespace korvane::testing
