/*
 * Writes a small known pattern in the free, XYSigma and instrument formats and compares the text
 * line by line, then loads such files back and compares the values. The expected lines fix column
 * widths, rounding and line counts, since the readers depend on that layout. In memory sigma holds
 * variances, whereas the files hold deviations, so a round trip takes a root on writing and
 * squares on reading. Optional arguments give a mask of excluded points and the lower and upper x
 * limits; a writer may change the pattern it is given when a mask is used.
 */
#include "patterns/pattern_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pattern_test_support.h"
#include "patterns/pattern_loading.h"
#include "test_support/text_files.h"

using namespace odx;
using odx_test::file_lines;
using pattern_test::data_file;

namespace {

// Index i holds x = 10 + 0.1 i and y = 100 (i + 1) + 0.5, so a value in an output line tells which
// point it came from. The halves expose the rounding of formats that write whole counts, and the
// variance of 9 appears as 3 in files that carry deviations.
Diffraction_Pattern ten_points() {
    Diffraction_Pattern p;
    Allocate_Diffraction_Pattern(p, 10);
    p.title = "Test pattern";
    p.kind = "neutrons_cw";
    p.scattering_variable = "2theta";
    p.instrument_text = "  6  - PWA";
    p.wavelengths = {1.5406f, 1.5444f, 0.5f};
    p.step = 0.1f;
    p.xmin = 10.0f;
    p.monitor = 12345.5f;
    p.sample_temperature = 295.0f;
    p.setting_temperature = 300.0f;
    p.constant_step = true;
    for (int i = 0; i < 10; ++i) {
        p.x[i] = 10.0f + 0.1f * i;
        p.y[i] = 100.0f * (i + 1) + 0.5f;
        p.sigma[i] = 9.0f;
    }
    p.xmax = p.x[9];
    p.ymax = p.y[9];
    return p;
}

}  // namespace

TEST(PatternWriters, FreeFormatLines) {
    Diffraction_Pattern p = ten_points();
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. Rounding to the nearest even
    // number would give 2 and -2, and 300 instead of 301 for the third point.
    p.y[0] = 2.5f;
    p.y[1] = -2.5f;
    Write_Pattern_Free_Format("free.dat", p);
    ASSERT_FALSE(Pattern_Error_Flag);
    const std::vector<std::string> lines = file_lines("free.dat");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "      10.000000       0.100000      10.900000  Test pattern");
    EXPECT_EQ(lines[1], "       3      -3     301     401     501     601     701     801     901    1001");
}

TEST(PatternWriters, MaskReplacesExcludedPointsByTheirNeighbours) {
    Diffraction_Pattern p = ten_points();
    std::array<bool, 10> mask{};
    mask[4] = mask[5] = true;  // points 5 and 6
    mask[0] = true;            // the range end keeps its value
    // Both masked points lie in one gap, so each gets the mean of the nearest kept points on
    // either side, (400.5 + 700.5) / 2 = 550.5. The result is stored in p as well as written, so
    // the caller's intensities change.
    Write_Pattern_Free_Format("masked.dat", p, std::span<const bool>(mask));
    EXPECT_FLOAT_EQ(p.y[4], (400.5f + 700.5f) * 0.5f);
    EXPECT_FLOAT_EQ(p.y[5], (400.5f + 700.5f) * 0.5f);
    EXPECT_FLOAT_EQ(p.y[0], 100.5f);
    const std::vector<std::string> lines = file_lines("masked.dat");
    // Counts are 8 characters wide, so offset 32 is where the fifth starts; 550.5 is written as
    // 551.
    EXPECT_EQ(lines[1].substr(32, 16), "     551     551");
}

TEST(PatternWriters, XYSigmaLinesAndExcludedList) {
    const Diffraction_Pattern p = ten_points();
    std::array<bool, 10> mask{};
    mask[4] = true;
    // The limits keep x = 10.1 to 10.7, seven points, and the mask drops one, which leaves the 6
    // in the monitor line. Ten heading lines and six data lines make 16. Here an excluded point is
    // left out rather than averaged, and it is listed by its number in the whole pattern, counted
    // from 1, not within the limits.
    Write_Pattern_XYSigma("out.xys", p, std::span<const bool>(mask), 10.05f, 10.75f);
    const std::vector<std::string> lines = file_lines("out.xys");
    ASSERT_EQ(lines.size(), 16u);
    const std::vector<std::string> head = {
        "XYDATA",
        "TITLE Test pattern",
        "COND: neutrons_cw-2theta-  6  - PWA",
        "FILE: out.xys   Wavelengths:   1.54060  1.54440  0.50000",
        "TEMP   295.000   300.000",
        "INTER   1.0000  1.0000  2 0.10000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
        "! MONITOR & N POINTS     12345.50       6",
        "! Scatt. Var., Profile Intensity, Standard Deviation ",
        "! Excluded points (absent in the file):     5",
        "!     2theta            Y          Sigma ",
    };
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    EXPECT_EQ(lines[10], "      10.10000     200.50000       3.00000");
    EXPECT_EQ(lines[13], "      10.50000     600.50000       3.00000");  // point 5 is absent
    EXPECT_EQ(lines[15], "      10.70000     800.50000       3.00000");
}

