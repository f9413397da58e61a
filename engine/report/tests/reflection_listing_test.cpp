// The final reflection list of a phase and its reflection files, from final values
// set by hand: whole lines of the listing layout, the .hkl and .fou files, the
// class-2 and Ioc rules, the repeated header and the values written back.
#include "report/reflection_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "final_run_fixture.h"

namespace korvane {
namespace {

using final_test::Final_Run;
using final_test::shape;

// Adds to the fixture two reflections with their final values, and opens the listing. A test
// changes the globals or per, calls Write, and compares the lines of the file it names.
struct Listing_Run : Final_Run {
    Final_Pattern_Data data;
    std::vector<Final_Reflection> per;

    Listing_Run() {
        // First-wavelength reflections (class 1), multiplicity 8.
        Final_Run::reflection(1, 1, 1, 1, 1, 10.6f, 3.12f, 0, 1);
        Final_Run::reflection(2, 2, 0, 0, 1, 11.4f, 2.70f, 0, 1);
        MLT(0, 0) = 8;
        MLT(1, 0) = 6;
        // FOBS and BSFA receive values from the listing; the tests that expect no write-back
        // depend on their starting at zero.
        shape(FOBS, 4, 1);
        shape(SIGM, 4, 1);
        shape(FHASEN, 4, 1);
        shape(ASFA, 4, 1);
        shape(BSFA, 4, 1);
        Finals(2);
        rt::open_write(Listing_Unit, "t.out");
    }
    // Builds the pattern data from the reflections as they stand, so a test that changes a
    // reflection or their count must call it again before Write. All n reflections get the same
    // values here; the differences between listed lines come from the global arrays.
    void Finals(int n) {
        Build_Final_Pattern(1, data);
        per.assign(static_cast<std::size_t>(n), {});
        for (auto& f : per) {
            f.Used = true;
            f.Icalc = 120.0f;
            f.Iobs = 123.4f;
            f.Sigma_Iobs = 10.0f;
            f.D = 3.4f;
            f.Fobs = 11.25f;
            f.Sigma_Fobs = 0.5f;
            f.r = 0.8f;
            f.Eta = 0.5f;
        }
    }
    // Closes the given unit before reading the file back, so a header for the same file has to be
    // written before this call.
    std::vector<std::string> Write(const char* file, int unit) {
        Write_Phase_Reflections(1, 1, data, per);
        rt::close(unit);
        return odx_test::file_lines(file);
    }
};

const std::string Banner_Name = " Pattern#  1 Phase No:   1 Phase name: garnet                        ";

TEST(ReflectionListing, BannerAndPseudoVoigtLayoutLines) {
    Listing_Run run;
    // The banner shares the listing unit that Write closes, so it goes first. It gives four lines,
    // the column header three (blank, names, blank) and the reflections two.
    Write_Phase_Banner(1, 1);
    const std::vector<std::string> expected = {
        "",
        " " + std::string(110, '-'),
        Banner_Name,
        " " + std::string(110, '-'),
        "",
        "   No.  Code     H   K   L  Mult      Hw      ETA/M    2theta/TOF     Icalc       Iobs      Sigma     "
        "StrFactor^2    d-hkl       CORR",
        "",
        "      1   1      1   1   1     8  0.300000  0.500000      10.600      120.0      123.4     10.000        "
        "100.0000  3.120000      1.000000",
        "      2   1      2   0   0     6  0.300000  0.500000      11.400      120.0      123.4     10.000        "
        "100.0000  2.700000      1.000000",
    };
    EXPECT_EQ(run.Write("t.out", Listing_Unit), expected);
}

TEST(ReflectionListing, ObservedValuesAreWrittenBack) {
    Listing_Run run;
    run.Write("t.out", Listing_Unit);
    // This is the calculated 100 of the listing over 0.8, not a value taken from Fobs, whose
    // square would be 126.56.
    EXPECT_FLOAT_EQ(FOBS(0, 0), 125.0f);  // F^2 / r
    EXPECT_FLOAT_EQ(FOBS(1, 0), 125.0f);
    EXPECT_FLOAT_EQ(BSFA(0, 0), 0.0f);  // not a magnetic phase
}

TEST(ReflectionListing, MagneticPhasesGetTheirObservedSquaredFactors) {
    Listing_Run run;
    Phase_Records[0].Isy = 1;
    Phase_Records[0].Pattern[0].Irf = 0;
    run.Write("t.out", Listing_Unit);
    // 123.4 / 0.001 is 123400; floats of that size are about 0.008 apart and the divisor is
    // rounded too, hence the wide tolerance.
    EXPECT_NEAR(BSFA(0, 0), 123.4f / 0.001f, 0.05f);  // Iobs / (L S CORR)
}

TEST(ReflectionListing, SecondWavelengthOnlyWithIocTwoAndNothingWithIocZero) {
    struct Case {
        int ioc;
        std::size_t lines;
    };
    // Three header lines plus one or two reflections; Ioc 0 suppresses the header as well.
    for (const Case& c : {Case{1, 4}, Case{2, 5}, Case{0, 0}}) {
        Listing_Run run;
        // Registers reflection 2 again as class 2, which Ioc 1 leaves out.
        Final_Run::reflection(2, 2, 0, 0, 1, 11.4f, 2.70f, 0, 2);
        run.Finals(2);
        Pattern_Records[0].Ioc = c.ioc;
        const auto lines = run.Write("t.out", Listing_Unit);
        EXPECT_EQ(lines.size(), c.lines) << c.ioc;
        if (c.ioc == 2) {
            ASSERT_EQ(lines.size(), 5u);
            EXPECT_EQ(lines[4].substr(0, 11), "      2   2");
        }
    }
}

TEST(ReflectionListing, HeaderRepeatsBeforeThe61stReflection) {
    Listing_Run run;
    const int n = 61;
    shape(IREFS, n, 1);
    shape(IHKL, n, 1);
    shape(MLT, n, 1);
    shape(FF, n, 1);
    shape(CORR, n, 1);
    shape(REFS, n, 6, 1);
    for (int j = 1; j <= n; ++j) Final_Run::reflection(j, j % 5, 1, 0, 1, 10.0f + 0.01f * j, 2.0f, 0, 1);
    // The count has to match the loop and be set before Finals builds the pattern data.
    NREFL[0][0] = n;
    run.Finals(n);
    const auto lines = run.Write("t.out", Listing_Unit);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(2 * 3 + n));
    EXPECT_EQ(lines[1].substr(0, 8), "   No.  ");
    EXPECT_EQ(lines[64].substr(0, 8), "   No.  ");
    EXPECT_EQ(lines[62].substr(0, 7), "     60");
    EXPECT_EQ(lines[66].substr(0, 7), "     61");
}

TEST(ReflectionListing, HklFileOfObservedSquaredFactors) {
    Listing_Run run;
    Pattern_Records[0].Hkl = 2;
    rt::open_write(Hkl_File_Unit, "t.hkl");
    // sinT/lamb is 1 / (2 d): 1 / (2 * 3.12) = 0.16026 for the first reflection and 1 / (2 * 2.70)
    // = 0.18519 for the second.
    const std::vector<std::string> expected = {
        ">Phase no.:   1 garnet               2 reflections, N&T:        0  295.00    (The # of eff. reflections may "
        "be lower)",
        "!  SPGR: F d -3 m;  CELL:      5.40000     5.40000     5.40000    90.00000    90.00000    90.00000",
        "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2",
        "   1   1   1       8   0.16026   10.6000   0.30000     100.000   10000.000",
        "   2   0   0       6   0.18519   11.4000   0.30000     100.000   10000.000",
    };
    EXPECT_EQ(run.Write("t.hkl", Hkl_File_Unit), expected);
}

// Hkl 1: the observed lines (class first, every class) only for |Job| < 2. Job 4 keeps
// the observed column header but writes the calculated lines, class 1 only, which start
// with h, k, l and Mult as the reflection-file reader takes them.
TEST(ReflectionListing, HklOneLinesByJob) {
    const std::string observed_header =
        " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic";
    // After Icalc comes 10, the square root of the squared structure factor 100; the line ends
    // with the spacing 3.12 and Q = 2 pi / 3.12 = 2.013842.
    const std::string calculated_line = "   1   1   1    8       120.00     10.0000     10.6000  3.120000  2.013842";
    struct Case {
        int job;
        std::vector<std::string> body;  // column header, reflection lines, closing blank line
    };
    for (const Case& c :
         {Case{0,
               {observed_header,
                "  1   1   1   1     8  3.120000    10.600  0.300000       123.4       120.0         3.4",
                "  2   2   0   0     6  2.700000    11.400  0.300000       123.4       120.0         3.4",
                std::string(8, ' ')}},
          Case{4, {observed_header, calculated_line, std::string(8, ' ')}},
          Case{2,
               {"   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )", calculated_line,
                std::string(8, ' ')}}}) {
        Listing_Run run;
        Pattern_Records[0].Hkl = 1;
        Pattern_Records[0].Job = c.job;
        // Class 2 for the second reflection separates the cases: it appears among the observed
        // lines of Job 0 and is missing from the calculated lines of Jobs 4 and 2.
        Final_Run::reflection(2, 2, 0, 0, 1, 11.4f, 2.70f, 0, 2);
        run.Finals(2);
        rt::open_write(Hkl_File_Unit, "t.hkl");
        const auto lines = run.Write("t.hkl", Hkl_File_Unit);
        ASSERT_GE(lines.size(), 2u) << c.job;
        // Leaves out the two lines before the column header. The size check above keeps begin() +
        // 2 inside the vector.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.body) << c.job;
    }
}

TEST(ReflectionListing, HklMinusTwoHasOnlyTheColumnHeader) {
    Listing_Run run;
    Pattern_Records[0].Hkl = -2;
    rt::open_write(Hkl_File_Unit, "t.hkl");
    const auto lines = run.Write("t.hkl", Hkl_File_Unit);
    // One header and two reflections: the phase and cell lines that Hkl 2 writes are absent.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], ">  h   k   l          Fwhm         F2 ");
    EXPECT_EQ(lines[1], "   1   1   1       0.300000       100.0000");
}

TEST(ReflectionListing, FouFileByItsCode) {
    struct Case {
        int fou;
        std::string first_line;
    };
    // Code 2 prints Fobs and its sigma as given. Code -2 derives them: |Fc| = sqrt(64 + 36) = 10,
    // then 10 / 0.8 = 12.50. Code 1 puts two zero columns before the given pair, and -6 lists the
    // parts 8 and 6 with the derived sigma 1.0.
    const Case cases[] = {
        {2, "   1   1   1   11.25    0.50"},
        {-2, "   1   1   1   12.50    1.00"},  // Fo = |Fc| / r with A 8, B 6; sigma(Fo) = 0.1 x 10
        {1, "    1    1    1    0.0000    0.0000   11.2500    0.5000"},
        {-6, "   1   1   1      8.0000      6.0000      1.0000"},
    };
    for (const Case& c : cases) {
        Listing_Run run;
        Pattern_Records[0].Fou = c.fou;
        // Set for the first reflection alone, so the line of the second is counted but not
        // compared.
        ASFA(0, 0) = 8.0f;
        BSFA(0, 0) = 6.0f;
        for (auto& f : run.per) f.Profile_Sigma = 0.1f;
        rt::open_write(Fou_File_Unit, "t.fou");
        const auto lines = run.Write("t.fou", Fou_File_Unit);
        ASSERT_EQ(lines.size(), 3u) << c.fou;
        EXPECT_EQ(lines[0], " Phase no.:   1 garnet                        ");
        EXPECT_EQ(lines[1], c.first_line) << c.fou;
    }
}

TEST(ReflectionListing, ProfileMatchingPhaseFileAndNoWriteBack) {
    Listing_Run run;
    // With Jbt 2 the phase file shows PM_Value and PM_Sigma, 150 here, and not the observed
    // intensity 123.4.
    Phase_Records[0].Jbt = 2;
    for (auto& f : run.per) {
        f.PM_Value = 150.0f;
        f.PM_Sigma = 0.001f;  // raised to 0.002
    }
    rt::open_write(Phase_Hkl_Unit, "t1.hkl");
    // Must precede Write, which adds the reflections to the same unit and closes it.
    Write_Phase_Hkl_Header(1, 1);
    const auto lines = run.Write("t1.hkl", Phase_Hkl_Unit);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              " Pattern#  1 Phase No:   1 garnet               Lambda:  1.540560 CELL:     5.4000    5.4000    5.4000   "
              "90.0000   90.0000   90.0000");
    EXPECT_EQ(lines[1], "       2       0  295.00  SPGr: F d -3 m  <-- The number of effective reflections may be lower");
    EXPECT_EQ(lines[2], "   1   1   1    8        150.000          0.002      10.6000       0.3000");
    // Still the starting zero, where the default phase gets 125.
    EXPECT_FLOAT_EQ(FOBS(0, 0), 0.0f);
}

}  // namespace
}  // namespace korvane
