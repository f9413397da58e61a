// Laboratory X-ray files: Socabim UXD and the PANalytical CSV, JCP, UDF and XRDML files.
#include "observed_data_fixture.h"
#include "runtime/format.h"

namespace korvane::testing {
namespace {

using LaboratoryFormats = ObservedDataTest;

// The sample temperature is picked up from a comment line, while the scan comes from the
// underscore keys. Counts run on across lines, so the fourth point is the first number of the
// second line, and the last angle is 10.0 + 4 * 0.02 = 10.08. A count of zero gets variance 1.
TEST_F(LaboratoryFormats, UxdHeaderKeysAndOneColumnBlock) {
    data_file(1, "u", ".uxd",
              "; comment TSAMP  295.3\n_2THETA=10.0\n_STEPSIZE=0.02\n_STEPCOUNT=5\n_COUNTS\n"
              "100 200 0\n300 400\n");
    pat().Ins = 9;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 5);
    EXPECT_FLOAT_EQ(obs().Tsample, 295.3f);
    EXPECT_FLOAT_EQ(y(4), 300.0f);
    EXPECT_FLOAT_EQ(var(3), 1.0f);
    EXPECT_FLOAT_EQ(x(5), 10.08f);
    EXPECT_NEAR(pat().Thmax, 10.08f, 1e-5);
}

// A rate is turned back into counts by the step time: 100 per second over 2.0 seconds gives 200.
// The same numbers under the counts key, or under the one-column _CPS key, stay at 100.
TEST_F(LaboratoryFormats, UxdCountsPerSecondAreScaledOnlyInTheTwoColumnBlock) {
    struct Case { const char* key; float y1; };
    for (const Case c : {Case{"_2THETACPS", 200.0f}, Case{"_2THETACOUNTS", 100.0f}}) {
        // SetUp is called again by hand because gtest runs it only once per test, and each file
        // here has to start from the fixture's initial state.
        SetUp();
        data_file(1, "u", ".uxd",
                  std::string("_START=5\n_STEPSIZE=0.1\n_STEPTIME=2.0\n") + c.key + "\n5.0 100\n5.1 150\n");
        pat().Ins = 9;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 2) << c.key;
        EXPECT_FLOAT_EQ(y(1), c.y1) << c.key;
        EXPECT_FLOAT_EQ(x(2), 5.1f);
    }
    SetUp();
    data_file(1, "u", ".uxd", "_START=5\n_STEPSIZE=0.1\n_STEPTIME=2.0\n_CPS\n100 150\n");
    pat().Ins = 9;
    Read_Profile_Data(1);
    EXPECT_FLOAT_EQ(y(1), 100.0f);
}

// Semicolons separate angle from count in the two-column block, but count from count in the
// one-column block. The same two-by-two shape therefore gives two points in the first file and
// four in the second.
TEST_F(LaboratoryFormats, UxdSeparatedBlocks) {
    data_file(1, "u", ".uxd", "_START=5\n_STEPSIZE=0.1\n_2THETACOUNTS\n5.0;100\n5.1;200\n");
    pat().Ins = 9;
    Read_Profile_Data(1);
    EXPECT_EQ(obs().NPTS, 2);
    EXPECT_FLOAT_EQ(y(2), 200.0f);

    SetUp();
    data_file(1, "u", ".uxd", "_START=5\n_STEPSIZE=0.1\n_COUNTS\n100;200\n300;400\n");
    pat().Ins = 9;
    Read_Profile_Data(1);
    EXPECT_EQ(obs().NPTS, 4);
    EXPECT_FLOAT_EQ(y(4), 400.0f);
}

