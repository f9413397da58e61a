// The per-point contribution file of a profile-matching phase on the small pattern.
#include "report/spr_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "final_run_fixture.h"
#include "profiles/peak_shapes.h"
#include "state/phase_records.h"
#include "state/reflection_list_arrays.h"

namespace korvane {
namespace {

using final_test::Final_Run;

struct Spr_Run : Final_Run {
    Spr_Run() {
        Phase_Records[0].Jbt = 2;
        Pattern_Records[0].Ipr = -1;
        Pattern_Records[0].Spr_File_Name = "t";
        // Both reflections (first wavelength) reach every point.
        Final_Run::reflection(1, 1, 1, 1, 1, 10.6f, 3.12f, 0, 1);
        Final_Run::reflection(2, 2, 0, 0, 1, 11.4f, 2.70f, 0, 1);
        for (int i = 0; i < 5; ++i) KR(i, 0) = 1 + MaxREFLX * 2;
    }
};

TEST(SprFile, PointsUnderTheReflectionsWithTheirContributions) {
    Spr_Run run;
    ASSERT_TRUE(Write_Spr_File(1, 5));
    const auto lines = odx_test::file_lines("t.spr");
    // Reflections at 10.65 and 11.45 fall on points 2 and 4; the last listed point is
    // not written.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "! Npoi  Neff x-unit");
    EXPECT_EQ(lines[1], "     1     2     0");
    EXPECT_EQ(lines[2],
              "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     2theta2");
    // Gaussian of FWHM 0.3 at 0.15 from the point: half its height 2 sqrt(ln2/pi)/0.3.
    const float w1 = 0.5f * 2.0f * std::sqrt(std::log(2.0f) / 3.14159265f) / 0.3f;
    EXPECT_EQ(lines[4].substr(0, 36), "     1     2     1     2       0.157");
    EXPECT_EQ(lines[4].substr(36), "      60.000      50.000      10.000      10.500      10.600      11.400");
    ASSERT_EQ(lines[5].size(), 48u);
    EXPECT_EQ(lines[5].substr(0, 24), std::string(24, ' '));
    EXPECT_NEAR(std::stof(lines[5].substr(24, 12)), w1, 1e-4f);
    EXPECT_EQ(lines[5].substr(36), "      0.0000");
}

// A Pearson VII phase: each contribution is the peak of its own exponent (GAM), m = 1 a
// Lorentzian and a large m close to the Gaussian.
TEST(SprFile, PearsonSevenContributionsTakeTheirOwnExponent) {
    const float h = 0.3f, dx = 0.15f, pi = 3.14159265f;
    const float lorentzian = 2.0f / (pi * h) / (1.0f + 4.0f * dx * dx / (h * h));
    const float gaussian = 2.0f * std::sqrt(std::log(2.0f) / pi) / h * std::exp(-4.0f * std::log(2.0f) * dx * dx / (h * h));
    struct Case {
        float m, value, tolerance;
    } cases[] = {{1.0f, lorentzian, 2e-3f}, {60.0f, gaussian, 2e-2f}};
    for (const Case& c : cases) {
        Spr_Run run;
        Phase_Records[0].Pattern[0].Npr = Npr_Pearson_VII;
        final_test::shape(GAM, 4, 1);
        GAM(0, 0) = c.m;
        GAM(1, 0) = 1.5f;
        ASSERT_TRUE(Write_Spr_File(1, 5));
        const auto lines = odx_test::file_lines("t.spr");
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_NEAR(std::stof(lines[5].substr(24, 12)), c.value, c.tolerance * c.value) << "m " << c.m;
        GAM.release();
    }
}

// The sin(2theta) shift of the position takes the degree sine of the library: with this
// SySin the first reflection lies just below the boundary 10.75 of points 2 and 3.
TEST(SprFile, ShiftedPositionOnAPointBoundaryUsesTheDegreeSine) {
    Spr_Run run;
    Pattern_Records[0].Global_Parameters[2] = -56.9267426f;
    Final_Run::reflection(1, 1, 1, 1, 1, 60.0f, 3.12f, 0, 1);
    Final_Run::reflection(2, 2, 0, 0, 1, 62.0f, 2.70f, 0, 1);
    ASSERT_TRUE(Write_Spr_File(1, 5));
    const auto lines = odx_test::file_lines("t.spr");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(0, 6), "     1");
    EXPECT_EQ(lines[4].substr(0, 24), "     1     2     1     2");
}

TEST(SprFile, SecondWavelengthAndExcludedReflectionsAddNoPoints) {
    Spr_Run run;
    Final_Run::reflection(2, 2, 0, 0, 1, 11.4f, 2.70f, 0, 2);
    ASSERT_TRUE(Write_Spr_File(1, 5));
    const auto lines = odx_test::file_lines("t.spr");
    ASSERT_EQ(lines.size(), 4u);  // one listed point: nothing written
    EXPECT_EQ(lines[1], "     0     0     0");
}

TEST(SprFile, EnergyPatternsHaveTheHeaderOnly) {
    Spr_Run run;
    Pattern_Records[0].Uni = 2;
    ASSERT_TRUE(Write_Spr_File(1, 5));
    EXPECT_EQ(odx_test::file_lines("t.spr").size(), 2u);
}

TEST(SprFile, NameWithADotIsUsedAsItIs) {
    Spr_Run run;
    Pattern_Records[0].Spr_File_Name = "fixed.profiles";
    ASSERT_TRUE(Write_Spr_File(1, 5));
    EXPECT_TRUE(std::filesystem::exists("fixed.profiles"));
    EXPECT_FALSE(std::filesystem::exists("t.spr"));
}

}  // namespace
}  // namespace korvane
