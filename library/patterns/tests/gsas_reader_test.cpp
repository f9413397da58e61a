/*
 * Reads GSAS-format diffraction files, some from stored data and some written on the spot, and
 * compares points, variances, ranges and error messages with known values. load returns the
 * pattern, while success or failure is left in the shared Pattern_Error_Flag and
 * Pattern_Error_Message, which have to be examined before another load replaces them. Coefficients
 * of a BANK line also outlive a load, so the order of the loads matters in
 * ShortDataBlockAndKeptCoefficients. The sigma array holds variances, not deviations.
 */
#include <gtest/gtest.h>

#include <string>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "patterns/pattern_readers.h"

using namespace odx;
using pattern_test::data_file;
using pattern_test::load;
using pattern_test::write_file;

TEST(GsasReader, ConstantWavelengthCounterPairsOfTheGarnetData) {
    const Diffraction_Pattern p = load(data_file("garnet.raw"), "GSAS");
    // ASSERT ends the test on a failed load, before the lines below index the arrays at up to
    // point 2678, which a pattern without data may not hold.
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 2679);
    EXPECT_FLOAT_EQ(p.xmin, 24.0f);
    EXPECT_FLOAT_EQ(p.step, 0.05f);
    // The end of the range follows from start, step and count: 24 + 2678 x 0.05 = 157.9.
    EXPECT_NEAR(p.xmax, 157.9f, 1e-4f);
    EXPECT_NEAR(p.x[2678], 157.9f, 1e-4f);
    EXPECT_FLOAT_EQ(p.y[0], 162.0f);
    EXPECT_FLOAT_EQ(p.y[120], 165.0f);
    EXPECT_FLOAT_EQ(p.sigma[120], 82.5f);  // two counters
    EXPECT_FLOAT_EQ(p.y[2678], 135.0f);
    EXPECT_TRUE(p.constant_step);
    EXPECT_EQ(p.title.substr(0, 21), "Y3FE2(ALO4)3 RT 1.909");
    EXPECT_EQ(p.kind, "constant_wavelength");
    EXPECT_EQ(p.instrument_text, " 12  - GSAS");
}

// A blank counter field counts as one counter, so the variance equals the intensity: 609 / 1 =
// 609.
TEST(GsasReader, TenValuesARecordWithBlankCounterFields) {
    const Diffraction_Pattern p = load(data_file("FAP.XRA"), "gsas");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 5753);
    EXPECT_FLOAT_EQ(p.xmin, 15.0f);
    EXPECT_FLOAT_EQ(p.step, 0.02f);
    EXPECT_FLOAT_EQ(p.y[0], 609.0f);
    EXPECT_FLOAT_EQ(p.sigma[0], 609.0f);
    EXPECT_FLOAT_EQ(p.y[5750], 84.0f);
    EXPECT_FLOAT_EQ(p.y[5752], 0.0f);
    // The zero at the last point, 5752, is data like the rest, hence a minimum of 0.
    EXPECT_FLOAT_EQ(p.ymin, 0.0f);
}

TEST(GsasReader, EsdDataGiveSquaredDeviations) {
    const Diffraction_Pattern p = load(data_file("LaMnO3_50k.gsas"), "GSAS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3296);
    EXPECT_FLOAT_EQ(p.xmin, 3.0f);
    EXPECT_FLOAT_EQ(p.step, 0.05f);
    EXPECT_FLOAT_EQ(p.y[0], 523.0f);
    // ESD data carry a deviation beside each intensity and the pattern stores its square: 48
    // becomes 2304.
    EXPECT_FLOAT_EQ(p.sigma[0], 48.0f * 48.0f);
    EXPECT_FLOAT_EQ(p.y[3295], 681.0f);
    EXPECT_FLOAT_EQ(p.sigma[3295], 34.0f * 34.0f);
}

namespace {

// On each BANK line come the bank number, the number of points, the number of records, the bin
// type, then the start and step. The three banks differ in length, start or data type, so that a
// test can tell which one was read.
std::string tof_file() {
    std::string s = "three banks\nBANK 1 3 1 CONST 500 2 0 0 STD\n     10.     20.     30.\n";
    s += "BANK 2 2 1 CONST 100 4 0 0 STD\n     50.     60.\n";
    s += "BANK 3 2 1 CONST 100 4 0 0 ESD\n     50.      5.     60.      6.\n";
    return s;
}

}  // namespace

TEST(GsasReader, TimeOfFlightBanksBySuffix) {
    write_file("tof.gsa", tof_file());
    // Without a suffix the first bank is read. Its counter columns are blank, so the variance of
    // the third point is its intensity, 30.
    Diffraction_Pattern p = load("tof.gsa", "GSASTOF");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.xmin, 500.0f);  // no division by 100 for time of flight
    EXPECT_FLOAT_EQ(p.step, 2.0f);
    EXPECT_FLOAT_EQ(p.sigma[2], 30.0f);
    EXPECT_EQ(p.kind, "neutrons_tof");
    EXPECT_EQ(p.x_legend, "TOF(micro-seconds)");
    p = load("tof.gsa", "gsastof2");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 2);
    EXPECT_FLOAT_EQ(p.y[1], 60.0f);
    EXPECT_FLOAT_EQ(p.xmin, 100.0f);
    // Bank 3 is ESD: its four numbers are two points with deviations, so the second is 60 with 6
    // and the variance 36.
    p = load("tof.gsa", "GSASTOF3");
    EXPECT_FLOAT_EQ(p.sigma[1], 36.0f);
    // Only the character after "GSASTOF" names the bank: GSASTOF12 reads bank 1.
    p = load("tof.gsa", "GSASTOF12");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3);
    EXPECT_FLOAT_EQ(p.xmin, 500.0f);
    p = load("tof.gsa", "GSASTOF7");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error in Intensity file, BANK number:  7 not found!");
    p = load("tof.gsa", "GSAS");  // constant wavelength: coefficients in centidegrees
    EXPECT_FLOAT_EQ(p.xmin, 5.0f);
    EXPECT_FLOAT_EQ(p.step, 0.02f);
}