TEST(PatternWriters, XYSigmaReadsBackToTheSameValues) {
    Diffraction_Pattern p = ten_points();
    // Without a constant step the INTER line carries 0 and a zero step instead of 2 and the step,
    // so the x values must come from the data lines.
    p.constant_step = false;
    p.scattering_variable = "TOF";
    p.wavelengths = {6000.5f, -1.25f, 0.0f};
    Write_Pattern_XYSigma("round.xys", p);
    const std::vector<std::string> lines = file_lines("round.xys");
    // For TOF the first two wavelengths are written as Dtt1 and Dtt2 in fields of 9 characters
    // with 5 decimals. 6000.50000 needs 10, so the field is filled with asterisks; the points
    // still read back.
    EXPECT_EQ(lines[3], "FILE: round.xys   TOF Dtt1, Dtt2: ********* -1.25000");
    EXPECT_EQ(lines[5], "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
    Diffraction_Pattern q;
    Load_Diffraction_Pattern("round.xys", q, "XYSIGMA");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(q.npts, 10);
    EXPECT_EQ(q.title, "Test pattern");
    EXPECT_FLOAT_EQ(q.sample_temperature, 295.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(q.x[i], p.x[i]);
        EXPECT_FLOAT_EQ(q.y[i], p.y[i]);
        EXPECT_FLOAT_EQ(q.sigma[i], p.sigma[i]);
    }
}

TEST(PatternWriters, RealPatternRoundTripsThroughXYSigma) {
    Diffraction_Pattern p;
    Load_Diffraction_Pattern(data_file("LaMnO3_50k.gsas"), p, "GSAS");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    Write_Pattern_XYSigma("lamno3.xys", p);
    Diffraction_Pattern q;
    Load_Diffraction_Pattern("lamno3.xys", q, "XYSIGMA");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(q.npts, p.npts);
    EXPECT_TRUE(q.constant_step);
    // x is written with 5 decimals, and sigma is rounded as a deviation before being squared
    // again, so these two are compared within a tolerance.
    for (int i = 0; i < p.npts; ++i) {
        ASSERT_NEAR(q.x[i], p.x[i], 1e-4f) << i;
        ASSERT_FLOAT_EQ(q.y[i], p.y[i]) << i;
        ASSERT_NEAR(q.sigma[i], p.sigma[i], 1e-3f) << i;
    }
}

TEST(PatternWriters, InstrumentFormatWithSigmaAndCountsWarning) {
    Diffraction_Pattern p = ten_points();
    p.norm_monitor = 1.0e6f;
    // The closing true adds the deviations and sets the Variance column to 1. Five heading lines,
    // two lines of intensities (8 + 2 values) and two of deviations make 9.
    Write_Pattern_Instrument_Format("inst.dat", p, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_FALSE(Pattern_Error_Flag);
    std::vector<std::string> lines = file_lines("inst.dat");
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Test pattern");
    EXPECT_EQ(lines[1], "neutrons_cw 2theta, Wavelength (angstroms):    1.54060");
    EXPECT_EQ(lines[2], "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
    EXPECT_EQ(lines[3], "    10    295.000   300.000    1         1000000.0           12345.5");
    EXPECT_EQ(lines[4], "    10.00000     0.10000    10.90000");
    EXPECT_EQ(lines[5], "        100.50        200.50        300.50        400.50        500.50        600.50"
                        "        700.50        800.50");
    EXPECT_EQ(lines[8], "          3.00          3.00");
    // Only ymax is raised, so the warning depends on that field and not on the intensities. The
    // file is still written in full: five heading lines, the warning and two lines of intensities
    // make 8, though the error flag is set.
    p.ymax = 2.0e9f;
    Write_Pattern_Instrument_Format("high.dat", p);
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Too high counts ... format error in the file: high.dat at writing!");
    lines = file_lines("high.dat");
    EXPECT_EQ(lines[3], "!  Warning! Maximum number of counts above the allowed format     2000000000.0");
    EXPECT_EQ(lines.size(), 8u);
}

TEST(PatternWriters, LimitsOutsideThePatternKeepTheWholeRange) {
    Diffraction_Pattern p = ten_points();
    // The lower limit 50 lies above the last point and the upper limit 1 below the first. Neither
    // falls inside the pattern, so both are ignored and all 10 points are written.
    Write_Pattern_Instrument_Format("all.dat", p, std::nullopt, 50.0f, 1.0f);
    const std::vector<std::string> lines = file_lines("all.dat");
    EXPECT_EQ(lines[3].substr(0, 6), "    10");
}

TEST(PatternWriters, CrossedLimitsWriteTheirEndsAndNoPoints) {
    // xmin 10.55 starts at point 7 (10.6), xmax 10.25 ends at point 3 (10.2): n = -3.
    Diffraction_Pattern p = ten_points();
    // Each limit lies inside the pattern, so both are applied although they cross: 3 - 7 + 1 = -3.
    // Only the heading lines come out, and the instrument format shows the negative count.
    Write_Pattern_Free_Format("crossed_free.dat", p, std::nullopt, 10.55f, 10.25f);
    std::vector<std::string> lines = file_lines("crossed_free.dat");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "      10.600000       0.100000      10.200000  Test pattern");
    Write_Pattern_Instrument_Format("crossed_instr.dat", p, std::nullopt, 10.55f, 10.25f);
    lines = file_lines("crossed_instr.dat");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].substr(0, 6), "    -3");
    EXPECT_EQ(lines[4], "    10.60000     0.10000    10.20000");
}

