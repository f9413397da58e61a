/*
 * Checks the XYSIGMA reader by writing a small text file, reading it back through a runtime unit
 * and comparing the resulting pattern. Both headed XYDATA files and free-format files are covered,
 * along with the pair distribution variant, resampling and refused input. Nearly all tests go
 * through read_xy, which returns the pattern by value, while success or failure is seen in the
 * global Pattern_Error_Flag and Pattern_Error_Message. The flag therefore has to be looked at
 * after the read and before the pattern's arrays are indexed. Expected values in sigma are
 * variances, not the deviations written in the files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pattern_test_support.h"
#include "patterns/pattern_readers.h"
#include "runtime/channels.h"

using namespace odx;
using pattern_test::write_file;

namespace {

// Reads a file with the XYSIGMA reader directly on a unit.
Diffraction_Pattern read_xy(const std::string& name, bool gr = false, std::string* header = nullptr) {
    Diffraction_Pattern p;
    // EXPECT is used because the fatal ASSERT macros need a function returning void. Unit 40 is
    // shared by all reads here, so it is closed again before the pattern is returned.
    EXPECT_TRUE(rt::open_read(40, name).ok());
    Read_XYSigma_Pattern(40, p, gr, header);
    rt::close(40);
    return p;
}

// The INTER line is passed in whole so that a test can vary the scale factor and the resampling
// while the rest of the header stays the same. Data lines are appended by the caller.
std::string xydata_header(const std::string& inter) {
    return "XYDATA\nTITLE  Garnet at room temperature\nCOND: neutrons\nFILE: x.dat\nTEMP 295.0\n" + inter + "\n" +
           "! MONITOR & N POINTS\n! comment\n";
}

}  // namespace

TEST(XYSigmaReader, XydataFileWithHeaderKeysAndThreeColumns) {
    write_file("a.xy", xydata_header("INTER 1.0 1.0 0 0.0") + "10.0 100 3\n10.1 200 4\n10.3 300 5\n");
    std::string header;
    const Diffraction_Pattern p = read_xy("a.xy", false, &header);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "Garnet at room temperature");
    EXPECT_FLOAT_EQ(p.sample_temperature, 295.0f);
    EXPECT_FLOAT_EQ(p.setting_temperature, 295.0f);
    EXPECT_FALSE(p.constant_step);
    ASSERT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.sigma[0], 9.0f);
    EXPECT_FLOAT_EQ(p.sigma[2], 25.0f);
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.xmax, 10.3f);
    // The points are unevenly spaced (0.1, then 0.2), so step is the mean over the range: (10.3 -
    // 10.0) / 2 = 0.15.
    EXPECT_NEAR(p.step, 0.15f, 1e-6f);
    EXPECT_FLOAT_EQ(p.ymin, 100.0f);
    EXPECT_FLOAT_EQ(p.ymax, 300.0f);
    using namespace std::string_literals;
    // Each header line kept ends in a NUL; the XYDATA line and the lines starting with "!" are
    // left out. The s suffix is needed because a plain literal would be cut at its first NUL.
    EXPECT_EQ(header, "TITLE  Garnet at room temperature\0COND: neutrons\0FILE: x.dat\0TEMP 295.0\0"
                      "INTER 1.0 1.0 0 0.0\0"s);
}

TEST(XYSigmaReader, MultipliersScaleIntensitiesAndDeviations) {
    struct Case {
        const char* inter;
        float y_factor;
    };
    // The second INTER number scales the intensities, and its square scales the variances: a
    // deviation of 0.5 with factor 1000 gives 0.25 * 1000 * 1000 = 250000. A negative factor such
    // as -2 counts as 1.
    for (const Case& c : {Case{"INTER 1.0 1000.0 0 0.0", 1000.0f}, Case{"INTER 1.0 -2.0 0 0.0", 1.0f}}) {
        write_file("m.xy", xydata_header(c.inter) + "10.0 2 0.5 1.5\n11.0 4 0.5 2.5\n");
        const Diffraction_Pattern p = read_xy("m.xy");
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_FLOAT_EQ(p.y[0], 2.0f * c.y_factor);
        EXPECT_FLOAT_EQ(p.ycalc[1], 2.5f * c.y_factor);
        EXPECT_FLOAT_EQ(p.sigma[0], 0.25f * c.y_factor * c.y_factor);
    }
}

TEST(XYSigmaReader, FreeFormatFirstLineIsTheTitleAndTwoColumnsGiveCountingVariances) {
    write_file("f.xy", "5 50\n# comment\n6 -60\n7 70\n");
    std::string header;
    const Diffraction_Pattern p = read_xy("f.xy", false, &header);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "5 50");  // the first data line is lost to the title
    ASSERT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.x[0], 6.0f);
    EXPECT_FLOAT_EQ(p.sigma[0], 60.0f);  // |y| when no sigma column
    EXPECT_FLOAT_EQ(p.sigma[1], 70.0f);
    EXPECT_FLOAT_EQ(p.ycalc[1], 0.0f);
    // The length 10 is nine characters and the closing NUL; without it the string would stop
    // before the NUL.
    EXPECT_EQ(header, std::string("# comment\0", 10));  // the first data line is cut away again
    EXPECT_FALSE(p.constant_step);
}

TEST(XYSigmaReader, FreeFormatKeysAndLegendSeparators) {
    write_file("k.xy", "first\nLegend_X=Q (1/A)\nLegend_Y::counts\nScattering variable: Q\n1 2 1\n2 3 1\n");
    const Diffraction_Pattern p = read_xy("k.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.x_legend, "Q (1/A)");
    // Just one separator character is dropped after the key, so the second colon stays in the
    // legend.
    EXPECT_EQ(p.y_legend, ":counts");
    EXPECT_EQ(p.scattering_variable, "Q");
    EXPECT_EQ(p.npts, 2);
}

TEST(XYSigmaReader, ZeroLineEndsTheDataOnlyAfterTenPoints) {
    std::ostringstream s;
    s << "title\n1 1 1\n0 0 0\n";
    // Eight lines, which with the point at 1 and the early zero line make ten points before the
    // second zero line. The point at 99 would raise xmax if reading went on.
    for (int i = 3; i <= 10; ++i) s << i << " 5 1\n";
    s << "0 0 0\n99 9 9\n";
    write_file("z.xy", s.str());
    const Diffraction_Pattern p = read_xy("z.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 10);  // the early zero line is a point, the late one ends the data
    EXPECT_FLOAT_EQ(p.xmax, 10.0f);
}

TEST(XYSigmaReader, InterpolationResamplesOntoTheRequestedStep) {
    // 300 irregular points from 10 to 20 with a smooth curve, 310 lines in all.
    auto file = [](const char* step) {
        std::ostringstream s;
        s << "XYDATA\nTITLE t\nCOND: c\nFILE: f\nTEMP 0\nINTER 1.0 1.0 1 " << step << "\n";
        for (int i = 0; i < 4; ++i) s << "! c\n";
        for (int i = 0; i < 300; ++i) {
            const double t = i / 299.0;
            // The shift is at most 0.3 of the mean spacing, so neighbours stay at least 0.4 of it
            // apart and x keeps rising. The first and last points are not shifted, which keeps the
            // range at exactly 10 to 20.
            const double x = 10.0 + 10.0 * (t + (i > 0 && i < 299 ? 0.3 * std::sin(7.0 * i) / 299.0 : 0.0));
            s << x << " " << 100.0 + 5.0 * x << " 2\n";
        }
        return s.str();
    };
    write_file("i1.xy", file("0.05"));
    Diffraction_Pattern p = read_xy("i1.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 201);
    EXPECT_TRUE(p.constant_step);
    EXPECT_FLOAT_EQ(p.step, 0.05f);
    EXPECT_NEAR(p.x[200], 20.0f, 1e-4f);
    EXPECT_NEAR(p.y[100], 100.0f + 5.0f * 15.0f, 0.01f);  // a straight line survives the spline
    EXPECT_NEAR(p.sigma[100], 4.0f, 1e-3f);
    write_file("i2.xy", file("0.02"));
    p = read_xy("i2.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // A step of 0.02 would need 501 points, more than the 300 measured. The expected result keeps
    // 300 points and spreads them evenly, with 299 intervals over the range of 10.
    EXPECT_EQ(p.npts, 300);
    EXPECT_NEAR(p.step, 10.0f / 299.0f, 1e-5f);
    EXPECT_NEAR(p.x[299] - p.x[298], 10.0f / 299.0f, 1e-4f);
}

TEST(XYSigmaReader, PairDistributionFile) {
    write_file("g.gr", "# header\n#title= Nickel G(r)\n#L r(A) G(r) dr dG\n1.0 -0.5 0.01 0.2\n1.1 0.7 0.01 0.3\n");
    std::string header;
    const Diffraction_Pattern p = read_xy("g.gr", true, &header);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "Nickel G(r)");
    EXPECT_EQ(p.x_legend, "Distance R(Angstroms)");
    EXPECT_EQ(p.y_legend, "G(R)x1000");
    ASSERT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.y[0], -0.5f);
    // The deviation 0.3 is squared to 0.09; the third column, 0.01, would have given 0.0001.
    EXPECT_NEAR(p.sigma[1], 0.09f, 1e-7f);  // the fourth column
    // The three extra characters are the NULs that end the three header lines.
    EXPECT_EQ(header.size(), std::string("# header#title= Nickel G(r)#L r(A) G(r) dr dG").size() + 3);
}

TEST(XYSigmaReader, ErrorsReportTheirMessages) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Message texts are compared in full, leading blank included. The fifth case asks for
    // resampling with a step of zero, which gives no grid. The last two differ in size: 1e40 is
    // itself beyond a float, while 1e30 fits but its square, 1e60, does not, and each has its own
    // message.
    const Case cases[] = {
        {"", " Error in Intensity/Profile file, Number of points negative or zero!"},
        {"XYDATA\nTITLE t\n", " Error reading a profile DATA file of XYSigma format"},
        {"title\n! only comments\n", " Error reading a profile DATA file of XYSigma format"},
        {"XYDATA\nTITLE t\nCOND:\nFILE:\nINTER one two\n", " Error reading"},
        {"XYDATA\nTITLE t\nCOND:\nFILE:\nTEMP\nINTER 1.0 1.0 1 0.0\n1 2 3\n2 3 4\n", " Error reading"},
        {"title\n1 2 3\n2 x 4\n", " Error reading X,Y, Sigma Ycalc in profile DATA file"},
        {"title\n1 2 3\n2 3 1e40\n", " Error in Intensity file, check your instr parameter!"},
        // Taken wrongly without a word otherwise: a value that is no number.
        {"title\n1 2 3\n2 3 1e30\n", " Error reading X,Y, Sigma Ycalc in profile DATA file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("e.xy", c.text);
        // The returned pattern is dropped, as only the error state matters. Nothing here clears
        // the flag between cases, so the message has to be compared in full to tell one case from
        // another.
        read_xy("e.xy");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
    }
}

TEST(XYSigmaReader, PlainAndSeparatedDataLinesReadAlike) {
    // The same points with blanks only, and with tabs.
    const std::string plain = "t\n10.0 1.5e3 2 7\n10.25 -0.5 0.125\n+11 3\n1.0E+01 2.5E-3 1 1\n";
    const std::string mixed = "t\n10.0\t1.5e3 2 7\n10.25\t-0.5  0.125\n+11\t3\n1.0E+01\t2.5E-3\t1 1\n";
    write_file("plain.xy", plain);
    write_file("mixed.xy", mixed);
    const Diffraction_Pattern a = read_xy("plain.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    const Diffraction_Pattern b = read_xy("mixed.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(a.npts, 4);
    ASSERT_EQ(b.npts, 4);
    // Compared exactly, not within a tolerance: the same digits must give the same floats
    // whichever blank stands between them.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.x[i], b.x[i]) << i;
        EXPECT_EQ(a.y[i], b.y[i]) << i;
        EXPECT_EQ(a.sigma[i], b.sigma[i]) << i;
        EXPECT_EQ(a.ycalc[i], b.ycalc[i]) << i;
    }
    EXPECT_FLOAT_EQ(a.y[0], 1500.0f);
    EXPECT_FLOAT_EQ(a.sigma[0], 4.0f);
    EXPECT_FLOAT_EQ(a.ycalc[0], 7.0f);
    EXPECT_FLOAT_EQ(a.x[2], 11.0f);
    EXPECT_FLOAT_EQ(a.sigma[2], 1.0f);  // no sigma column on this line: variance 1
    EXPECT_FLOAT_EQ(a.y[3], 0.0025f);
}

// Lines are read in 180 columns: a number that runs across the last one is refused at its
// line, a text beyond it is not looked at.
TEST(XYSigmaReader, NumberAcrossTheLastColumnReadIsAnError) {
    // The first 180 columns hold "14.250", which is still a valid number. A reader that just cut
    // the line would accept it unnoticed, so the test demands an error.
    const std::string wide = std::string(170, ' ') + "2 3 14.2500";  // 14.2500 over columns 175 to 181
    write_file("wide.xy", "t\n1 2 1\n" + wide + "\n3 4 1\n");
    read_xy("wide.xy");
    EXPECT_EQ(Pattern_Error_Message, " Error reading X,Y, Sigma Ycalc in profile DATA file");
    // The label starts at column 186, wholly outside the columns read, so the line still gives its
    // three numbers.
    write_file("label.xy", "t\n1 2 1\n2 3 1" + std::string(180, ' ') + "label\n3 4 1\n");
    const Diffraction_Pattern p = read_xy("label.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3);
}

TEST(XYSigmaReader, CommaSeparatedDataLineIsAnError) {
    // The line before is valid, so this also shows that one bad line fails the whole read instead
    // of ending the data there.
    write_file("comma.xy", "t\n1 2 1\n2, 3, 1\n");
    read_xy("comma.xy");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error reading X,Y, Sigma Ycalc in profile DATA file");
}

// A last line with fewer columns than those before is a point like any other: its missing
// columns are zero, its variance 1.
TEST(XYSigmaReader, ShorterLastLineIsAPoint) {
    write_file("short.xy", "title\n1 2 3\n2 3 4\n3 4\n");
    const Diffraction_Pattern p = read_xy("short.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.xmax, 3.0f);
    EXPECT_FLOAT_EQ(p.y[2], 4.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 16.0f);
    // The count on this line is 4, so a variance of 1 shows that the |y| rule of two-column files
    // is not applied to a single short line.
    EXPECT_FLOAT_EQ(p.sigma[2], 1.0f);
    EXPECT_FLOAT_EQ(p.ycalc[2], 0.0f);
}

// A line of one number is a point whose missing columns are zero.
TEST(XYSigmaReader, LineOfOneNumberHasZeroCounts) {
    write_file("one.xy", "t\n1 2 3\n2\n3 4 1\n");
    const Diffraction_Pattern p = read_xy("one.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.x[1], 2.0f);
    EXPECT_FLOAT_EQ(p.y[1], 0.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 1.0f);
    EXPECT_FLOAT_EQ(p.ycalc[1], 0.0f);
    // The zero put in for the missing count takes part in the range; the written counts alone
    // would give a minimum of 2.
    EXPECT_FLOAT_EQ(p.ymin, 0.0f);
}

// Comments and a blank line after the last point add no points and raise no error, unlike a file
// that has comments but no data at all.
TEST(XYSigmaReader, CommentLinesAfterTheDataEndCleanly) {
    write_file("tail.xy", "t\n1 2 1\n2 3 1\n! end\n\n# more\n");
    const Diffraction_Pattern p = read_xy("tail.xy");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.xmax, 2.0f);
}
