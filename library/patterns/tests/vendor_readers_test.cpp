/*
 * Loads small diffraction files, some kept as fixtures and some written by the test itself, and
 * checks the pattern or the error that the vendor readers produce. A mode string goes with each
 * load: SOCABIM for the .uxd files, PANALYTICAL for .xrdml, .csv, .udf and .jcp, DMC for one .dat
 * file. The outcome comes back in two places, the returned record and the globals
 * Pattern_Error_Flag and Pattern_Error_Message, so a test has to look at the globals before its
 * next load. One test compares whole patterns with a table of expected points; the others pin down
 * header values, variances, the end of data and the exact error texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "runtime/format.h"
#include "test_support/text_files.h"

using namespace odx;
using pattern_test::data_file;
using pattern_test::load;
using pattern_test::write_file;

namespace {

// Parallel arrays: x[i] and y[i] are one point. They are filled together, so their sizes stay
// equal.
struct Points {
    std::vector<double> x, y;
};

// Blocks of vendor_expected.txt: "# <file> <type>" then "x y" lines.
std::map<std::string, Points> expected_points() {
    std::map<std::string, Points> blocks;
    std::string current;
    for (const std::string& line : odx_test::file_lines(data_file("vendor_expected.txt"))) {
        const std::vector<std::string> w = odx_test::words(line);
        if (w.empty()) continue;
        if (w[0] == "#") {
            // A header has exactly three words. Any other "#" line clears the name, so points
            // after it gather under the empty name, which no case looks up, instead of being added
            // to the previous file's block.
            current = w.size() == 3 ? w[1] : "";
            continue;
        }
        // The block is created by its first point, so a header with no points under it leaves no
        // entry and the count() check in the test reports it. A line with one word would be read
        // past its end, and std::stod throws on text that is no number.
        blocks[current].x.push_back(std::stod(w[0]));
        blocks[current].y.push_back(std::stod(w[1]));
    }
    return blocks;
}

}  // namespace

TEST(VendorReaders, AgreeWithTheIndependentReaderOnEveryFixture) {
    const auto blocks = expected_points();
    struct Case {
        const char* file;
        const char* mode;
    };
    // The two spellings SOCABIM and socabim are deliberate cases: the mode has to be accepted in
    // either letter case.
    for (const Case& c : {Case{"quartz_counts.uxd", "SOCABIM"}, Case{"cobalt_cps.uxd", "socabim"},
                          Case{"silicon.xrdml", "PANALYTICAL"}, Case{"corundum.csv", "PANALYTICAL"},
                          Case{"sample5.udf", "PANALYTICAL"}, Case{"ncaf_dmc.dat", "DMC"}}) {
        SCOPED_TRACE(c.file);
        // This must come before at(), which would throw for a missing block. A failing ASSERT
        // leaves the whole test, so the remaining files are then not compared.
        ASSERT_TRUE(blocks.count(c.file));
        const Points& e = blocks.at(c.file);
        const Diffraction_Pattern p = load(data_file(c.file), c.mode);
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        // Equal counts are required before the loop, because it indexes the expected arrays by the
        // pattern's npts.
        ASSERT_EQ(p.npts, static_cast<int>(e.x.size()));
        for (int i = 0; i < p.npts; ++i) {
            EXPECT_NEAR(p.x[i], e.x[i], 2e-4) << i;
            // The tolerance is relative for large intensities and absolute near zero: 10000 may
            // differ by 0.1001, and an expected 0 still allows 0.0001.
            EXPECT_NEAR(p.y[i], e.y[i], 1e-5 * std::fabs(e.y[i]) + 1e-4) << i;
        }
    }
}

TEST(UxdReader, HeaderValuesAndVariances) {
    Diffraction_Pattern p = load(data_file("quartz_counts.uxd"), "SOCABIM");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.5406f);
    EXPECT_FLOAT_EQ(p.wavelengths[1], 1.54439f);
    // The third slot is no wavelength but the alpha2 to alpha1 intensity ratio; ScansAreSummed
    // shows it being filled from ratioKAlpha2KAlpha1.
    EXPECT_FLOAT_EQ(p.wavelengths[2], 0.5f);
    // sigma holds variances, not standard deviations. For plain counts the variance equals the
    // count itself.
    EXPECT_FLOAT_EQ(p.sigma[5], p.y[5]);
    EXPECT_EQ(p.instrument_text, "  9  - SOCABIM");
    EXPECT_EQ(p.kind, "xrays_cw");
    p = load(data_file("cobalt_cps.uxd"), "SOCABIM");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // A rate is y = N / t, and N counts have variance N, so the rate has variance N / t^2 = y / t.
    // The step time here is 1.5.
    EXPECT_NEAR(p.sigma[0], p.y[0] / 1.5f, 1e-5f);  // counts per second over the step time
    EXPECT_NEAR(p.xmax, 36.2f, 1e-4f);
}

TEST(UxdReader, CountsPerSecondWithoutStepCountAndKeyRules) {
    // _2THETA and _START both set the first angle. There is no _STEPCOUNT, so the number of points
    // is not known before the data are read.
    std::string text = " _STEPSIZE=0.5\n_2THETA=5\n_STEPSIZE=0.02\n_START=10.0\n_STEPTIME=2.0\n_CPS\n";
    for (int l = 0; l < 50; ++l) {
        // The value at index i is 100 + i, running over 50 lines of 8, so the last one, index 399,
        // is 499.
        for (int k = 0; k < 8; ++k) text += " " + std::to_string(100 + 8 * l + k);
        text += "\n";
    }
    write_file("cps.uxd", text);
    const Diffraction_Pattern p = load("cps.uxd", "SOCABIM");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // npts is the number of points read, while the arrays keep the larger size they were made
    // with. Code that walks a pattern has to stop at npts, not at y.size().
    EXPECT_EQ(p.npts, 400);
    EXPECT_EQ(p.y.size(), 7501u);  // nint((160 - 10) / 0.02 + 1) points made beforehand
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);  // the later key wins; an indented key is ignored
    EXPECT_FLOAT_EQ(p.step, 0.02f);
    EXPECT_FLOAT_EQ(p.y[399], 499.0f);
    // Variance of a rate again: 499 over a step time of 2 gives 249.5.
    EXPECT_FLOAT_EQ(p.sigma[399], 249.5f);
}

TEST(UxdReader, SeparatedValuesAndLongerDataThanPromised) {
    // Two intensities a line, separated by semicolons; more points than _STEPCOUNT.
    std::string text = "_STEPSIZE=1\n_START=1\n_STEPCOUNT=2\n_COUNTS\n";
    // The lines are 0;5 then 10;15 up to 40;45, so y[i] = 5 * i. With start 1 and step 1 the tenth
    // point lies at x = 10, well beyond the two points announced.
    for (int l = 0; l < 5; ++l) text += std::to_string(10 * l) + ";" + std::to_string(10 * l + 5) + "\n";
    write_file("sep.uxd", text);
    const Diffraction_Pattern p = load("sep.uxd", "SOCABIM");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p.npts, 10);
    EXPECT_FLOAT_EQ(p.y[1], 5.0f);
    EXPECT_FLOAT_EQ(p.y[9], 45.0f);
    EXPECT_FLOAT_EQ(p.x[9], 10.0f);
}

// The end of the file, or a value that cannot be read, ends the data without an error:
// the points read until then make the pattern, however many _STEPCOUNT announced.
TEST(UxdReader, DataEndAtTheEndOfTheFileOrTheFirstUnreadableValue) {
    struct Case {
        const char* what;
        std::string data;
        std::vector<float> y;
    };
    const std::string six = " 11 12 13\n 14 15 16\n";
    // Values before the failing one on the same line are kept: "17 x9 18" adds 17 and drops the
    // 18. A field has to read as a whole, so "1x" does not count as 1. Whatever follows the
    // failure is ignored, even lines that would read well.
    const Case cases[] = {
        {"end of the file before the count", six, {11, 12, 13, 14, 15, 16}},
        {"a line of letters", six + "abc\n 17 18\n", {11, 12, 13, 14, 15, 16}},
        {"a line failing part-way", six + " 17 x9 18\n", {11, 12, 13, 14, 15, 16, 17}},
        {"a comment line", six + "; end\n 17\n", {11, 12, 13, 14, 15, 16}},
        {"separated, end of the file", "11;12\n13;14\n", {11, 12, 13, 14}},
        {"separated, a field failing", "11;12\n13;1x\n15;16\n", {11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("short.uxd", "_START=10\n_STEPSIZE=0.5\n_STEPCOUNT=10\n_COUNTS\n" + c.data);
        const Diffraction_Pattern p = load("short.uxd", "SOCABIM");
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        ASSERT_EQ(p.npts, static_cast<int>(c.y.size()));
        for (int i = 0; i < p.npts; ++i) {
            EXPECT_FLOAT_EQ(p.y[i], c.y[i]) << i;
            // The data are _COUNTS, so each variance equals its intensity.
            EXPECT_FLOAT_EQ(p.sigma[i], c.y[i]) << i;
        }
        // The upper limit follows the points read, not the count announced: six points end at 10 +
        // 0.5 * 5 = 12.5, where ten would have ended at 14.5.
        EXPECT_FLOAT_EQ(p.xmax, 10.0f + 0.5f * static_cast<float>(p.npts - 1));
    }
}

TEST(UxdReader, Errors) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Data that stop early are accepted, but a file yielding no point at all is an error. The last
    // two texts differ only in _STEPSIZE: without it the complaint is about the number of points,
    // with it about the reading. The messages are compared in full, including the leading blank.
    const Case cases[] = {
        {"_START=1\n", " Error on Socabim UXD Intensity file, check your mode parameter!"},
        {"_START=one\n_COUNTS\n1\n", " Error on Socabim UXD Intensity file, check your mode parameter!"},
        {"_START=1\n_COUNTS\n", " Error in Intensity file, Number of points negative or zero!"},
        {"_START=1\n_STEPSIZE=1\n_COUNTS\n", " Error on Socabim UXD Intensity file, check your instr parameter!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("bad.uxd", c.text);
        // The returned pattern is dropped on purpose; only the two error globals matter here.
        load("bad.uxd", "SOCABIM");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
    }
}

TEST(CsvReader, TitleKeepsTheSeparatorAndShortDataBlocksAreRefused) {
    Diffraction_Pattern p = load(data_file("corundum.csv"), "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, ",Corundum plate");
    EXPECT_FLOAT_EQ(p.xmin, 25.01f);
    EXPECT_FLOAT_EQ(p.xmax, 25.59f);
    EXPECT_FLOAT_EQ(p.step, 0.02f);
    EXPECT_FLOAT_EQ(p.wavelengths[2], 0.5f);
    // Every CSV point carries its own angle, so the step is not marked constant although a step of
    // 0.02 is reported.
    EXPECT_FALSE(p.constant_step);
    // The absolute value keeps the variance positive for negative intensities; below, an intensity
    // of -10 has variance 10.
    EXPECT_FLOAT_EQ(p.sigma[3], std::fabs(p.y[3]));
    write_file("whole.csv", "No. of points,2\n[Scan points]\nAngle,Intensity\n1,-10\n2,20\n");
    p = load("whole.csv", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.sigma[0], 10.0f);
    // A block shorter than its count is a cut file, not a shorter pattern.
    write_file("short.csv", "No. of points,5\n[Scan points]\nAngle,Intensity\n1,-10\n2,20\n");
    load("short.csv", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error reading a profile CSV-DATA file: end of file");
    // A line that does not read ends the data: the points before it make the pattern.
    for (const char* bad : {"3,Intensity\n", "\n", "---\n", "End of scan\n"}) {
        write_file("ended.csv", std::string("No. of points,4\n[Scan points]\nAngle,Intensity\n1,-10\n2,20\n") + bad +
                                    "4,40\n");
        p = load("ended.csv", "PANALYTICAL");
        ASSERT_FALSE(Pattern_Error_Flag) << bad << Pattern_Error_Message;
        EXPECT_EQ(p.npts, 2) << bad;
        EXPECT_FLOAT_EQ(p.x[1], 2.0f);
        EXPECT_FLOAT_EQ(p.sigma[0], 10.0f);
        EXPECT_FLOAT_EQ(p.ymin, -10.0f);
        EXPECT_FLOAT_EQ(p.ymax, 20.0f);
    }
    write_file("none.csv", "[Scan points]\n");
    p = load("none.csv", "PANALYTICAL");
    EXPECT_FALSE(Pattern_Error_Flag);  // no column titles: nothing read, no error
    // The column titles are there but no "No. of points" line, so the count stays at zero and is
    // reported as such.
    write_file("zero.csv", "[Scan points]\nAngle,Intensity\n");
    load("zero.csv", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error in (Csv)Intensity file, Number of points negative or zero!");
    // The file ends before any [Scan points] line.
    write_file("eof.csv", "Title 1,x\n");
    load("eof.csv", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error reading a profile CSV-DATA file: end of file");
}

TEST(JcampReader, FixedColumnsFiveIntensitiesALine) {
    // Builds one data line in fixed columns: the angle in nine, a blank, then eleven for each
    // intensity. The reader goes by column, so the widths matter and the blanks between values do
    // not.
    auto line = [](float x, std::vector<const char*> v) {
        std::string s = rt::format("(F9.3,1X)", x);
        for (const char* t : v) s += rt::format("(A11)", t);
        return s + "\n";
    };
    // NPOINTS is 12 while the three lines below hold 15 values, so only the first two of the last
    // line belong to the pattern and y[11] is 12.
    std::string text = "Quartz scan\n##$WAVELENGTH ALPHA1= 1.5406\n## FIRSTX= 10.0\n## LASTX=10.22\n## DELTAX= 0.02\n"
                       "## NPOINTS= 12\n## XYDATA= X++<Y..Y>\n";
    // "1000" is the one value without a decimal point. A Fortran-style field with three implied
    // decimals reads it as 1.000, while "2000." keeps its value because the point is written.
    text += line(10.0f, {"1000", "2000.", "3000.", "4000.", "5000."});
    text += line(10.1f, {"6.", "7.", "8.", "9.", "10."});
    text += line(10.2f, {"11.", "12.", "13.", "14.", "15."});
    text += "## END=\n";
    write_file("scan.jcp", text);
    const Diffraction_Pattern p = load("scan.jcp", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "Quartz scan");
    EXPECT_EQ(p.npts, 12);
    EXPECT_FLOAT_EQ(p.y[0], 1.0f);  // no decimal point: divided by 1000
    EXPECT_FLOAT_EQ(p.y[1], 2000.0f);
    // Angles are worked out from FIRSTX and DELTAX: 10.0 + 4 * 0.02 = 10.08. A data line states
    // only the angle of its first intensity.
    EXPECT_FLOAT_EQ(p.x[4], 10.08f);
    EXPECT_FLOAT_EQ(p.y[11], 12.0f);
    EXPECT_FLOAT_EQ(p.xmax, 0.0f);  // "## LASTX=" without its blank is not the key
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.5406f);
    write_file("bad.jcp", "t\n## NPOINTS= 0\n");
    load("bad.jcp", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error reading a profile XRDML-DATA file: end of file");
    // The data block opens before any NPOINTS line, so there is no count to allocate for.
    write_file("early.jcp", "t\n## XYDATA= X++<Y..Y>\n## END=\n");
    load("early.jcp", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Attempt to allocate Diffraction_Pattern with 0-dimension");
    // A record that held a pattern before does not lend its count to a file that gives none.
    Diffraction_Pattern reused = p;
    // Loads into a record that already holds 12 points, which load() does not show, as it returns
    // a pattern of its own.
    Load_Diffraction_Pattern("early.jcp", reused, "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Attempt to allocate Diffraction_Pattern with 0-dimension");
    EXPECT_EQ(reused.y.size(), 12u);  // the arrays of the earlier pattern are not touched
    // A count and no data block: no points, neither past the end of arrays that were never
    // allocated for it nor the earlier file's points taken as this file's.
    write_file("nodata.jcp", "t\n## NPOINTS= 5\n## END=\n");
    // One start is an empty record, the other a copy of the 12-point pattern. The loop variable is
    // a copy too, so p itself stays unchanged.
    for (Diffraction_Pattern start : {Diffraction_Pattern{}, p}) {
        Load_Diffraction_Pattern("nodata.jcp", start, "PANALYTICAL");
        EXPECT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(start.npts, 0);
        // The largest float is the starting value of a minimum search, left as it is because there
        // was no point to compare with.
        EXPECT_EQ(start.ymin, std::numeric_limits<float>::max());
    }
    write_file("eof.jcp", "t\n");
    load("eof.jcp", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error reading a profile JCP-DATA file: end of file");
    // A data line that does not read, one that is missing, a count that is no value; the
    // columns beyond the fifth intensity are not read.
    const std::string head = "t\n## DELTAX= 0.02\n## NPOINTS= 10\n## XYDATA= X++<Y..Y>\n";
    const std::string good = line(10.0f, {"1.", "2.", "3.", "4.", "5."});
    // Ten points need two lines of five. A good first line does not save the file: unlike the UXD
    // and CSV readers, this one reports an error instead of keeping the points read so far. "NaN"
    // is refused as well, although many number parsers would accept it.
    for (const std::string& data : {good + "   10.100      6.000      x.000\n## END=\n", good,
                                    good + line(10.1f, {"6.", "NaN", "8.", "9.", "10."}) + "## END=\n"}) {
        SCOPED_TRACE(data);
        write_file("cut.jcp", head + data);
        load("cut.jcp", "PANALYTICAL");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, " Error reading a profile XRDML-DATA file: end of file");
    }
    std::string wide = good + line(10.1f, {"6.", "7.", "8.", "9.", "10."});
    // good.size() - 1 is the position of the first line's newline, so the extra text lands behind
    // the fifth intensity. The check of y[9] shows that the second line still starts at the right
    // place.
    wide.insert(good.size() - 1, "   beyond");
    write_file("wide.jcp", head + wide + "## END=\n");
    const Diffraction_Pattern w = load("wide.jcp", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(w.y[4], 5.0f);
    EXPECT_FLOAT_EQ(w.y[9], 10.0f);
}

TEST(UdfReader, HeaderColumnsAndCountLines) {
    Diffraction_Pattern p = load(data_file("sample5.udf"), "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "SampleIdent,Sample5 ,/");
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.5406f);
    EXPECT_FLOAT_EQ(p.wavelengths[2], 0.5f);
    EXPECT_TRUE(p.constant_step);
    EXPECT_FLOAT_EQ(p.xmax, 10.72f);
    // 5 to 120 by 0.02: 5751 points, 718 full lines and one of 7
    std::string text = "t\nDataAngleRange,  5.0000,120.0000,/\nScanStepSize,  0.020,/\nLabdaAlpha1, 1.54,/\nRawScan\n";
    // Each count takes eight columns and one separator. A slash ends every eighth count and the
    // very last one. Values repeat after 999, so index 5750 holds 750.
    for (int i = 0; i < 5751; ++i) text += rt::format("(I8)", i % 1000) + (i % 8 == 7 || i == 5750 ? "/\n" : ",");
    write_file("long.udf", text);
    p = load("long.udf", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 5751);
    EXPECT_FLOAT_EQ(p.y[5750], 750.0f);
    EXPECT_FLOAT_EQ(p.wavelengths[0], 0.0f);  // a value starting before column 23 is not read
    // 5 to 6 by 0.02 asks for 51 points, and the data hold a single count.
    write_file("cut.udf", "t\nDataAngleRange,  5.0000,6.0000,/\nScanStepSize,  0.020,/\nRawScan\n     1,\n");
    load("cut.udf", "PANALYTICAL");
    EXPECT_EQ(Pattern_Error_Message, " Error reading a profile UDF-DATA file: end of file");
    // A file that ends in the full lines or before the last short one; the ninth column
    // after each line's last count is not read.
    const std::string head = "t\nDataAngleRange,  5.0000,5.2000,/\nScanStepSize,  0.020,/\nRawScan\n";
    std::string eight;
    for (int i = 1; i <= 8; ++i) eight += rt::format("(I8)", 100 * i) + (i == 8 ? "/\n" : ",");
    for (const std::string& data : {std::string(), eight}) {
        write_file("cut.udf", head + data);
        load("cut.udf", "PANALYTICAL");
        EXPECT_EQ(Pattern_Error_Message, " Error reading a profile UDF-DATA file: end of file");
    }
    std::string wide = eight;
    // Puts 999 behind the slash that closes the full line. Were it taken as a count, the last line
    // would shift by one and y[10] would no longer be 13.
    wide.insert(wide.size() - 1, "  999");
    write_file("wide.udf", head + wide + "      11,      12,      13/\n");
    p = load("wide.udf", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 11);
    EXPECT_FLOAT_EQ(p.y[7], 800.0f);
    EXPECT_FLOAT_EQ(p.y[10], 13.0f);
}

TEST(XrdmlReader, ScansAreSummed) {
    // A complete measurement header, with all four wavelength lines and an angle range of 10 to
    // 12. The cases below append to it or cut it to choose where reading stops.
    const std::string head =
        "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.55</kAlpha2>\n"
        "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
        "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n<endPosition>12</endPosition>\n"
        "</positions>\n";
    // The first scan has five values and the second six. The pattern keeps five points, and the
    // surplus 60 is not used.
    write_file("two.xrdml", head + "<intensities unit=\"counts\">1 2 3 4 5</intensities>\n"
                                   "<intensities unit=\"counts\">10 20 30 40 50 60</intensities>\n</xrdMeasurement>\n");
    Diffraction_Pattern p = load("two.xrdml", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p.npts, 5);
    EXPECT_FLOAT_EQ(p.y[4], 55.0f);
    // Variances add up along with the counts: 3 + 30 = 33.
    EXPECT_FLOAT_EQ(p.sigma[2], 33.0f);
    // XRDML gives only the two end angles, so the step follows from the number of points: (12 -
    // 10) / (5 - 1) = 0.5.
    EXPECT_FLOAT_EQ(p.step, 0.5f);
    EXPECT_FLOAT_EQ(p.x[4], 12.0f);
    EXPECT_FLOAT_EQ(p.kbeta_wavelength, 1.39f);
    EXPECT_FLOAT_EQ(p.wavelengths[2], 0.5f);

    p = load(data_file("silicon.xrdml"), "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.540598f);

    struct Case {
        std::string text;
        const char* message;
    };
    // The message names what the reader was looking for when the text ran out. The first text
    // lacks everything and the wavelengths are named, so they are sought first. The last one is
    // cut just before <positions, which leaves the wavelengths in place and the angle range
    // missing.
    const Case cases[] = {
        {"<xrdMeasurement>\n</xrdMeasurement>\n",
         " Error reading a profile XRDML-DATA file: end of file while trying to read Wavelength"},
        {head + "</xrdMeasurement>\n",
         " Error reading a profile XRDML-DATA file: end of file while trying to read <intensities unit=\"counts\">"},
        {head + "<intensities unit=\"counts\">1.5 2 3</intensities>\n",
         " Error reading a profile XRDML-DATA file: end of file while trying to read \"counts\""},
        {head.substr(0, head.find("<positions")),
         " Error reading a profile XRDML-DATA file: end of file while trying to read positions axis=\"2Theta\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("bad.xrdml", c.text);
        load("bad.xrdml", "PANALYTICAL");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
    }
}

TEST(XrdmlReader, OnlyTheScansOfTheFirstMeasurementAreSummed) {
    const std::string measurement =
        "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.55</kAlpha2>\n"
        "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
        "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n<endPosition>11</endPosition>\n"
        "</positions>\n";
    // This measurement comes second in the file. Its large values would show at once if they were
    // added: the first point would be 105 instead of 1 + 4 = 5.
    const std::string later = "<xrdMeasurement>\n<intensities unit=\"counts\">100 200 300</intensities>\n</xrdMeasurement>\n";
    write_file("two.xrdml", "<xrdMeasurements>\n" + measurement + "<intensities unit=\"counts\">1 2 3</intensities>\n" +
                                "<intensities unit=\"counts\">4 5 6</intensities>\n</xrdMeasurement>\n" + later +
                                "</xrdMeasurements>\n");
    const Diffraction_Pattern p = load("two.xrdml", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.y[0], 5.0f);
    EXPECT_FLOAT_EQ(p.y[2], 9.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 7.0f);
    // No scan before the first </xrdMeasurement>: a later one is not taken instead.
    write_file("none.xrdml", "<xrdMeasurements>\n" + measurement + "</xrdMeasurement>\n" + later + "</xrdMeasurements>\n");
    load("none.xrdml", "PANALYTICAL");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message,
              " Error reading a profile XRDML-DATA file: end of file while trying to read <intensities unit=\"counts\">");
}

TEST(XrdmlReader, IncompleteWavelengthGroupIsSkipped) {
    // The first kAlpha1 is followed by a comment instead of kAlpha2, so its group is broken and
    // the 1.0 must be given up, as must the stray 9.0 after it. A reader that took each element on
    // its own would pair these two; only the four consecutive lines that follow count as a group.
    const std::string text =
        "<xrdMeasurement>\n<kAlpha1 unit=\"Angstrom\">1.0</kAlpha1>\n<comment/>\n"
        "<kAlpha2 unit=\"Angstrom\">9.0</kAlpha2>\n"
        "<kAlpha1 unit=\"Angstrom\">1.78901</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.79290</kAlpha2>\n"
        "<kBeta unit=\"Angstrom\">1.62083</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
        "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n<endPosition>11</endPosition>\n"
        "</positions>\n<intensities unit=\"counts\">5 6 7</intensities>\n</xrdMeasurement>\n";
    write_file("group.xrdml", text);
    const Diffraction_Pattern p = load("group.xrdml", "PANALYTICAL");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.wavelengths[0], 1.78901f);
    EXPECT_FLOAT_EQ(p.wavelengths[1], 1.7929f);
    EXPECT_FLOAT_EQ(p.kbeta_wavelength, 1.62083f);
    EXPECT_EQ(p.npts, 3);
}
