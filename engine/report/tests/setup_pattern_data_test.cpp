// Pattern header and global parameters, temperature, corrections after the reading,
// variance correction from a weight file and the range listing.
#include "report/setup_pattern_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "data/intensity_factor.h"
#include "data/observed_data.h"
#include "setup_listing_capture.h"
#include "state/pattern_point_arrays.h"
#include "state/sequential_series.h"

namespace korvane {
namespace {

using setup_test::Listing;
using Lines = std::vector<std::string>;

// Gives the array the shape of one pattern: rank 2, one row per point and a single column, so that
// (i, 0) addresses point i. Releasing first drops whatever size an earlier test left behind.
void columns(Dyn_Array<float>& a, int rows) {
    a.release();
    a.allocated = true;
    a.rank = 2;
    a.n1 = rows;
    a.n2 = 1;
    a.data.assign(static_cast<std::size_t>(rows), 0.0f);
}

// Pattern 1 with points x = 10, 11, ..., intensities y and variances var.
void points(const std::vector<float>& y, const std::vector<float>& var, float x0 = 10.0f) {
    // The point count comes from y alone, and var is indexed without a check, so var must hold at
    // least as many values as y.
    const int n = static_cast<int>(y.size());
    columns(TXV, n);
    columns(Y, n);
    columns(VAR, n);
    for (int i = 0; i < n; ++i) {
        TXV(i, 0) = x0 + static_cast<float>(i);
        Y(i, 0) = y[static_cast<std::size_t>(i)];
        VAR(i, 0) = var[static_cast<std::size_t>(i)];
    }
    // The whole record is reset before NPTS is set; the other order would lose the count. Fields
    // such as Constant_Step must therefore be set after calling points().
    Observed_Patterns[0] = Observed_Pattern{};
    Observed_Patterns[0].NPTS = n;
}

TEST(SetupPatternData, HeaderAndGlobalParametersOfAnXrayPattern) {
    // The two codes lie on either side of the point where the wavelength counts as refined. At 0.5
    // nothing is reported and Lambda2 stays 1.5444; at 1.0 a line appears in both units and
    // Lambda2 takes the refined value 1.54.
    for (float code : {0.5f, 1.0f}) {
        Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.Lambda1 = 1.5406f;
        p.Lambda2 = 1.5444f;
        p.Bkpos = 60.0f;
        p.Global_Parameters[0] = -0.0121f;
        p.Global_Codes[0] = 11.0f;
        p.Global_Parameters[8] = 1.54f;
        p.Global_Codes[8] = code;
        // Slots 13 to 18 get 100/1 to 100/6, that is 100, 50, 33.333, 25, 20 and 16.667. The mix
        // of sizes shows that the listing keeps five significant digits and moves the decimal
        // point.
        for (int k = 0; k < 6; ++k) p.Global_Parameters[13 + k] = 100.0f / static_cast<float>(k + 1);
        p.Global_Codes[13] = 21.0f;
        p.Global_Parameters[1] = 0.05f;
        Write_Varied_Parameter_Count(9);
        Write_Pattern_Header(1);
        Write_Pattern_Global_Parameters(1);
        Lines out{" => Number of Least-Squares parameters varied:     9",
                  "",
                  " =>--------------------------->",
                  " =>------->  PATTERN number:  1",
                  " =>--------------------------->",
                  " => Global parameters and codes ==>",
                  " => Zero-point:    -0.0121   11.0000"};
        // The optional wavelength line sits between the zero-point and the background block, so
        // the expected list is built in stages.
        if (code > 0.5f) out.push_back(" => Refined Wavelength:  1.540000    1.00");
        for (const char* s : {" => Background parameters and codes ==>",
                              " => Origin of polynomial at 2theta/TOF/E(KeV):   60.000  ",
                              "  100.00      50.000      33.333      25.000      20.000      16.667    ",
                              "       21.00        0.00        0.00        0.00        0.00        0.00",
                              " => Displacement peak-shift parameter and code:     0.05    0.00",
                              " => Transparency peak-shift parameter and code:     0.00    0.00"})
            out.push_back(s);
        EXPECT_EQ(l.lines(Out_Unit), out) << code;
        EXPECT_EQ(l.lines(Sum_Unit), code > 0.5f ? Lines{" => Wavelength is refined"} : Lines{});
        EXPECT_FLOAT_EQ(p.Lambda2, code > 0.5f ? 1.54f : 1.5444f);
    }
}

TEST(SetupPatternData, PolynomialCorrectionOfTheObservedPoints) {
    Listing l;
    // The third point has zero counts, where a term divided by y could not be evaluated.
    points({100.0f, 50.0f, 0.0f}, {100.0f, 50.0f, 1.0f});
    Pattern_Records[0].Cor = 2;
    Setup_Patterns[0].Correction_Kind = 2;
    Setup_Patterns[0].Correction_Form = 1;
    // In this table y holds the coefficients B and x their deviations A. With one entry the
    // correction is the constant B(1) = 2 at any angle, which keeps the expected values simple.
    Intensity_Corrections[0].N = 1;
    Intensity_Corrections[0].y[0] = 2.0f;  // B(1)
    Intensity_Corrections[0].x[0] = 0.1f;  // A(1)
    Correct_Observed_Points(1);
    // y / B1 and var / B1^2 + A1^2 / y.
    EXPECT_FLOAT_EQ(Y(0, 0), 50.0f);
    EXPECT_FLOAT_EQ(VAR(0, 0), 25.0f + 0.01f / 100.0f);
    EXPECT_FLOAT_EQ(Y(1, 0), 25.0f);
    EXPECT_FLOAT_EQ(VAR(1, 0), 12.5f + 0.01f / 50.0f);
    // A point of zero counts keeps a finite variance.
    EXPECT_FLOAT_EQ(Y(2, 0), 0.0f);
    // The count-dependent term drops out here and only the scaling remains: 1 / 2^2 = 0.25.
    EXPECT_FLOAT_EQ(VAR(2, 0), 0.25f);

    // A table of kind 1 leaves the points alone.
    points({100.0f}, {100.0f});
    // Cor is still 2 from above, so it is the kind alone that decides whether this call changes
    // the points.
    Setup_Patterns[0].Correction_Kind = 1;
    Correct_Observed_Points(1);
    EXPECT_FLOAT_EQ(Y(0, 0), 100.0f);
}

// Exponential correction c = B1 + B2 exp(-B3/x^2)/x^5 at x = 10, also for tables of one or two
// entries (their missing coefficients are 0), and one (amplitude, exponent) pair when m = 5.
TEST(SetupPatternData, ExponentialCorrectionOfTheObservedPoints) {
    struct Case {
        int m;
        std::vector<float> b;
        float c;  // the correction at x = 10
        float h;  // the variance term at x = 10
    };
    // At x = 10 the exponent B3/x^2 is ln 2, so the exponential halves B2. For m = 3 that gives c
    // = 1 + 2e5 * 0.5 / 1e5 = 2. For m = 2 the absent B3 makes the exponential 1, and B2 = 1e5
    // gives the same c = 2.
    const float b3 = 100.0f * std::log(2.0f);  // exp(-B3/x^2) = 1/2
    const Case cases[] = {
        {1, {4.0f}, 4.0f, 0.25f},
        {2, {1.0f, 1.0e5f}, 2.0f, 0.25f},
        {3, {1.0f, 2.0e5f, b3}, 2.0f, 0.25f},
        // the pair adds B4 f = 3 to c and -(B4 x f)^2 = -900 to h, f = exp(-B5 x^2) = 1/2
        {5, {1.0f, 2.0e5f, b3, 6.0f, 0.01f * std::log(2.0f)}, 5.0f, 0.25f - 900.0f},
    };
    for (const Case& k : cases) {
        Listing l;
        points({100.0f}, {100.0f});
        Pattern_Records[0].Cor = 2;
        Setup_Patterns[0].Correction_Kind = 2;
        Setup_Patterns[0].Correction_Form = 2;
        // Clears the coefficients and deviations of the previous case, so that entries beyond m
        // read as 0 and A(1) is the one deviation in play.
        Intensity_Corrections[0] = Intensity_Correction_Record{};
        Intensity_Corrections[0].N = k.m;
        for (std::size_t i = 0; i < k.b.size(); ++i) Intensity_Corrections[0].y[i] = k.b[i];
        Intensity_Corrections[0].x[0] = 0.5f;  // A(1); the other deviations are 0
        Correct_Observed_Points(1);
        // For m = 3 this means 100 / 2 = 50 counts and a variance of 100 / 4 + 0.25 / 100 =
        // 25.0025.
        EXPECT_NEAR(Y(0, 0), 100.0f / k.c, 1e-4f) << k.m;
        EXPECT_NEAR(VAR(0, 0), 100.0f / (k.c * k.c) + k.h / 100.0f, 1e-4f) << k.m;
    }
    // These records are global and outlast the test, so the correction is switched off again for
    // tests that run later in the same process.
    Intensity_Corrections[0] = Intensity_Correction_Record{};
    Setup_Patterns[0].Correction_Kind = 0;
    Pattern_Records[0].Cor = 0;
}

TEST(SetupPatternData, UnitWeightsAndProfileFileOfUnevenSteps) {
    Listing l;
    points({100.0f, 50.0f}, {100.0f, 50.0f});
    Pattern_Records[0].Iwg = 2;
    Pattern_Records[0].Prf = 1;
    // This has to follow points(), which resets the observed record. Together with Prf = 1 the
    // uneven step makes the call change Prf to -3, while Iwg = 2 replaces both variances by 1
    // whatever they were.
    Observed_Patterns[0].Constant_Step = 0;
    Correct_Observed_Points(1);
    EXPECT_FLOAT_EQ(VAR(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(VAR(1, 0), 1.0f);
    EXPECT_EQ(Pattern_Records[0].Prf, -3);
}

// Three cases in turn: no weight file, a file with too few pairs, and a usable one. The second
// argument of each call equals the number of points set up. The first two cases end in warnings,
// and the second also checks that the variance is untouched.
TEST(SetupPatternData, VarianceCorrectionFromTheWeightFile) {
    {
        Listing l;
        points({1.0f}, {5.0f});
        // No noweights.wgt is written, and the warning names corr_var.wgt, so the case needs a
        // working directory that holds neither file.
        CODFIL[1] = "noweights";
        Correct_Pattern_Variances(1, 1);
        EXPECT_EQ(l.lines(Out_Unit),
                  (Lines{"", " => WARNING: File corr_var.wgt, for correcting variances, not found!",
                         " => WARNING: corrected variances are not used!", ""}));
    }
    {
        Listing l;
        points({1.0f}, {5.0f});
        CODFIL[1] = "five";
        // The line after the header carries the scattering variable and the multiplier; the (x, c)
        // pairs follow. Five pairs are refused, while the seven in the next case are accepted. The
        // temporary stream closes at the end of the statement, so the file is complete before it
        // is read.
        std::ofstream("five.wgt") << "five pairs\n0 1.0\n1 1\n2 1\n3 1\n4 1\n5 1\n";
        Correct_Pattern_Variances(1, 1);
        const Lines out = l.lines(Out_Unit);
        EXPECT_EQ(out[out.size() - 3], " => WARNING: too small number of points in file => five.wgt");
        EXPECT_FLOAT_EQ(VAR(0, 0), 5.0f);
    }
    {
        Listing l;
        // 2theta points 10..17; corrections c = 1 (c^2 = 1) up to x = 12, then 2 (c^2 = 4);
        // x = 17 lies past the last bracketing point (20 is the last pair but one).
        points(std::vector<float>(8, 1.0f), std::vector<float>(8, 10.0f));
        CODFIL[1] = "own";
        // The 0 selects 2Theta and 0.5 is the multiplier. Between the pairs (12, 1) and (13, 2)
        // the squares 1 and 4 are interpolated, so halfway the correction is 2.5; squaring an
        // interpolated c would give 1.5^2 = 2.25.
        std::ofstream("own.wgt") << "header of the file\n0 0.5\n9 1\n11 1\n12 1\n13 2\n14 2\n20 2\n30 2\n";
        Correct_Pattern_Variances(1, 8);
        const Lines out = l.lines(Out_Unit);
        const Lines expect{"",
                           " => File for modifying variances => own.wgt",
                           " => Variances are modified according to Var= Var(statistics) - fact * corr ",
                           "    Where corr is interpolated between the SQUARES of the given values ",
                           " => Header: header of the file",
                           "    Multiplier factor:     0.5000",
                           "    Scattering variable: 2Theta "};
        EXPECT_EQ(out, expect);
        // x = 10, 11, 12: corr 1; x = 12.5 would be 2.5; x = 13, 14: corr 4.
        EXPECT_FLOAT_EQ(VAR(0, 0), 9.5f);
        EXPECT_FLOAT_EQ(VAR(2, 0), 9.5f);
        EXPECT_FLOAT_EQ(VAR(3, 0), 8.0f);
        EXPECT_FLOAT_EQ(VAR(4, 0), 8.0f);
        EXPECT_FLOAT_EQ(VAR(7, 0), 8.0f);
        // The call also leaves a table with one row per point: x, old variance, correction, new
        // variance. Row index 3 is x = 13.
        EXPECT_EQ(odx_test::file_lines("test_var.xy").size(), 8u);
        EXPECT_EQ(odx_test::file_lines("test_var.xy")[3],
                  "            13.00000            10.00000             4.00000             8.00000");
    }
}

TEST(SetupPatternData, TemperatureFromTheSeriesFile) {
    Listing l;
    CODFIL[1] = "run0042";
    Data_Extension[0] = ".dat";
    Temperature_File_Name = "temps.txt";
    // A line counts when it has both the data file name, CODFIL plus extension, and the TSAMP
    // keyword. The first line names another file and the second has no keyword; the third supplies
    // 295.35, and the later value 1.0 is not used.
    std::ofstream("temps.txt") << "run0041.dat TSAMP 10.0\nrun0042.dat without the keyword\n"
                                  "run0042.dat  TSAMP  295.35  K\nrun0042.dat TSAMP 1.0\n";
    Read_Pattern_Temperature(1);
    // Here the first matching line has a value that cannot be read. The search stops there with a
    // message instead of going on to the 300 below, and Tsample keeps the 295.35 of the first
    // call.
    std::ofstream("temps.txt") << "run0042.dat TSAMP unknown\nrun0042.dat TSAMP 300\n";
    Read_Pattern_Temperature(1);
    EXPECT_EQ(l.lines(Out_Unit), (Lines{" => Trying to read temperature in the external file: temps.txt",
                                        " => The temperature of pattern   1 is   295.35",
                                        " => Trying to read temperature in the external file: temps.txt",
                                        " => Unable to read the temperature of pattern   1:  temps.txt"}));
    EXPECT_FLOAT_EQ(Observed_Patterns[0].Tsample, 295.35f);
}

TEST(SetupPatternData, TemperatureReadToColumn132) {
    Listing l;
    CODFIL[1] = "run0042";
    Data_Extension[0] = ".dat";
    Temperature_File_Name = "temps.txt";
    // TSAMP at column 116: its value takes columns 121 to 129.
    std::ofstream("temps.txt") << "run0042.dat" << std::string(104, ' ') << "TSAMP   295.25\n";
    Read_Pattern_Temperature(1);
    EXPECT_EQ(l.lines(Out_Unit).back(), " => The temperature of pattern   1 is   295.25");
    EXPECT_FLOAT_EQ(Observed_Patterns[0].Tsample, 295.25f);
}

TEST(SetupPatternData, RangeListings) {
    {
        Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.Thmin = 10.0f;
        p.Step = 0.05f;
        p.Thmax = 100.0f;
        // A factor above 1 adds the reduction line, which goes to the main listing and not to the
        // summary. The count is printed as stored in NPTS; 1801 agrees with (100 - 10) / 0.05 + 1.
        p.Ste = 2;
        Observed_Patterns[0].NPTS = 1801;
        Write_Range_Listing(1);
        const Lines block{" ==> Angular range, step and number of points:",
                          "     2Thmin:      10.000000  2Thmax:     100.000000  Step:       0.050000  No. of points:   1801"};
        Lines out{" => The number of data points has been reduced by a factor of  2"};
        out.insert(out.end(), block.begin(), block.end());
        EXPECT_EQ(l.lines(Out_Unit), out);
        EXPECT_EQ(l.lines(Sum_Unit), block);
    }
    {
        Listing l;
        Pattern_Record& p = Pattern_Records[0];
        // With Uni = 1 the range is labelled as time of flight, no step is printed, and the point
        // count moves to a line of its own.
        p.Uni = 1;
        p.Thmin = 1000.0f;
        p.Thmax = 20000.0f;
        p.Ste = 1;
        Observed_Patterns[0].NPTS = 4000;
        Write_Range_Listing(1);
        EXPECT_EQ(l.lines(Sum_Unit), (Lines{" ==> T.O.F. range, and number of points:",
                                            "    TOFmin:    1000.000000  TOFmax:   20000.000000",
                                            "    No. of points:   4000"}));
    }
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(SetupPatternData, BackgroundModelBlocks) {
    struct Row {
        int nba, sign;
        std::size_t lines;
        std::string first;
    };
    // The sign matters as much as the model number: model 1 prints a polynomial for -1 and a
    // transformed read background for 1, and model 5 prints nothing for 1. Model 3 has no block
    // here even with -1.
    const std::vector<Row> rows{{1, -1, 12, " => Background Polynomial parameters and codes ==>"},
                                {1, 1, 8, ""},
                                {5, -1, 9, " => Background parameters and codes for Chebychev polynomials ==>"},
                                {4, -1, 7, " => Background parameters and codes for cosine Fourier series ==>"},
                                {2, -1, 1, " => Window for Fourier filtering :    3.50"},
                                {5, 1, 0, ""},
                                {3, -1, 0, ""}};
    for (const Row& r : rows) {
        setup_test::Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.Nba = r.nba;
        p.Background_Sign = r.sign;
        p.Fourier_Window = 3.5f;
        // Each coefficient equals its own position, counted from 1, so a printed number tells
        // which slot it was read from.
        for (int k = 0; k < 24; ++k) p.Global_Parameters[13 + k] = static_cast<float>(k + 1);
        Write_Background_Model_Listing(1);
        const Lines out = l.lines(Out_Unit);
        // Stops the test on a wrong length, because the fixed indices 0, 2 and 6 used below would
        // otherwise run past the end of a shorter listing.
        ASSERT_EQ(out.size(), r.lines) << r.nba << " " << r.sign;
        if (r.lines > 0) {
            EXPECT_EQ(out[0], r.first);
        }
        if (r.nba == 1 && r.sign < 0) {
            // Coefficients 1..6, 13..18 and 19..24: 7..12 are not listed.
            EXPECT_EQ(out[6], "  13.000      14.000      15.000      16.000      17.000      18.000    ");
        }
        if (r.nba == 1 && r.sign > 0) {
            EXPECT_EQ(out[2], "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
            EXPECT_EQ(out[6], "              1.000000    2.000000    3.000000    4.000000");
        }
    }
}

TEST(SetupPatternData, ConversionAndMicroabsorptionLines) {
    {
        setup_test::Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.Uni = 1;
        p.Npr = 10;
        p.Bank_Angle = 145.0f;
        // For a time-of-flight pattern slot 1 is printed as dtt1; in the header test above the
        // same slot is printed as the displacement shift.
        p.Global_Parameters[1] = 7476.91f;
        p.Global_Codes[1] = 21.0f;
        Write_Conversion_Listing(1);
        const Lines out = l.lines(Out_Unit);
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out[0], " => D-spacing to T.O.F. coefficient dtt1 and code:   7476.910    21.000");
        EXPECT_EQ(out[2], " => T.O.F. 2theta average detector angle      :    145.000");
        // The record is global, and the microabsorption block below works on it without setting
        // Npr, so the value 10 is not carried over.
        Pattern_Records[0].Npr = 9;
    }
    // Ilo decides whether the block appears at all. With 0 the parameters are listed and the
    // nonzero code 31 adds the refined note to the summary; with 1 both units stay empty although
    // MORE and the code are the same.
    for (int ilo : {0, 1}) {
        setup_test::Listing l;
        Pattern_Record& p = Pattern_Records[0];
        p.MORE = 3;
        p.Ilo = ilo;
        p.Global_Parameters[9] = 0.5f;
        p.Global_Codes[9] = 31.0f;
        Write_Microabsorption_Listing(1);
        EXPECT_EQ(l.lines(Sum_Unit), ilo == 0 ? Lines{" => Microabsorption is refined"} : Lines{});
        EXPECT_EQ(l.lines(Out_Unit),
                  ilo == 0 ? Lines{" => Microabsorption parameters P0,Cp,Tau:   0.5000   31.00  0.0000    0.00  0.0000    0.00"}
                           : Lines{});
    }
}

}  // namespace
}  // namespace korvane