TEST_F(LaboratoryFormats, UxdDataEndAtTheFirstLineThatCannotBeRead) {
    struct Case { const char* block; int npts; float last; };
    // A line counts only as a whole: "300;x" adds nothing although its first number is readable,
    // and an angle without a count ends the block. Numbers after the bad line are not picked up
    // again, so the 400 in the first two cases is lost.
    const Case cases[] = {
        {"_COUNTS\n100 200\n300\nend of scan\n400\n", 3, 300.0f},
        {"_2THETACOUNTS\n5.0 100\n5.1 200\n5.2\n5.3 400\n", 2, 200.0f},
        {"_COUNTS\n100;200\n300;x\n", 2, 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        SetUp();
        data_file(1, "u", ".uxd", std::string("_START=5\n_STEPSIZE=0.1\n") + c.block);
        pat().Ins = 9;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, c.npts);
        EXPECT_FLOAT_EQ(y(c.npts), c.last);
        // The upper limit follows the points actually read, not the header: three points end at
        // 5.0 + 2 * 0.1 = 5.2.
        EXPECT_NEAR(pat().Thmax, 5.0f + 0.1f * static_cast<float>(c.npts - 1), 1e-5);
    }
}

TEST_F(LaboratoryFormats, UxdFailures) {
    struct Case { std::string text; const char* message; };
    // The first file gives no step size and the second has no data block; both end in the same
    // message. The third holds a single count, so it is the announced 80000 steps that are
    // refused.
    const Case cases[] = {
        {"_START=5\nTSAMP=300\n_COUNTS\n1 2\n", " Error on Socabim UXD Intensity file, check your instr parameter!"},
        {"_START=5\n_STEPSIZE=0.1\n", " Error on Socabim UXD Intensity file, check your instr parameter!"},
        {"_STEPCOUNT=80000\n_COUNTS\n1\n", " Too many points"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "u", ".uxd", c.text);
        pat().Ins = 9;
        expect_stop(1, c.message);
    }
}

const char* const Csv_Header =
    "Title 1,My sample\nK-Alpha1 wavelength,1.54056\nData angle range,10.0000,10.0600\n"
    "Scan step size,0.02\nNo. of points,4\n[Scan points]\nAngle,Intensity\n";

TEST_F(LaboratoryFormats, CsvPointsWithCommasOrBlanks) {
    std::string header = Csv_Header;
    // The 15 is the length of the text being replaced and has to change together with it.
    header.replace(header.find("No. of points,4"), 15, "No. of points,3");
    data_file(1, "p", ".Csv", header + "10.00,345\n10.02 0\n10.04,7\n");
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(x(1), 10.0f);
    EXPECT_FLOAT_EQ(y(1), 345.0f);
    EXPECT_FLOAT_EQ(x(2), 10.02f);
    EXPECT_FLOAT_EQ(y(2), 0.0f);
    EXPECT_FLOAT_EQ(var(2), 1.0f);
    // Zero here goes with angles taken from the file's own column rather than laid out from the
    // step.
    EXPECT_EQ(obs().Constant_Step, 0);
    EXPECT_NE(listing().find(" -> Title of data file: ,My sample"), std::string::npos);
    EXPECT_NE(listing().find(" -> K-Alpha1 wavelength:    1.54056"), std::string::npos);
}

TEST_F(LaboratoryFormats, ExtensionChoosesTheLayout) {
    // Extensions are not matched regardless of case: .csv and .Csv are read in the other tests,
    // but this mixture is refused before the otherwise readable header matters.
    data_file(1, "p", ".cSV", std::string(Csv_Header) + "10.00,345\n");
    pat().Ins = 13;
    expect_stop(1, "Unknown extension of a PANalytical data file: .cSV");
}

// Only the first angle of a line is written; the other four follow by the step. Point 7 is the
// second value of the line starting at 10.1, hence 10.1 + 0.02 = 10.12, and point 10 lands on
// 10.18.
TEST_F(LaboratoryFormats, JcpLinesOfFivePoints) {
    data_file(1, "p", ".jcp",
              "## TITLE= sample\n## FIRSTX= 10\n## LASTX=10.18\n## DELTAX= 0.02\n## NPOINTS= 10\n"
              "## XYDATA= X++<Y..Y>\n" +
                  rt::format("(f9.3,1x,5f11.3)", 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 0.0f) + "\n" +
                  rt::format("(f9.3,1x,5f11.3)", 10.1f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f) + "\n## END=\n");
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 10);
    EXPECT_FLOAT_EQ(pat().Thmax, 10.18f);
    EXPECT_FLOAT_EQ(x(7), 10.12f);
    EXPECT_FLOAT_EQ(x(10), 10.18f);
    EXPECT_FLOAT_EQ(y(10), 10.0f);
    EXPECT_FLOAT_EQ(var(5), 1.0f);
}