TEST(PatternWriters, UnwritableFileIsReported) {
    Diffraction_Pattern p = ten_points();
    Write_Pattern_Free_Format("no_such_dir/out.dat", p);
    EXPECT_TRUE(Pattern_Error_Flag);
    EXPECT_EQ(Pattern_Error_Message, " Error opening the file: no_such_dir/out.dat for writing!");
}

TEST(PatternWriters, FreeFormatReadsBackThroughTheDefaultReader) {
    Diffraction_Pattern p = ten_points();
    // Twelve points run over the ten counts of one line. xmax still holds 10.9 from the ten
    // points, so reading back 12 needs the header's end to come from x: (11.1 - 10) / 0.1 + 1 =
    // 12. The intensities are whole numbers, so rounding loses nothing.
    p.npts = 12;
    p.x.resize(12);
    p.y.resize(12);
    p.sigma.resize(12);
    for (int i = 0; i < 12; ++i) {
        p.x[i] = 10.0f + 0.1f * i;
        p.y[i] = 1000.0f + 37.0f * i;
    }
    Write_Pattern_Free_Format("free_back.dat", p);
    Diffraction_Pattern q;
    Load_Diffraction_Pattern("free_back.dat", q);
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(q.npts, 12);
    // The two blanks written between the range and the title come back as part of the title.
    EXPECT_EQ(q.title, "  Test pattern");
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(q.y[i], p.y[i]) << i;
        EXPECT_NEAR(q.x[i], p.x[i], 1e-5f) << i;
    }
}

TEST(PatternWriters, InstrumentFormatReadsBackThroughTheCountsReader) {
    Diffraction_Pattern p = ten_points();
    // Two decimals hold every intensity here exactly, so equality can be asked for. The deviations
    // written as 3.00 must return as the variance 9.
    Write_Pattern_Instrument_Format("inst_back.dat", p, std::nullopt, std::nullopt, std::nullopt, true);
    Diffraction_Pattern q;
    Load_Diffraction_Pattern("inst_back.dat", q, "PWF");
    ASSERT_FALSE(Pattern_Error_Flag) << Pattern_Error_Message;
    ASSERT_EQ(q.npts, 10);
    EXPECT_EQ(q.title, "Test pattern");
    EXPECT_FLOAT_EQ(q.sample_temperature, 295.0f);
    EXPECT_FLOAT_EQ(q.setting_temperature, 300.0f);
    EXPECT_FLOAT_EQ(q.xmin, 10.0f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(q.y[i], p.y[i]) << i;
        EXPECT_FLOAT_EQ(q.sigma[i], p.sigma[i]) << i;
    }
}