// A pair is a two-column counter and a six-column intensity. Counter 0 divides by one as a blank
// does, and counter 2 turns 100 into 50.
TEST(GsasReader, MultiplicitiesDivideTheVariance) {
    write_file("m.gsa", "t\nBANK 1 3 1 CONST 1000 5 0 0\n 0   100 1   100 2   100\n");
    const Diffraction_Pattern p = load("m.gsa", "GSAS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.sigma[0], 100.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 100.0f);
    EXPECT_FLOAT_EQ(p.sigma[2], 50.0f);
}

TEST(GsasReader, AltDataWithRalfBins) {
    // positions in 1/32 microseconds; bin widths 1, 2, 4 microseconds
    write_file("alt.gsa",
               "t\nBANK 1 4 1 RALF 320 32 0 0 ALT\n     320    100   10     352    200   20     416    400   40"
               "     544    800   80\n");
    // 320, 352, 416 and 544 over 32 give 10, 11, 13 and 17 microseconds. A bin needs the next
    // position for its width, so four entries make three points and xmax is 13. Intensities become
    // 1000 x value / width, and deviations are scaled alike before squaring: (1000 x 20 / 2)^2 for
    // the second bin.
    const Diffraction_Pattern p = load("alt.gsa", "GSASTOF");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_EQ(p.npts, 3);
    EXPECT_FALSE(p.constant_step);
    EXPECT_FLOAT_EQ(p.x[1], 11.0f);
    EXPECT_FLOAT_EQ(p.y[0], 1000.0f * 100.0f / 1.0f);
    EXPECT_FLOAT_EQ(p.y[2], 1000.0f * 400.0f / 4.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], (1000.0f * 20.0f / 2.0f) * (1000.0f * 20.0f / 2.0f));
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.xmax, 13.0f);
}

TEST(GsasReader, ShortDataBlockAndKeptCoefficients) {
    write_file("short.gsa", "t\nBANK 1 5 1 CONST 1000 10 0 0 STD\n 1   100 1   200\n");
    Diffraction_Pattern p = load("short.gsa", "GSAS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    // npts stays at the 5 announced although the data hold two values. The others are zero on the
    // regular grid: x[4] = 10 + 4 x 0.1 = 10.4.
    EXPECT_EQ(p.npts, 5);
    EXPECT_FLOAT_EQ(p.y[1], 200.0f);
    EXPECT_FLOAT_EQ(p.y[4], 0.0f);
    EXPECT_FLOAT_EQ(p.x[4], 10.4f);
    // A BANK line that ends after its bin type keeps the coefficients read before.
    write_file("kept.gsa", "t\nBANK 1 2 1 CONST\n 1   100 1   200\n");
    // Relies on the load of short.gsa above, whose 1000 and 10 centidegrees come back here as 10
    // and 0.1. Moving or removing that load changes the result.
    p = load("kept.gsa", "GSAS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.step, 0.1f);
}

TEST(GsasReader, ErrorsOfTheHeaderAndBankLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    // With seven lines before it, BANK comes too late and is reported as not found, while a file
    // that ends sooner gives the general message. A bank of 0 points, missing fields and words in
    // place of numbers share that general message. The bin type is checked against the data type:
    // LOG6 fails with ESD and with ALT, each with its own text.
    const Case cases[] = {
        {"1\n2\n3\n4\n5\n6\n7\nBANK 1 2 1 CONST 1 1 0 0\n", " => Error in the input GSAS-file: BANK not found!"},
        {"t\n", " Error in Intensity file, check your instr parameter!"},
        {"t\nBANK 1 0 1 CONST 1 1 0 0\n", " Error in Intensity file, check your instr parameter!"},
        {"t\nBANK 1\n", " Error in Intensity file, check your instr parameter!"},
        {"t\nBANK x 2\n", " Error in Intensity file, check your instr parameter!"},
        {"t\nBANK 1 two 1 CONST 1 1 0 0\n", " Error in Intensity file, check your instr parameter!"},
        {"t\nBANK 1 2 1 LOG6 1 1 0 0 ESD\n", " => Only BINTYP=CONST is allowed for ESD data"},
        {"t\nBANK 1 2 1 LOG6 1 1 0 0 ALT\n", " =>  Only BINTYP=RALF or CONST is allowed for ALT data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_file("bad.gsa", c.text);
        load("bad.gsa", "GSAS");
        EXPECT_TRUE(Pattern_Error_Flag);
        EXPECT_EQ(Pattern_Error_Message, c.message);
    }
}

// The ISIS mode accepts this same file in multi_bank_test.cpp, so the refusal belongs to the GSAS
// header rule and not to the data.
TEST(GsasReader, LongHeaderOfAMultiColumnFileIsNotGsas) {
    // Thirteen header lines before its BANK line: beyond the seven a GSAS header may hold.
    load(data_file("PG3_22048.gsa"), "GSASTOF2");
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " => Error in the input GSAS-file: BANK not found!");
}