// A JCP step that is not a positive number, a value out of range and point lines out of
// order are refused at their line (the points of a line are laid out by the step).
TEST_F(LaboratoryFormats, JcpBadStepsValuesAndOrderAreRefusedAtTheirLine) {
    auto file = [](const std::string& step, float second_x, const std::string& value) {
        return "## TITLE= sample\n## FIRSTX= 10\n## LASTX=10.18\n## DELTAX= " + step + "\n## NPOINTS= 10\n"
               "## XYDATA= X++<Y..Y>\n" +
               rt::format("(f9.3,1x,5f11.3)", 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f) + "\n" +
               rt::format("(f9.3,1x,f11.3)", second_x, 6.0f) + value + rt::format("(3f11.3)", 8.0f, 9.0f, 10.0f) +
               "\n## END=\n";
    };
    const std::string seven = "      7.000";
    struct Case { std::string text; int line; const char* fault; };
    const Case cases[] = {
        {file("NaN", 10.1f, seven), 4, "the step must be a positive number!"},
        {file("0", 10.1f, seven), 4, "the step must be a positive number!"},
        {file("-0.02", 10.1f, seven), 4, "the step must be a positive number!"},
        {file("0.02", 10.1f, "       1e30"), 8, "a value is not a number, infinite or too large!"},
        {file("0.02", 10.1f, "        NaN"), 8, "a value is not a number, infinite or too large!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        data_file(1, "p", ".jcp", c.text);
        pat().Ins = 13;
        expect_stop(1, rt::format("(a,i6,a)", " => Please check the file p.jcp at line: ", c.line, " !") + "\n" +
                           " => Error in the JCP file: " + c.fault);
    }
}

// The second line starts at 10.05, which is beyond the 10.0 written on the line before but behind
// that line's fifth point, 10.0 + 4 * 0.02 = 10.08. The order is thus judged against the last
// point laid out.
TEST_F(LaboratoryFormats, JcpLineGoingBackStopsAtItsLine) {
    data_file(1, "p", ".jcp",
              "## TITLE= sample\n## FIRSTX= 10\n## LASTX=10.18\n## DELTAX= 0.02\n## NPOINTS= 10\n"
              "## XYDATA= X++<Y..Y>\n" +
                  rt::format("(f9.3,1x,5f11.3)", 10.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f) + "\n" +
                  rt::format("(f9.3,1x,5f11.3)", 10.05f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f) + "\n## END=\n");
    pat().Ins = 13;
    expect_stop(1, " =>  Error reading a profile DATA file: x not increasing at line       8");
}

// The first CSV point line that cannot be read ends the points: the pattern keeps those
// read, fewer than "No. of points" announces. A repeated angle is read.
TEST_F(LaboratoryFormats, CsvPointsEndAtTheFirstUnreadableLine) {
    // The three tails are an unreadable intensity, the end of the file and a blank line. Each
    // leaves two points, and the good point after the bad or blank line is not taken.
    for (const char* tail : {"10.04,x7\n10.06,8\n", "", "\n10.06,8\n"}) {
        SCOPED_TRACE(tail);
        SetUp();
        data_file(1, "p", ".csv", std::string(Csv_Header) + "10.00,345\n10.00,346\n" + tail);
        pat().Ins = 13;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 2);
        EXPECT_FLOAT_EQ(x(2), 10.0f);
        EXPECT_FLOAT_EQ(y(2), 346.0f);
    }
    SetUp();
    data_file(1, "p", ".csv", std::string(Csv_Header) + "10.02,345\n10.00,346\n");
    pat().Ins = 13;
    expect_stop(1, " =>  Error reading a profile DATA file: x not increasing at line       9");
}

