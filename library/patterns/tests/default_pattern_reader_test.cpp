/*
 * Feeds small made-up text files to the loader, under the DEFAULT mode or an empty one, and checks
 * the pattern that comes back together with the global error flag and message. The flag is looked
 * at before the fields, since a refused file can leave a pattern only partly filled. The number of
 * points follows from the header line as (end - start) / step + 1, or is given on a BANK line, and
 * the intensities come after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "patterns/pattern_readers.h"

using namespace odx;
using pattern_test::load;
using pattern_test::write_file;

namespace {

// Writes start, start + 1 and so on, ten to a line, so the value at index i is start + i and shows
// where it was read.
std::string counts(int n, int start = 100) {
    std::ostringstream s;
    for (int i = 0; i < n; ++i) s << (start + i) << ((i % 10 == 9) ? "\n" : " ");
    s << "\n";
    return s.str();
}

}  // namespace

// (100 - 10) / 0.05 + 1 gives 1801 points, and the last intensity is 100 + 1800 = 1900. The title
// is the rest of the header line after the third number, with its leading blank.
TEST(DefaultPatternReader, HeaderValuesLineWithTitleAndIntensities) {
    write_file("a.dat", "10.0 0.05 100.0 my sample\n" + counts(1801));
    const Diffraction_Pattern p = load("a.dat", "DEFAULT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 1801);
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.step, 0.05f);
    EXPECT_FLOAT_EQ(p.xmax, 100.0f);
    EXPECT_EQ(p.title, " my sample");
    EXPECT_FLOAT_EQ(p.y[0], 100.0f);
    EXPECT_FLOAT_EQ(p.y[1800], 1900.0f);
    EXPECT_FLOAT_EQ(p.sigma[1800], 1900.0f);  // variance = counts
    EXPECT_FLOAT_EQ(p.x[1], 10.05f);
    EXPECT_FLOAT_EQ(p.ymin, 100.0f);
    EXPECT_FLOAT_EQ(p.ymax, 1900.0f);
    EXPECT_EQ(p.instrument_text, "  0  - Free format");
    EXPECT_EQ(p.kind, "unknown");
    EXPECT_EQ(p.x_legend, "2theta(degrees)");
    EXPECT_EQ(p.y_legend, "Intensity (arb. units)");
    EXPECT_TRUE(p.constant_step);
    EXPECT_EQ(p.file_name, "a.dat");
}

// The third word, 5, is searched for as text from the start of the line and is met first inside
// 0.5. The title therefore begins right after that 5, while the numbers are still read as three
// words: (5 - 0.5) / 0.05 + 1 = 91 points.
TEST(DefaultPatternReader, ThirdWordIsFoundFromTheStartOfTheLine) {
    write_file("b.dat", "0.5 0.05 5 x\n" + counts(91));
    const Diffraction_Pattern p = load("b.dat", "DEFAULT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 91);
    EXPECT_EQ(p.title, " 0.05 5 x");
}

TEST(DefaultPatternReader, CommentKeysSetTitleLegendsAndTemperature) {
    write_file("c.dat",
               "! Title: Sample A\n# Legend_X=2theta (deg)\n! TSAMP 295.5\n! Scattering variable: Q\nfree text\n"
               "1 1 20\n" +
                   counts(20));
    const Diffraction_Pattern p = load("c.dat", "DEFAULT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.title, "Sample A");  // a free line does not replace a found title
    EXPECT_EQ(p.x_legend, "2theta (deg)");
    EXPECT_EQ(p.scattering_variable, "Q");
    EXPECT_FLOAT_EQ(p.sample_temperature, 295.5f);
}

TEST(DefaultPatternReader, LargeAbscissaMeansTimeOfFlight) {
    struct Case {
        const char* header;
        const char* legend;
        const char* variable;
    };
    // Both ranges give 80 / 5 + 1 = 17 points; only the shift of 0.5 moves the pattern from 2theta
    // to time of flight.
    for (const Case& c : {Case{"100 5 180\n", "2theta(degrees)", "2theta"},
                          Case{"100.5 5 180.5\n", "TOF(micro-seconds)", "TOF"}}) {
        write_file("t.dat", std::string(c.header) + counts(17));
        const Diffraction_Pattern p = load("t.dat", "");
        ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
        EXPECT_EQ(p.x_legend, c.legend);
        EXPECT_EQ(p.scattering_variable, c.variable);
    }
}

TEST(DefaultPatternReader, BankLineTakesFixedColumns) {
    // bank and npts in columns 5-41, start and step in 47-90
    std::string bank = "BANK 1 20";
    // Pads to 46 characters so that the start lands in column 47, where its field begins.
    bank.resize(46, ' ');
    bank += "1000.0 10.0";
    write_file("bank.dat", bank + "\n" + counts(20));
    const Diffraction_Pattern p = load("bank.dat", "DEFAULT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 20);
    EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
    // The line gives no end; it follows as 1000 + 19 * 10 = 1190.
    EXPECT_FLOAT_EQ(p.xmax, 1190.0f);
    EXPECT_EQ(p.scattering_variable, "TOF");
}

TEST(DefaultPatternReader, ErrorsOfTheHeaderAndTheData) {
    struct Case {
        std::string text;
        const char* message;
    };
    // The range 10 to 30 with step 1 announces 21 points, so counts(20) is one short. The range 10
    // to 19 announces 10 and has them all, yet is refused, whereas 11 points load in the test of
    // comment lines. Of the eight lines with a single number, the last is one more than the seven
    // allowed before the header. A negative step gets the same message as a zero one.
    const Case cases[] = {
        {"", " End of file *.dat"},
        {"1\n2\n3\n4\n5\n6\n7\n8\n", " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
        {"10 0 100\n", " Error in Intensity file, Step value was zero!"},
        {"10 -0.1 100\n", " Error in Intensity file, Step value was zero!"},
        {"10 1 19\n" + counts(10), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        // Too few intensities, or a word that is no number among them.
        {"10 1 30\n" + counts(20), " Error in Intensity file, Number of intensities values is wrong!!"},
        {"10 1 30\n1 2 3 x " + counts(17), " Error in Intensity file, Number of intensities values is wrong!!"},
        // A header value or an intensity that is not a finite number.
        {"t\n-1E20 1 30\n" + counts(21), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"-1e39 1 30\n" + counts(21), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"10 1 Inf\n" + counts(21), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"10 1e39 30\n" + counts(21), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"BANK 1 30                                    NaN 0.05\n" + counts(30),
         " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"10 1 30\n1 2\n3 4 Inf 5\n" + counts(17), " Error in Intensity file, Number of intensities values is wrong!!"},
        {"10 1 30\n1 2\n3 4 3*2 1e39\n" + counts(15), " Error in Intensity file, Number of intensities values is wrong!!"},
        {"10 1 30\n1 2\n3 4 NaN\n" + counts(17), " Error in Intensity file, Number of intensities values is wrong!!"},
        // A short intensity block, the same whether the file could hold the count or not.
        {"10 1 30\n1 2 3 4 5\n", " Error in Intensity file, Number of intensities values is wrong!!"},
        {"0 0.0001 10\n" + counts(100), " Error in Intensity file, Number of intensities values is wrong!!"},
        {"BANK x", " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        write_file("bad.dat", c.text);
        const Diffraction_Pattern p = load("bad.dat", "DEFAULT");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
        EXPECT_TRUE(p.instrument_text.empty());  // the default row's settings are not made
    }
}

// Twelve comment lines exceed the limit of seven for free lines, so the file loads only if lines
// that begin with ! are left out of that count.
TEST(DefaultPatternReader, CommentLinesAreNotCountedAndExtraValuesAreIgnored) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "! comment\n";
    text += "0 1 10\n" + counts(11) + " 5 6 7\n";
    write_file("d.dat", text);
    const Diffraction_Pattern p = load("d.dat", "DEFAULT");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 11);
}

// npts keeps the 1801 points announced although 100 were read, and y is at least that long; after
// this error npts does not tell how many intensities came from the file.
TEST(DefaultPatternReader, ShortIntensityBlockKeepsTheValuesRead) {
    write_file("short.dat", "10.0 0.05 100.0 my sample\n" + counts(100));
    const Diffraction_Pattern p = load("short.dat", "DEFAULT");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, Number of intensities values is wrong!!");
    ASSERT_EQ(p.npts, 1801);
    ASSERT_GE(p.y.size(), 1801u);
    EXPECT_EQ(p.y[0], 100.0f);
    EXPECT_EQ(p.y[99], 199.0f);
    EXPECT_EQ(p.title, " my sample");
}

TEST(DefaultPatternReader, ClaimOfTenMillionPointsWithFewValuesFailsCleanly) {
    write_file("huge.dat", "0 0.00001 100\n" + counts(100));
    const Diffraction_Pattern p = load("huge.dat", "DEFAULT");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, Number of intensities values is wrong!!");
    // The header claims 100 / 0.00001 + 1 = 10,000,001 points. The bound shows that storage does
    // not follow the claim, so y is far shorter than npts here and must not be indexed up to it.
    EXPECT_LT(p.y.capacity(), 1000u);
    EXPECT_EQ(p.npts, 10000001);
}