TEST_F(LaboratoryFormats, HeaderEndsOfFileStopTheRun) {
    struct Case { const char* ext; const char* text; const char* log; };
    const Case cases[] = {
        {".csv", "Title 1,x\n", " Error reading a profile CSV-DATA file: end of file!"},
        {".JCP", "## TITLE= x\n", " Error reading a profile JCP-DATA file: end of file!"},
        {".udf", "SampleIdent,x\n", " Error reading a profile UDF-DATA file: end of file!"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "p", c.ext, c.text);
        pat().Ins = 13;
        expect_stop(1, c.log);
        EXPECT_NE(log().find(" Program interrupted"), std::string::npos);
    }
}

TEST_F(LaboratoryFormats, UdfRangeOfMorePointsThanTheIntegersIsTooMany) {
    // The range divided by the step is about 1.5e32. Converting such a float to int is undefined
    // in C++, so the limit has to be judged before the count becomes an integer.
    data_file(1, "p", ".udf", "SampleIdent,x,/\nDataAngleRange,     10.0000,     3e30,/\nScanStepSize,    0.020,/\nRawScan\n1,2\n");
    pat().Ins = 13;
    expect_stop(1, " Too many points");
}

// The file never states its number of points; it follows from the range as (80 - 10) / 0.02 + 1 =
// 3501. At eight values a line that makes 437 full lines and a last one of five, so points 3496
// and 3501 check both sides of that change.
TEST_F(LaboratoryFormats, UdfRangeStepAndLastShortLine) {
    set_points(4000, 1);
    std::string text =
        "SampleIdent,Quartz ,/\nLabdaAlpha1,            1.54060,/\nDataAngleRange,     10.0000,     80.0000,/\n"
        "ScanStepSize,    0.020,/\nRawScan\n";
    for (int i = 0; i < 3501; ++i) {
        text += rt::format("(f8.0)", static_cast<float>(i + 1));
        text += (i % 8 == 7 || i == 3500) ? "\n" : ",";
    }
    data_file(1, "p", ".udf", text);
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3501);
    EXPECT_FLOAT_EQ(y(3496), 3496.0f);
    EXPECT_FLOAT_EQ(y(3501), 3501.0f);
    EXPECT_NEAR(x(3501), 80.0f, 1e-3);
    EXPECT_NE(listing().find(" -> Sample Identification: Quartz ,/"), std::string::npos);
    EXPECT_NE(listing().find(" -> No. of points:  3501"), std::string::npos);
}

TEST_F(LaboratoryFormats, UdfFieldThatCannotBeReadEndsItsLineOnly) {
    // 10 points: a line of eight, then two; "12x" ends the first line, a blank field is 0.
    data_file(1, "p", ".udf",
              "DataAngleRange,     10.0000,     10.1800,/\nScanStepSize,    0.020,/\nRawScan\n"
              "     100,     200,     12x,     400,     500,     600,     700,     800,\n"
              "        ,    1000/\n");
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 10);
    // Points 3 to 8 are zero because the bad field also discards the readable ones after it.
    // Reading resumes in step on the next line, whose second value is still point 10.
    const float want[] = {100, 200, 0, 0, 0, 0, 0, 0, 0, 1000};
    for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(y(i), want[i - 1]) << i;
    EXPECT_FLOAT_EQ(var(3), 1.0f);
}

// A range of which one value cannot be read keeps the other value read.
TEST_F(LaboratoryFormats, UdfRangeValuesAreReadEachOnItsOwn) {
    // The preset limit on the unreadable side is the right one, so it has to survive, while the
    // preset on the other side (5 or 20) is wrong and has to be replaced. Either mistake would
    // change the point count or the listed range.
    struct Case {
        const char* range;
        float thmin, thmax;  // before the reading
    } cases[] = {
        {"DataAngleRange,     10.0000,     x,/", 5.0f, 10.18f},
        {"DataAngleRange,     x,     10.1800,/", 10.0f, 20.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "p", ".udf",
                  std::string(c.range) + "\nScanStepSize,    0.020,/\nRawScan\n" +
                      "     100,     200,     300,     400,     500,     600,     700,     800,\n     900,    1000/\n");
        pat().Ins = 13;
        pat().Thmin = c.thmin;
        pat().Thmax = c.thmax;
        Read_Profile_Data(1);
        ASSERT_EQ(obs().NPTS, 10) << c.range;
        EXPECT_NEAR(x(1), 10.0f, 1e-5) << c.range;
        EXPECT_NE(listing().find(" -> Data angle range:   10.00000  10.18000"), std::string::npos) << c.range;
    }
}

// Scans are added point by point, so three equal scans triple the counts. The step is not in the
// file and comes from the limits and the number of values: (10.4 - 10.0) / (5 - 1) = 0.1.
TEST_F(LaboratoryFormats, XrdmlScansAreSummed) {
    const std::string scan = "<intensities unit=\"counts\">1 2 3 4 5</intensities>\n";
    data_file(1, "p", ".xrdml",
              "<?xml version=\"1.0\"?>\n<dataPoints>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
              "<endPosition>10.4</endPosition>\n</positions>\n" +
                  scan + scan + scan);
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 5);
    EXPECT_NEAR(pat().Step, 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(y(1), 3.0f);
    EXPECT_FLOAT_EQ(y(5), 15.0f);
    EXPECT_NEAR(x(5), 10.4f, 1e-5);
}

// The first measurement gives 1 + 4 = 5 and 3 + 6 = 9. The hundreds in the second would make any
// leak between measurements obvious, since the first sum would become 105.
TEST_F(LaboratoryFormats, XrdmlSumsOnlyTheScansOfTheFirstMeasurement) {
    const std::string positions = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.0</startPosition>\n"
                                  "<endPosition>10.2</endPosition>\n</positions>\n";
    data_file(1, "p", ".xrdml",
              "<?xml version=\"1.0\"?>\n<xrdMeasurements>\n<xrdMeasurement>\n" + positions +
                  "<intensities unit=\"counts\">1 2 3</intensities>\n<intensities unit=\"counts\">4 5 6</intensities>\n"
                  "</xrdMeasurement>\n<xrdMeasurement>\n" + positions +
                  "<intensities unit=\"counts\">100 200 300</intensities>\n</xrdMeasurement>\n</xrdMeasurements>\n");
    pat().Ins = 13;
    Read_Profile_Data(1);
    ASSERT_EQ(obs().NPTS, 3);
    EXPECT_FLOAT_EQ(y(1), 5.0f);
    EXPECT_FLOAT_EQ(y(3), 9.0f);
    // No scan in the first measurement: a later one is not taken instead.
    SetUp();
    data_file(1, "p", ".xrdml",
              "<xrdMeasurements>\n<xrdMeasurement>\n" + positions + "</xrdMeasurement>\n<xrdMeasurement>\n" +
                  "<intensities unit=\"counts\">100 200 300</intensities>\n</xrdMeasurement>\n</xrdMeasurements>\n");
    pat().Ins = 13;
    expect_stop(1, "<intensities unit=\"counts\"> string not found!");
}

TEST_F(LaboratoryFormats, XrdmlFailures) {
    struct Case { std::string text; const char* message; };
    const std::string head = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n"
                             "<endPosition>11</endPosition>\n";
    // The cases fail one stage later each time: no positions element, no start position, no
    // intensities, an intensities element never closed, and a bad number in the second scan. The
    // last shows that one good scan does not rescue the file.
    const Case cases[] = {
        {"<xrd>\n", "end of file while trying to read Wavelength"},
        {"<positions axis=\"2Theta\" unit=\"deg\">\n", "<startPosition> string not found!"},
        {head, "<intensities unit=\"counts\"> string not found!"},
        {head + "<intensities unit=\"counts\">1 2 3\n", "error reading the intensities"},
        {head + "<intensities unit=\"counts\">1 2 3</intensities>\n<intensities unit=\"counts\">1 x 3</intensities>\n",
         "error reading the intensities"},
    };
    for (const Case& c : cases) {
        SetUp();
        data_file(1, "p", ".XRDML", c.text);
        pat().Ins = 13;
        expect_stop(1, c.message);
    }
}

}  // namespace
}  // namespace korvane::testing
